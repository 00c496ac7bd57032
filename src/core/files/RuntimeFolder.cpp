#include "core/files/RuntimeFolder.h"

#include "core/files/FilesLog.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbox::RuntimeFolder {

bool isPrivate(const QString &folder)
{
    struct stat info = {};
    const QByteArray encoded = QFile::encodeName(folder);
    return !folder.isEmpty() && ::lstat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

QString privateFolder(const QString &runtimeDir)
{
    if (isPrivate(runtimeDir))
        return runtimeDir;
    if (!runtimeDir.isEmpty())
        qCWarning(lcFiles).noquote() << "the runtime folder" << runtimeDir
                                     << "is not private to this user: using a folder of the temporary folder";
    QString folder =
        QDir::tempPath() + QStringLiteral("/quillbox-") + QString::number(static_cast<qulonglong>(::getuid()));
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcFiles, "cannot create %s: %s", encoded.constData(), std::strerror(errno));
        return {};
    }
    if (!isPrivate(folder)) {
        qCWarning(lcFiles).noquote() << folder << "is not a private folder of this user";
        return {};
    }
    return folder;
}

} // namespace quillbox::RuntimeFolder
