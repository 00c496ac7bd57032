#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace quillbox::test {

/// A named pipe in place of a file, whose other end writes \a bytes once a
/// reader opens it. A reader that trusts the pipe gets the bytes and goes on
/// (so a test sees it took them, rather than hanging); a reader that refuses
/// pipes never opens it, and release() lets the writer go.
class PipeWriter
{
public:
    PipeWriter(const QString &path, QByteArray bytes)
        : m_path(path)
        , m_ok(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
    {
        if (!m_ok)
            return;
        // A reader that only looks and closes must not kill the test.
        ::signal(SIGPIPE, SIG_IGN);
        m_writer = std::thread([path = QFile::encodeName(path), bytes = std::move(bytes)] {
            const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
            ::close(fd);
        });
    }
    ~PipeWriter() { release(); }
    PipeWriter(const PipeWriter &) = delete;
    PipeWriter &operator=(const PipeWriter &) = delete;

    [[nodiscard]] bool ok() const { return m_ok; }

    /// Opens the pipe, now at \a path (by default where it was made), so
    /// that a writer still waiting for a reader finishes.
    void release(const QString &path = {})
    {
        if (!m_writer.joinable())
            return;
        const QString at = path.isEmpty() ? m_path : path;
        const int fd = ::open(QFile::encodeName(at).constData(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
    }

private:
    QString m_path;
    bool m_ok;
    std::thread m_writer;
};

} // namespace quillbox::test
