/*
 * Waits in the constructor for an flock() on the folder itself; when that fails, m_fd stays -1 and
 * held() is false.
 */
#include "core/store/FolderWriteLock.h"

#include "core/store/StoreLog.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace quillbox {

FolderWriteLock::FolderWriteLock(const QString &folder)
{
    // With O_NOFOLLOW a folder that is itself a symbolic link does not open, so no lock is held.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    int result = 0;
    do {
        // Blocks until the other holder lets go; a signal only restarts the wait.
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        qCInfo(lcStore) << "writing" << folder << "without a lock";
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FolderWriteLock::~FolderWriteLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing lets go of the lock
}

} // namespace quillbox
