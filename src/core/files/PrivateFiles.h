#pragma once

#include "core/files/FileRead.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillbox {

/// Reads and writes the program's own files (the store, the preferences, the
/// logs) without trusting what is on disk: another program, or anyone who
/// can write a shared store, may have put a link, a pipe or a huge file in
/// place of one of them.
///
/// - Only regular files are read; a symbolic link in place of the file is
///   never followed, and a pipe or device is never opened for reading, so
///   nothing can block or feed endless bytes.
/// - Every read is bounded by a size the caller chooses for the file's kind.
/// - Writes are atomic, durable and private: a new file with mode 0600
///   beside the target, flushed, renamed over it, and the folder flushed
///   after the rename, so a power cut leaves the old file or the new one; a
///   link in place of the file is replaced and its target left alone.
/// - Folders are created with mode 0700.
///
/// The folder holding a file is either the user's to place (the store's
/// root, the XDG folders: a link there is followed) or one of the program's
/// own folders inside the store, which must be a real folder.
class PrivateFiles
{
public:
    enum class Folder {
        /// The folder may be a symbolic link the user made.
        MayBeLink,
        /// The folder is the program's own: a link there is refused.
        NoLink,
    };

    PrivateFiles() = delete;

    /// The whole of the regular file \a path, when it is at most \a maxSize bytes.
    [[nodiscard]] static FileRead read(const QString &path, qint64 maxSize, Folder folder = Folder::MayBeLink);

    /// Replaces \a path by a new file holding \a data, mode 0600. False when
    /// the folder is refused or the file cannot be written whole; an earlier
    /// file is then left as it was.
    static bool write(const QString &path, const QByteArray &data, Folder folder = Folder::MayBeLink);

    /// Copies the regular file \a from, when it is at most \a maxSize bytes,
    /// to the new file \a to (mode 0600, flushed) in the same folder; an
    /// existing \a to, a link included, is never replaced. Read when copied.
    static FileRead::Outcome copyAside(const QString &from, const QString &to, qint64 maxSize, Folder folder);
    /// Renames the regular file \a from to \a to in the same folder, never
    /// replacing an existing \a to. False when it cannot.
    static bool moveAside(const QString &from, const QString &to, Folder folder);
    /// Whether \a a and \a b are regular files, each at most \a maxSize
    /// bytes, with the same content; read a piece at a time.
    [[nodiscard]] static bool sameContent(const QString &a, const QString &b, qint64 maxSize, Folder folder);
    /// Whether anything, a link included, has the name \a path.
    [[nodiscard]] static bool nameTaken(const QString &path);

    /// Creates a new empty file with mode 0600 and a unique name of six
    /// letters and digits in \a folder; its path, or std::nullopt.
    [[nodiscard]] static std::optional<QString> createUniqueFile(const QString &folder, Folder kind = Folder::NoLink);

    /// Makes \a path a folder with mode 0700: missing folders on the way
    /// are created with mode 0700 and existing ones above it left as they
    /// are; an existing \a path is restricted to 0700. False when it is not a
    /// folder, or is a link and \a kind is NoLink.
    static bool makeFolder(const QString &path, Folder kind = Folder::MayBeLink);

    /// Whether \a path is a symbolic link (not followed).
    [[nodiscard]] static bool isLink(const QString &path);

    /// For tests: called, on the writing thread, with each folder flushed to
    /// disk after write() renamed a file into it. Null for none.
    using FolderSyncedHook = void (*)(const QString &folder);
    static void setFolderSyncedHook(FolderSyncedHook hook);
};

} // namespace quillbox
