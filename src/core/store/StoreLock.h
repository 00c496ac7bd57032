#pragma once

#include "platform/Paths.h"

#include <QString>

namespace quillbox {

/// Keeps a store to one program on this computer at a time: two programs on
/// one store would each remove the item files the other's records name.
///
/// The lock is an exclusive flock() on a file in the user's runtime folder,
/// named after the store's folder. The kernel releases it when the process
/// ends, however it ends, so a crash never blocks the next start; and it lives
/// outside the store, so a synced store folder never carries it to another
/// computer.
class StoreLock
{
public:
    enum class Result {
        Acquired,
        HeldByAnother, ///< another program holds the store; see holder()
        Failed, ///< no lock file could be made; the store is unguarded
    };

    explicit StoreLock(const Paths &paths);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    /// Takes the lock for this object's lifetime, without waiting.
    Result acquire();
    /// The process that holds the lock as it wrote itself in, after
    /// acquire() answered HeldByAnother; 0 when it could not be read.
    [[nodiscard]] qint64 holder() const { return m_holder; }
    /// The lock file, for messages and tests; empty when there is no folder for it.
    [[nodiscard]] const QString &lockFilePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_holder = 0;
};

} // namespace quillbox
