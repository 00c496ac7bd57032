#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct xcb_connection_t;

namespace quillbox::test {

/// Runs the event loop until \a condition holds or \a timeoutMs pass.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

/// Runs the event loop until the X events sent to the application before
/// this call have passed its native event filters, then delivers the calls
/// those queued: what the server reported by now has been handled.
bool settleX11Events();

/// Runs xdotool with \a arguments and answers its trimmed output.
QString xdotool(const QStringList &arguments);

/// The window the window manager reports active, or 0.
quint32 activeWindow();

/// Every keysym of the server's core keyboard mapping, to compare before and after.
QByteArray keyboardMapping();

/// A zenity dialog of its own process, waited for until its window is active.
class Zenity
{
public:
    explicit Zenity(const QStringList &arguments);
    ~Zenity();
    Zenity(const Zenity &) = delete;
    Zenity &operator=(const Zenity &) = delete;

    [[nodiscard]] quint32 window() const { return m_window; }
    [[nodiscard]] qint64 pid() const { return m_process.processId(); }
    /// Waits for the dialog to end and answers what it printed.
    QString finish();

private:
    QProcess m_process;
    quint32 m_window = 0;
};

/// A second X client of the test, for holding grabs the code under test must meet.
class OtherClient
{
public:
    OtherClient();
    ~OtherClient();
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    /// Grabs \a keysym with \a modifiers on the root window; answers whether the server granted it.
    bool grab(quint32 keysym, quint16 modifiers);
    void ungrabAll();

private:
    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
};

} // namespace quillbox::test
