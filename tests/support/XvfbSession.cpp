#include "XvfbSession.h"

#include <QElapsedTimer>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quillbox::test {

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Tests need a managed, activatable window as soon as they map one. Openbox
// sets _NET_SUPPORTING_WM_CHECK early in its start-up, and the events it reads
// until its main loop runs (a test's MapRequest among them) then wait in its
// own queue, unhandled until some later event wakes it: the window stays
// unmapped. So wait instead for an answer that only its main loop gives, the
// frame extents of a window of ours, and ask again until it comes, each
// request being an event that wakes the loop should an earlier one be stuck.
// Once it answers, that queue has been emptied. The window outlives the
// wait, since requests sent meanwhile are still to be answered.
bool windowManagerAnswers(xcb_connection_t *connection, int timeoutMs)
{
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t request = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = internAtom(connection, "_NET_FRAME_EXTENTS");

    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;

    bool answered = false;
    QElapsedTimer waited;
    waited.start();
    while (!answered && !xcb_connection_has_error(connection) && waited.elapsed() < timeoutMs) {
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
        pollfd fd {xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&fd, 1, 50);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                answered = answered || (notify->window == window && notify->atom == extents);
            }
            std::free(event);
        }
    }
    return answered;
}

} // namespace

XvfbSession::XvfbSession()
    : XvfbSession(Options {})
{ }

XvfbSession::XvfbSession(Options options)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        m_error = QStringLiteral("pipe failed");
        return;
    }
    // The server writes its display number to the pipe once it accepts clients.
    m_server = std::make_unique<QProcess>();
    m_server->setProgram(QStringLiteral("Xvfb"));
    m_server->setArguments(
        {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"), QStringLiteral("0"),
            options.screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->setStandardOutputFile(QProcess::nullDevice());
    m_server->setChildProcessModifier([writeFd = fds[1], readFd = fds[0]] {
        ::close(readFd);
        ::fcntl(writeFd, F_SETFD, 0);
    });
    m_server->start();
    ::close(fds[1]);
    if (!m_server->waitForStarted(5000)) {
        ::close(fds[0]);
        m_error = QStringLiteral("Xvfb did not start");
        return;
    }
    QByteArray number;
    char ch = 0;
    while (::read(fds[0], &ch, 1) == 1 && ch != '\n')
        number.append(ch);
    ::close(fds[0]);
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb gave no display number");
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number);

    if (options.windowManager) {
        m_windowManager = std::make_unique<QProcess>();
        m_windowManager->setProcessEnvironment(environment());
        m_windowManager->setStandardOutputFile(QProcess::nullDevice());
        m_windowManager->setStandardErrorFile(QProcess::nullDevice());
        m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_windowManager->waitForStarted(5000);
        m_probe = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        if (!windowManagerAnswers(m_probe, 10000)) {
            m_error = QStringLiteral("openbox did not start");
            m_display.clear();
            return;
        }
    }
}

XvfbSession::~XvfbSession()
{
    for (auto *process : {m_windowManager.get(), m_server.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(1000);
        }
    }
    if (m_probe)
        xcb_disconnect(m_probe);
}

QProcessEnvironment XvfbSession::environment() const
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

void XvfbSession::exportDisplay() const
{
    qputenv("DISPLAY", m_display.toUtf8());
    qunsetenv("WAYLAND_DISPLAY");
}

} // namespace quillbox::test
