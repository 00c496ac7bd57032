#include "core/store/StoreLock.h"

#include "core/store/StoreLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbox {

namespace {

// Without XDG_RUNTIME_DIR the lock goes to a folder of our own in the
// temporary folder, which anyone may create first: it must be a real folder
// of ours that nobody else can write to.
QString privateTemporaryFolder()
{
    const QByteArray folder = QFile::encodeName(
        QDir::tempPath() + QStringLiteral("/quillbox-") + QString::number(static_cast<qulonglong>(::getuid())));
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcStore, "cannot create the lock folder %s: %s", folder.constData(), std::strerror(errno));
        return {};
    }
    struct stat info = {};
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 0077) != 0) {
        qCWarning(lcStore, "the lock folder %s is not a private folder of this user", folder.constData());
        return {};
    }
    return QFile::decodeName(folder);
}

// The store's folder as the file system sees it, so that two ways of
// writing one folder name one lock.
QString storeIdentity(const Paths &paths)
{
    QString canonical = QFileInfo(paths.applicationSupport()).canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString dataHome = QFileInfo(paths.dataHome).canonicalFilePath();
    return QDir::cleanPath((dataHome.isEmpty() ? paths.dataHome : dataHome) + QStringLiteral("/Quillbox"));
}

} // namespace

StoreLock::StoreLock(const Paths &paths)
{
    const QString folder = paths.runtimeDir.isEmpty() ? privateTemporaryFolder() : paths.runtimeDir;
    if (folder.isEmpty())
        return;
    const QByteArray digest =
        QCryptographicHash::hash(storeIdentity(paths).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    m_path = folder + QStringLiteral("/quillbox-store-") + QString::fromLatin1(digest) + QStringLiteral(".lock");
}

StoreLock::~StoreLock()
{
    // Closing releases the lock; the file stays, since removing it would let
    // a program that just opened it lock a name nobody else sees.
    if (m_fd >= 0)
        ::close(m_fd);
}

StoreLock::Result StoreLock::acquire()
{
    if (m_fd >= 0)
        return Result::Acquired;
    if (m_path.isEmpty())
        return Result::Failed;
    const QByteArray path = QFile::encodeName(m_path);
    // Close-on-exec: a program we start must not hold the store after we end.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcStore, "cannot open the lock file %s: %s", path.constData(), std::strerror(errno));
        return Result::Failed;
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            char text[32] = {};
            const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
            bool ok = false;
            const qint64 pid = length > 0 ? QByteArray(text, length).trimmed().toLongLong(&ok) : 0;
            m_holder = ok && pid > 0 ? pid : 0;
        } else {
            qCWarning(lcStore, "cannot lock %s: %s", path.constData(), std::strerror(error));
        }
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldByAnother : Result::Failed;
    }
    // Only for messages: the lock itself is what counts.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0) != pid.size())
        qCDebug(lcStore, "cannot write the process id into %s", path.constData());
    m_fd = fd;
    return Result::Acquired;
}

} // namespace quillbox
