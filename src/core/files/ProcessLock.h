#pragma once

#include <QString>

namespace quillbox {

/// An exclusive flock() on a file, held for this object's lifetime: one
/// process at a time owns what the file names (a store, a display). The
/// kernel releases it however the process ends, so a crash never blocks the
/// next start. The holder writes its process id in, for messages only.
class ProcessLock
{
public:
    enum class Result {
        Acquired,
        HeldByAnother, ///< another process holds it; see holder()
        Failed, ///< the lock file could not be opened or locked
    };

    /// A lock on \a path; an empty path never locks.
    explicit ProcessLock(QString path);
    ~ProcessLock();
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;

    /// Takes the lock, without waiting.
    Result acquire();
    /// The process holding the lock as it wrote itself in, after acquire()
    /// answered HeldByAnother; 0 when it could not be read.
    [[nodiscard]] qint64 holder() const { return m_holder; }
    [[nodiscard]] const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_holder = 0;
};

} // namespace quillbox
