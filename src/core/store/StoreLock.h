#pragma once

#include "core/files/ProcessLock.h"
#include "platform/Paths.h"

#include <QString>

namespace quillbox {

/// Keeps a store to one program on this computer at a time: two programs on
/// one store would each remove the item files the other's records name.
///
/// The lock is a ProcessLock on a file in the user's private runtime folder,
/// named after the store's folder. The kernel releases it when the process
/// ends, however it ends, so a crash never blocks the next start; and it lives
/// outside the store, so a synced store folder never carries it to another
/// computer.
class StoreLock
{
public:
    using Result = ProcessLock::Result;

    explicit StoreLock(const Paths &paths);

    /// Takes the lock for this object's lifetime, without waiting.
    Result acquire() { return m_lock.acquire(); }
    /// The process that holds the lock as it wrote itself in, after
    /// acquire() answered HeldByAnother; 0 when it could not be read.
    [[nodiscard]] qint64 holder() const { return m_lock.holder(); }
    /// The lock file, for messages and tests; empty when there is no folder for it.
    [[nodiscard]] const QString &lockFilePath() const { return m_lock.path(); }

private:
    ProcessLock m_lock;
};

} // namespace quillbox
