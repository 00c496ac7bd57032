#pragma once

#include <QProcess>
#include <QString>

#include <memory>

struct xcb_connection_t;

namespace quillbox::test {

/// A private X server (Xvfb) for one test process, optionally with the
/// openbox window manager so that there is an active window. The display
/// number is chosen by the server itself (-displayfd), so test processes
/// run in parallel without colliding.
class XvfbSession
{
public:
    struct Options
    {
        bool windowManager = false;
        QString screen = QStringLiteral("1280x800x24");
    };

    XvfbSession();
    explicit XvfbSession(Options options);
    ~XvfbSession();
    XvfbSession(const XvfbSession &) = delete;
    XvfbSession &operator=(const XvfbSession &) = delete;

    [[nodiscard]] bool isRunning() const { return !m_display.isEmpty(); }
    /// ":N", or empty when the server did not start.
    [[nodiscard]] QString display() const { return m_display; }
    [[nodiscard]] QString error() const { return m_error; }
    /// An environment for child processes that talk to this server.
    [[nodiscard]] QProcessEnvironment environment() const;
    /// Exports DISPLAY to this process (for a QGuiApplication made afterwards).
    void exportDisplay() const;

private:
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    xcb_connection_t *m_probe = nullptr;
    QString m_display;
    QString m_error;
};

} // namespace quillbox::test
