#include "core/files/ProcessLock.h"

#include "core/files/FilesLog.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quillbox {

ProcessLock::ProcessLock(QString path)
    : m_path(std::move(path))
{ }

ProcessLock::~ProcessLock()
{
    // Closing releases the lock; the file stays, since removing it would let
    // a process that just opened it lock a name nobody else sees.
    if (m_fd >= 0)
        ::close(m_fd);
}

ProcessLock::Result ProcessLock::acquire()
{
    if (m_fd >= 0)
        return Result::Acquired;
    if (m_path.isEmpty())
        return Result::Failed;
    const QByteArray path = QFile::encodeName(m_path);
    // Close-on-exec: a program we start must not hold the lock after we end.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcFiles, "cannot open the lock file %s: %s", path.constData(), std::strerror(errno));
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
            qCWarning(lcFiles, "cannot lock %s: %s", path.constData(), std::strerror(error));
        }
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldByAnother : Result::Failed;
    }
    // Only for messages: the lock itself is what counts.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0) != pid.size())
        qCDebug(lcFiles, "cannot write the process id into %s", path.constData());
    m_fd = fd;
    return Result::Acquired;
}

} // namespace quillbox
