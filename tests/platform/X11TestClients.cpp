/*
 * Helpers through which the X11 tests act on the display from outside the code under test and wait
 * for the outcome. Waiting rests on waitUntil, which polls a condition while the event loop runs;
 * settleX11Events and the zenity dialog build on it. Windows are found and activated by running
 * xdotool, while the keyboard mapping and the key grabs use xcb connections of their own, so the
 * server sees separate clients.
 */
#include "X11TestClients.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace quillbox::test {

// The condition is tested before the clock, so one that already holds returns at once without
// running any events. The limit is looked at only between two tests: a condition that itself
// blocks, such as one running xdotool, can overrun it.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool settleX11Events()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The server sends a connection's events in order: once the property
    // change of a window of ours comes through, all that preceded it has.
    struct Marker : QAbstractNativeEventFilter
    {
        xcb_window_t window = 0;
        bool seen = false;
        bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
        {
            const auto *event = static_cast<const xcb_generic_event_t *>(message);
            // The mask strips the bit that marks events sent by another client, leaving the event
            // code.
            if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
                seen = seen || reinterpret_cast<const xcb_property_notify_event_t *>(event)->window == window;
            return false;
        }
    } marker;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    marker.window = xcb_generate_id(connection);
    // Without this mask the server would not report the property change back, and the wait would
    // time out.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, marker.window, root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    qGuiApp->installNativeEventFilter(&marker);
    const char value = 0;
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, marker.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, &value);
    // xcb buffers requests; unflushed, they might never reach the server while the loop waits for
    // their event.
    xcb_flush(connection);
    const bool seen = waitUntil([&] { return marker.seen; });
    qGuiApp->removeNativeEventFilter(&marker);
    xcb_destroy_window(connection, marker.window);
    xcb_flush(connection);
    // Calls queued from the filters wait for the next pass of the loop.
    QCoreApplication::sendPostedEvents();
    return seen;
}

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Blocks without running the test's own event loop. A program that fails to start leaves an
    // empty string, which activeWindow turns into 0.
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

quint32 activeWindow()
{
    return xdotool({QStringLiteral("getactivewindow")}).toUInt();
}

QByteArray keyboardMapping()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // With keycodes 8 to 255 this is 248, which still fits the request's one-byte count.
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto *reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    QByteArray result;
    if (reply) {
        result = QByteArray(reinterpret_cast<const char *>(xcb_get_keyboard_mapping_keysyms(reply)),
            xcb_get_keyboard_mapping_keysyms_length(reply) * 4);
        free(reply);
    }
    xcb_disconnect(connection);
    return result;
}

Zenity::Zenity(const QStringList &arguments)
{
    m_process.start(QStringLiteral("zenity"), arguments);
    m_process.waitForStarted(5000);
    const QString pid = QString::number(m_process.processId());
    // The search prints one window id a line and the first is taken. No output converts to 0,
    // which keeps the polling going; if time runs out, window() stays 0 for the test to check.
    waitUntil([&] {
        m_window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
                       .section(u'\n', 0, 0)
                       .toUInt();
        return m_window != 0;
    });
    if (m_window != 0) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_window)});
        waitUntil([&] { return activeWindow() == m_window; });
    }
}

Zenity::~Zenity()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QString Zenity::finish()
{
    // The output is left untrimmed, so a typed text comes back with the line break zenity prints
    // after it.
    m_process.waitForFinished(10000);
    return QString::fromUtf8(m_process.readAllStandardOutput());
}

OtherClient::OtherClient()
{
    m_connection = xcb_connect(nullptr, nullptr);
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

OtherClient::~OtherClient()
{
    xcb_disconnect(m_connection);
}

bool OtherClient::grab(quint32 keysym, quint16 modifiers)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    free(codes);
    xcb_key_symbols_free(symbols);
    const auto cookie =
        xcb_grab_key_checked(m_connection, 1, m_root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
    free(error);
    return error == nullptr;
}

void OtherClient::ungrabAll()
{
    xcb_ungrab_key(m_connection, XCB_GRAB_ANY, m_root, XCB_MOD_MASK_ANY);
    // The reply to this request can only come after the server has processed the ungrab before it,
    // so the keys are free on return.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace quillbox::test
