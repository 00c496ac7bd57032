// How soon the clipboard is served again once the application that copied it
// quits: the time from the owner's connection closing to Quillbox owning the
// clipboard again, as another client sees it. The application controller runs
// in-process on the real X11 pasteboard (the other ports are fakes) with a
// full set; each round a raw X client copies a new text, waits until it is
// saved, and quits. Goal: under 50 ms. Needs $DISPLAY (bench/run.sh provides one).
#include "BenchReport.h"
#include "X11ProgramRig.h"
#include "core/store/ClipboardSetManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace quillbox;

namespace {

constexpr int kRounds = 25;

xcb_atom_t intern(xcb_connection_t *conn, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return atom;
}

/// Another application that owns CLIPBOARD with one text, served from a
/// thread of its own, until it quits (its connection closes).
class TextOwner
{
public:
    explicit TextOwner(QByteArray text)
        : m_text(std::move(text))
        , m_conn(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_conn))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = intern(m_conn, "CLIPBOARD");
        m_targets = intern(m_conn, "TARGETS");
        m_utf8 = intern(m_conn, "UTF8_STRING");
        xcb_set_selection_owner(m_conn, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_conn);
        m_thread = std::thread([this] { serve(); });
    }
    ~TextOwner() { quit(); }
    TextOwner(const TextOwner &) = delete;
    TextOwner &operator=(const TextOwner &) = delete;

    void stopServing()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    /// Closes the connection: the server destroys the owner's window.
    void quit()
    {
        if (!m_conn)
            return;
        stopServing();
        xcb_disconnect(m_conn);
        m_conn = nullptr;
    }

private:
    void serve()
    {
        while (!m_stop) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_conn)) {
                if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                    answer(reinterpret_cast<const xcb_selection_request_event_t *>(event));
                std::free(event);
            }
            pollfd fd {xcb_get_file_descriptor(m_conn), POLLIN, 0};
            ::poll(&fd, 1, 5);
        }
    }
    void answer(const xcb_selection_request_event_t *request)
    {
        bool served = true;
        if (request->target == m_targets) {
            const xcb_atom_t list[] = {m_targets, m_utf8};
            xcb_change_property(
                m_conn, XCB_PROP_MODE_REPLACE, request->requestor, request->property, XCB_ATOM_ATOM, 32, 2, list);
        } else if (request->target == m_utf8) {
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, request->requestor, request->property, m_utf8, 8,
                static_cast<uint32_t>(m_text.size()), m_text.constData());
        } else {
            served = false;
        }
        xcb_selection_notify_event_t notify {};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        notify.property = served ? request->property : xcb_atom_t(XCB_NONE);
        xcb_send_event(m_conn, 0, request->requestor, 0, reinterpret_cast<const char *>(&notify));
        xcb_flush(m_conn);
    }

    QByteArray m_text;
    xcb_connection_t *m_conn;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::X11ProgramRig rig;
    if (!rig.start("bench_keep_clipboard"))
        return 1;
    AppDelegate &delegate = rig.delegate;

    // Another client that asks who owns the clipboard, as a paste would.
    xcb_connection_t *observer = xcb_connect(nullptr, nullptr);
    const xcb_atom_t clipboard = intern(observer, "CLIPBOARD");
    const auto owner = [&] {
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(observer, xcb_get_selection_owner(observer, clipboard), nullptr);
        const xcb_window_t window = reply ? reply->owner : xcb_window_t(XCB_NONE);
        std::free(reply);
        return window;
    };
    const auto waitUntil = [](const std::function<bool()> &done, int limitMs) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > limitMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return true;
    };

    std::vector<double> samples;
    for (int round = 0; round < kRounds; ++round) {
        const QString text = QStringLiteral("kept clipboard %1").arg(round);
        auto copier = std::make_unique<TextOwner>(text.toUtf8());
        if (!waitUntil(
                [&] {
                    const ClipboardList &list = delegate.setManager().clipboards();
                    return !list.isEmpty() && list.first().displayText() == text;
                },
                5000)) {
            std::fprintf(stderr, "bench_keep_clipboard: round %d was never captured\n", round);
            return 1;
        }
        const xcb_window_t copied = owner();
        // A user quits a while after copying: what the capture set going
        // (its save) is done by then.
        waitUntil([] { return false; }, 500);
        copier->stopServing();
        QElapsedTimer sinceExit;
        sinceExit.start();
        copier->quit();
        if (!waitUntil(
                [&] {
                    const xcb_window_t now = owner();
                    return now != XCB_NONE && now != copied;
                },
                5000)) {
            std::fprintf(stderr, "bench_keep_clipboard: round %d was never served again\n", round);
            return 1;
        }
        samples.push_back(bench::elapsedMs(sinceExit));
    }
    xcb_disconnect(observer);

    bench::report("keep_clipboard_owner_exit_to_served_median_ms", bench::median(samples), "ms");
    bench::report("keep_clipboard_owner_exit_to_served_p90_ms", bench::percentile(samples, 90), "ms");
    delegate.quit();
    return 0;
}
