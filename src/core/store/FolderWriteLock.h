#pragma once

#include <QString>

namespace quillbox {

/// Holds an exclusive flock() on a folder for as long as it lives, so that
/// two programs sharing a store (two users' sessions on one shared folder,
/// or a network folder) read, merge and write one set at a time: without it
/// the later write would drop what the earlier one added. A folder that
/// cannot be locked is written unlocked, as before; a sync tool between
/// computers keeps its own conflict copies instead.
class FolderWriteLock
{
public:
    explicit FolderWriteLock(const QString &folder);
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock &) = delete;
    FolderWriteLock &operator=(const FolderWriteLock &) = delete;

    [[nodiscard]] bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace quillbox
