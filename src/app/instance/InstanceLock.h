#pragma once

#include <QString>

namespace quillbox {

/// Says which program is the one running on a display: an exclusive flock()
/// on the address's lock file, held for the process's lifetime. The kernel
/// releases it however the process ends, so a crash leaves at most a socket
/// file nobody listens on, which the next holder replaces.
class InstanceLock
{
public:
    enum class Result {
        Acquired,
        HeldByAnother, ///< another program runs; see holder()
        Failed, ///< the lock file could not be made
    };

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    /// Takes the lock, without waiting.
    Result acquire();
    /// The process holding the lock as it wrote itself in, after acquire()
    /// answered HeldByAnother; 0 when unknown.
    [[nodiscard]] qint64 holder() const { return m_holder; }

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_holder = 0;
};

} // namespace quillbox
