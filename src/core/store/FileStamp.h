#pragma once

#include <QString>

#include <optional>

namespace quillbox {

/// What tells one version of a store file from another: its modification
/// time, its inode and its size. The time alone does not do: two writes in
/// the same tick of the file system's clock get the same time, and a sync
/// tool may give a file the time it had on the computer that wrote it.
/// Files are written whole into a new inode, so a new version is a new stamp.
struct FileStamp
{
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    qint64 size = 0;

    /// Nothing when there is no such file.
    [[nodiscard]] static std::optional<FileStamp> of(const QString &path);
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

} // namespace quillbox
