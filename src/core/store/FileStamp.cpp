/*
 * Stamps a file from a single stat() call, so its three values belong together.
 */
#include "core/store/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace quillbox {

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    struct stat info = {};
    // Any failure gives nothing, not only a missing file.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp {
        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, quint64(info.st_ino), qint64(info.st_size)};
}

} // namespace quillbox
