/*
 * Reads, replaces, copies and renames files through a descriptor of their folder, so that the
 * checks, opens and renames of one call act on the same folder even if its path changes meanwhile.
 * Reading checks the file's type by name before the open and by descriptor after it, and is held
 * to a byte limit. write() and copyAside() fill a temporary file beside the target, flush it,
 * rename it into place and flush the folder, in that order; moveAside() only renames and flushes.
 * The one state shared between calls is the hook that runs after a folder flush.
 */
#include "core/files/PrivateFiles.h"

#include "core/files/FileDescriptor.h"
#include "core/files/FilesLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quillbox {

namespace {

constexpr mode_t kPrivateFile = S_IRUSR | S_IWUSR;
constexpr mode_t kPrivateFolder = S_IRWXU;
// Names of our own temporary and unique files: enough tries that a clash
// with every one is out of the question.
constexpr int kNameAttempts = 100;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A bare file name gives ".", so it is looked up in the current folder.
QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

QByteArray nameOf(const QString &path)
{
    return encoded(QFileInfo(path).fileName());
}

// Returns -1 with errno set on failure, which read() turns into an outcome. NoLink concerns the
// last part of the path only: links higher up are still followed.
int openFolder(const QString &folder, PrivateFiles::Folder kind)
{
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (kind == PrivateFiles::Folder::NoLink)
        flags |= O_NOFOLLOW;
    int fd = -1;
    do {
        fd = ::open(encoded(folder).constData(), flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QByteArray randomName(const QByteArray &prefix)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = prefix;
    // sizeof counts the closing zero byte: 63 - 1 = 62, so the index runs from 0 to 61 and the
    // zero is never picked. A name already in use is the caller's to detect, with O_EXCL.
    for (int i = 0; i < 6; ++i)
        name += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof(kAlphabet) - 1))];
    return name;
}

// write() may take only part of the data: if it takes 60 of 100 bytes, the next round starts 60
// bytes on with 40 left. Empty data succeeds without a call.
bool writeAll(int fd, const QByteArray &data)
{
    const char *at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure as well, or the loop could spin without getting further.
        if (written <= 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
}

// Atomic because the hook may be set on one thread while another is writing files.
std::atomic<PrivateFiles::FolderSyncedHook> folderSyncedHook {nullptr};

// A rename is an entry in the folder: until the folder itself reaches the
// disk, a power cut can bring back the old file, or none at all.
void syncFolder(int dir, const QString &folder)
{
    int synced = -1;
    do {
        synced = ::fsync(dir);
    } while (synced != 0 && errno == EINTR);
    // Only logged: the rename has already taken place, so the callers still report success.
    if (synced != 0)
        qCWarning(lcFiles, "cannot flush the folder %s to disk: %s", encoded(folder).constData(), std::strerror(errno));
    // Loaded once, so the pointer tested is the pointer called even if the hook is changed in
    // between.
    if (const PrivateFiles::FolderSyncedHook hook = folderSyncedHook.load())
        hook(folder);
}

FileRead failure(FileRead::Outcome outcome, QString problem)
{
    FileRead result;
    result.outcome = outcome;
    result.problem = std::move(problem);
    return result;
}

// Creates the missing folders above \a path, each private; existing ones are
// the user's and stay as they are.
bool makeParents(const QString &path)
{
    const QString parent = folderOf(path);
    // Ends the recursion: "/" and "." are their own parents.
    if (parent == path || parent.isEmpty())
        return true;
    struct stat info = {};
    // stat() follows links, so a link to a folder counts as an existing folder.
    if (::stat(encoded(parent).constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Works from the top down: for /a/b/c with only /a present, the inner call finds /a, then /a/b
    // is made here. The last part, c, is left to makeFolder().
    if (!makeParents(parent))
        return false;
    // Another process may have made the folder since the stat(). If the name went to something
    // other than a folder, the next step below it fails.
    return ::mkdir(encoded(parent).constData(), kPrivateFolder) == 0 || errno == EEXIST;
}

// Opens the regular file \a name of the folder \a dir for reading: never a
// link, a pipe or a device. The descriptor, or a failure saying why not.
struct OpenedFile
{
    // Open only when the outcome is Read; it then belongs to the caller, who must close it.
    int fd = -1;
    // The size when opened; the file may still grow or shrink, so readers count the bytes
    // themselves as well.
    qint64 size = 0;
    FileRead::Outcome outcome = FileRead::Outcome::Failed;
    QString problem;
};

OpenedFile openRegular(int dir, const QByteArray &name)
{
    OpenedFile opened;
    struct stat info = {};
    // A failed lookup is passed over here: the openat() below then decides the outcome and gives
    // the reason.
    if (::fstatat(dir, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
        opened.outcome = FileRead::Outcome::NotRegular;
        opened.problem =
            S_ISLNK(info.st_mode) ? QStringLiteral("a symbolic link") : QStringLiteral("not a regular file");
        return opened;
    }
    int fd = -1;
    do {
        // Without O_NONBLOCK, opening a pipe that has no writer would wait; O_NOCTTY keeps a
        // terminal from becoming the process's controlling one.
        fd = ::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Kept before the message is built, since later calls may change errno. ELOOP is how
        // O_NOFOLLOW reports a link in the file's place.
        const int error = errno;
        opened.outcome = error == ENOENT ? FileRead::Outcome::Missing
            : error == ELOOP             ? FileRead::Outcome::NotRegular
                                         : FileRead::Outcome::Failed;
        opened.problem = error == ELOOP ? QStringLiteral("a symbolic link") : systemError(error);
        return opened;
    }
    // What was opened is what counts: it may have taken the name meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        opened.outcome = FileRead::Outcome::NotRegular;
        opened.problem = QStringLiteral("not a regular file");
        return opened;
    }
    opened.fd = fd;
    opened.size = info.st_size;
    opened.outcome = FileRead::Outcome::Read;
    return opened;
}

// Up to \a size bytes into \a buffer; fewer only at the end of the file, -1 on an error.
ssize_t readFully(int fd, char *buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // End of the file: the count so far is returned, which is 0 when nothing was left.
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Renames \a from to \a to inside \a dir unless \a to exists.
bool renameNoReplace(int dir, const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(dir, from.constData(), dir, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two mean that the flag or the call is not supported; any other error, such as EEXIST
    // for a taken name, is final. In the fallback the file has both names for a moment, so an
    // interruption can leave both but never neither.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link never replaces either.
    if (::linkat(dir, from.constData(), dir, to.constData(), 0) != 0)
        return false;
    ::unlinkat(dir, from.constData(), 0);
    return true;
}

} // namespace

FileRead PrivateFiles::read(const QString &path, qint64 maxSize, Folder folder)
{
    const FileDescriptor dir(openFolder(folderOf(path), folder));
    if (!dir.valid()) {
        const int error = errno;
        if (error == ENOENT)
            return failure(FileRead::Outcome::Missing, QStringLiteral("no such folder"));
        // With O_DIRECTORY and O_NOFOLLOW together, Linux may report a link as ENOTDIR rather than
        // ELOOP, so the two share one answer.
        if (error == ELOOP || error == ENOTDIR)
            return failure(FileRead::Outcome::NotRegular, QStringLiteral("its folder is a link or not a folder"));
        return failure(FileRead::Outcome::Failed, systemError(error));
    }
    // A pipe or device is refused before it is opened. The open is
    // non-blocking all the same, in case one took the file's place meanwhile:
    // it is then refused below without a single read.
    struct stat info = {};
    if (::fstatat(dir.get(), nameOf(path).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode))
            return failure(FileRead::Outcome::NotRegular, QStringLiteral("a symbolic link"));
        if (!S_ISREG(info.st_mode))
            return failure(FileRead::Outcome::NotRegular, QStringLiteral("not a regular file"));
    }
    int fd = -1;
    do {
        fd = ::openat(dir.get(), nameOf(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // Wrapped before it is tested, so every return below closes it.
    const FileDescriptor file(fd);
    if (!file.valid()) {
        const int error = errno;
        if (error == ENOENT)
            return failure(FileRead::Outcome::Missing, QStringLiteral("no such file"));
        if (error == ELOOP)
            return failure(FileRead::Outcome::NotRegular, QStringLiteral("a symbolic link"));
        return failure(FileRead::Outcome::Failed, systemError(error));
    }
    // Refills info from the descriptor: from here on it describes the file that was opened, not
    // the one the name led to earlier.
    if (::fstat(file.get(), &info) != 0)
        return failure(FileRead::Outcome::Failed, systemError(errno));
    if (!S_ISREG(info.st_mode))
        return failure(FileRead::Outcome::NotRegular, QStringLiteral("not a regular file"));
    // Refused before any memory is set aside, which also keeps the reserve() below within maxSize.
    if (info.st_size > maxSize)
        return failure(FileRead::Outcome::TooLarge,
            QStringLiteral("%1 bytes, more than the %2 allowed").arg(info.st_size).arg(maxSize));

    // The size may change while we read: read at most one byte past the
    // limit, which tells a file that grew too large.
    QByteArray data;
    data.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[65536];
    while (true) {
        // With maxSize 10 and 10 bytes read, room is 1: a read of 0 then ends normally, while one
        // more byte makes 11, room becomes 0 and the file is refused. A file of exactly maxSize
        // bytes passes.
        const qint64 room = maxSize + 1 - data.size();
        if (room <= 0)
            return failure(FileRead::Outcome::TooLarge, QStringLiteral("grew past %1 bytes while read").arg(maxSize));
        const ssize_t got = ::read(file.get(), buffer, static_cast<size_t>(std::min<qint64>(room, sizeof buffer)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failure(FileRead::Outcome::Failed, systemError(errno));
        if (got == 0)
            break;
        data.append(buffer, got);
    }
    FileRead result;
    result.outcome = FileRead::Outcome::Read;
    result.data = std::move(data);
    return result;
}

bool PrivateFiles::write(const QString &path, const QByteArray &data, Folder folder)
{
    const FileDescriptor dir(openFolder(folderOf(path), folder));
    if (!dir.valid())
        return false;
    const QByteArray name = nameOf(path);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        // For "metadata" this gives a name like ".metadata.aB3xY9". It lies in the target's own
        // folder because a rename is atomic only within one file system.
        temporary = randomName('.' + name + '.');
        fd = ::openat(
            dir.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
        // A clash or an interrupted call gets another try under a new name; other errors, such as
        // a full disk, would only repeat.
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            return false;
    }
    if (fd < 0)
        return false;
    // Becomes true only once the data is flushed: if the rename reached the disk before the data,
    // a power cut could leave an incomplete file under the real name.
    bool written = false;
    {
        const FileDescriptor file(fd);
        // The creation mode is cut by the umask only; this makes it exact.
        written = ::fchmod(file.get(), kPrivateFile) == 0 && writeAll(file.get(), data) && ::fsync(file.get()) == 0;
    }
    // rename() replaces whatever entry has the name, a link included,
    // without following it.
    if (written && ::renameat(dir.get(), temporary.constData(), dir.get(), name.constData()) == 0) {
        syncFolder(dir.get(), folderOf(path));
        return true;
    }
    ::unlinkat(dir.get(), temporary.constData(), 0);
    // The target has not been touched; only the temporary file is removed.
    return false;
}

std::optional<QString> PrivateFiles::createUniqueFile(const QString &folder, Folder kind)
{
    const FileDescriptor dir(openFolder(folder, kind));
    if (!dir.valid())
        return std::nullopt;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // No prefix, so unlike the temporary names this one does not start with a dot.
        const QByteArray name = randomName({});
        const int fd =
            ::openat(dir.get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
        if (fd >= 0) {
            ::fchmod(fd, kPrivateFile);
            ::close(fd);
            // The file stays behind, closed and empty, to hold the name; the caller opens it again
            // by this path.
            return folder + QLatin1Char('/') + QFile::decodeName(name);
        }
        if (errno != EEXIST && errno != EINTR)
            return std::nullopt;
    }
    return std::nullopt;
}

bool PrivateFiles::makeFolder(const QString &path, Folder kind)
{
    const QByteArray native = encoded(path);
    struct stat info = {};
    // lstat() sees a link itself, so a dangling link counts as present: nothing is created and the
    // open below fails.
    if (::lstat(native.constData(), &info) != 0) {
        if (errno != ENOENT || !makeParents(path))
            return false;
        // On EEXIST something took the name since the lstat(); the open and fstat() below decide
        // whether it will do.
        if (::mkdir(native.constData(), kPrivateFolder) != 0 && errno != EEXIST)
            return false;
    }
    // Opened, not named again: what is restricted is what was checked. A
    // link the user made is followed (MayBeLink): the folder it names is ours.
    const FileDescriptor dir(openFolder(path, kind));
    if (!dir.valid() || ::fstat(dir.get(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // The mask keeps the set-id and sticky bits too, so 02700 is reset to 0700 just as 0755 is. A
    // folder that already matches is not changed.
    return (info.st_mode & 07777) == kPrivateFolder || ::fchmod(dir.get(), kPrivateFolder) == 0;
}

FileRead::Outcome PrivateFiles::copyAside(const QString &from, const QString &to, qint64 maxSize, Folder folder)
{
    const FileDescriptor dir(openFolder(folderOf(from), folder));
    // Both names are used relative to the one descriptor, so the folders must be the same; they
    // are compared as text, and two spellings of one folder are refused.
    if (!dir.valid() || folderOf(from) != folderOf(to))
        return FileRead::Outcome::Failed;
    const OpenedFile opened = openRegular(dir.get(), nameOf(from));
    const FileDescriptor source(opened.fd);
    // Passes on why the open failed, so the caller can tell a missing file from a link.
    if (!source.valid())
        return opened.outcome;
    if (opened.size > maxSize)
        return FileRead::Outcome::TooLarge;
    const QByteArray target = nameOf(to);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary = randomName('.' + target + '.');
        fd = ::openat(
            dir.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            return FileRead::Outcome::Failed;
    }
    if (fd < 0)
        return FileRead::Outcome::Failed;
    bool copied = false;
    {
        const FileDescriptor copy(fd);
        copied = ::fchmod(copy.get(), kPrivateFile) == 0;
        // At most one byte past the limit is read: a file that grows meanwhile is refused.
        qint64 total = 0;
        char buffer[65536];
        while (copied) {
            const ssize_t got = readFully(source.get(), buffer, sizeof buffer);
            // The piece is counted before it is written, so the copy never holds more than maxSize
            // bytes.
            if (got < 0 || (total += got) > maxSize) {
                copied = false;
                break;
            }
            if (got == 0)
                break;
            // fromRawData() wraps the buffer without copying it; that holds because writeAll() is
            // done with it before the next read refills it.
            copied = writeAll(copy.get(), QByteArray::fromRawData(buffer, got));
        }
        copied = copied && ::fsync(copy.get()) == 0;
    }
    // A target that already exists makes this fail: the temporary file is then removed and the
    // outcome is Failed.
    if (copied && renameNoReplace(dir.get(), temporary, target)) {
        syncFolder(dir.get(), folderOf(to));
        return FileRead::Outcome::Read;
    }
    ::unlinkat(dir.get(), temporary.constData(), 0);
    return FileRead::Outcome::Failed;
}

bool PrivateFiles::moveAside(const QString &from, const QString &to, Folder folder)
{
    const FileDescriptor dir(openFolder(folderOf(from), folder));
    if (!dir.valid() || folderOf(from) != folderOf(to))
        return false;
    struct stat info = {};
    // A link is refused rather than moved. The file itself is not opened, so its content and mode
    // stay as they are.
    if (::fstatat(dir.get(), nameOf(from).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (!renameNoReplace(dir.get(), nameOf(from), nameOf(to)))
        return false;
    syncFolder(dir.get(), folderOf(to));
    return true;
}

// False also covers a file that cannot be opened or read or is over the limit, so it does not
// prove that the contents differ.
bool PrivateFiles::sameContent(const QString &a, const QString &b, qint64 maxSize, Folder folder)
{
    const FileDescriptor dirA(openFolder(folderOf(a), folder));
    const FileDescriptor dirB(openFolder(folderOf(b), folder));
    if (!dirA.valid() || !dirB.valid())
        return false;
    const OpenedFile openedA = openRegular(dirA.get(), nameOf(a));
    const FileDescriptor fileA(openedA.fd);
    const OpenedFile openedB = openRegular(dirB.get(), nameOf(b));
    const FileDescriptor fileB(openedB.fd);
    // Different sizes settle the answer without reading anything.
    if (!fileA.valid() || !fileB.valid() || openedA.size != openedB.size || openedA.size > maxSize)
        return false;
    static constexpr size_t kPiece = 65536;
    std::unique_ptr<char[]> pieceA(new char[kPiece]);
    std::unique_ptr<char[]> pieceB(new char[kPiece]);
    qint64 total = 0;
    while (true) {
        // readFully() fills each piece unless the file ends, so both files stay at the same
        // offset; a plain short read on one side would look like a difference.
        const ssize_t gotA = readFully(fileA.get(), pieceA.get(), kPiece);
        const ssize_t gotB = readFully(fileB.get(), pieceB.get(), kPiece);
        // Two equal files of 100000 bytes give pieces of 65536 and 34464, then 0 from both, which
        // is the match below. Unequal counts mean that one file changed size after it was opened.
        if (gotA < 0 || gotA != gotB || (total += gotA) > maxSize)
            return false;
        if (gotA == 0)
            return true;
        if (std::memcmp(pieceA.get(), pieceB.get(), static_cast<size_t>(gotA)) != 0)
            return false;
    }
}

// False also when the lookup itself fails, for instance without permission. The answer can be out
// of date at once; copyAside() and moveAside() rely on the rename that never replaces instead.
bool PrivateFiles::nameTaken(const QString &path)
{
    struct stat info = {};
    return ::lstat(encoded(path).constData(), &info) == 0;
}

void PrivateFiles::setFolderSyncedHook(FolderSyncedHook hook)
{
    folderSyncedHook.store(hook);
}

// A dangling link counts as a link; a name that does not exist, or cannot be looked up, gives
// false.
bool PrivateFiles::isLink(const QString &path)
{
    struct stat info = {};
    return ::lstat(encoded(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace quillbox
