/*
 * Ties a descriptor to a scope: the -1 of a failed open may be wrapped too, is reported by valid()
 * and is not closed.
 */
#pragma once

#include <unistd.h>

namespace quillbox {

/// Closes a descriptor on every way out.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same number twice, perhaps after the system had given it to another
    // file.
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace quillbox
