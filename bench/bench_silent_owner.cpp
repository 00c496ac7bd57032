// How long the main thread is held while a clipboard owner that never
// answers takes the clipboard every 0.3 seconds. The application controller
// runs in-process on the real X11 pasteboard (the other ports are fakes), with
// a full set and its capture wired as the program wires it: the pasteboard's
// changed() and the 0.25-second poll. A 1-millisecond timer on the main thread
// records the longest gap between its ticks beyond its interval.
// Needs $DISPLAY (bench/run.sh provides one).
#include "BenchReport.h"
#include "X11ProgramRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace quillbox;

namespace {

constexpr auto kRetakeEvery = std::chrono::milliseconds(300);
constexpr int kRunMs = 5000;

/// Takes CLIPBOARD again and again from a thread of its own and never reads
/// a request: every conversion asked of it goes unanswered.
class SilentOwner
{
public:
    SilentOwner()
        : m_conn(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_conn))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray name("CLIPBOARD");
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
        m_clipboard = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
    }
    ~SilentOwner()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_conn);
    }
    SilentOwner(const SilentOwner &) = delete;
    SilentOwner &operator=(const SilentOwner &) = delete;

    [[nodiscard]] bool ok() const { return xcb_connection_has_error(m_conn) == 0 && m_clipboard != XCB_NONE; }
    void start()
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                xcb_set_selection_owner(m_conn, m_window, m_clipboard, XCB_CURRENT_TIME);
                xcb_flush(m_conn);
                ++m_takes;
                std::this_thread::sleep_for(kRetakeEvery);
            }
        });
    }
    [[nodiscard]] int takes() const { return m_takes.load(); }

private:
    xcb_connection_t *m_conn;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_takes {0};
    std::thread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::X11ProgramRig rig;
    if (!rig.start("bench_silent_owner"))
        return 1;
    AppDelegate &delegate = rig.delegate;

    SilentOwner owner;
    if (!owner.ok()) {
        std::fprintf(stderr, "bench_silent_owner: the silent owner cannot connect\n");
        return 1;
    }

    double longestGapMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, bench::elapsedMs(sinceTick) - ticker.interval());
        sinceTick.restart();
    });
    QTimer::singleShot(kRunMs, &app, [&app] { app.quit(); });
    owner.start();
    sinceTick.start();
    ticker.start();
    app.exec();

    bench::report("main_thread_longest_block_ms_silent_owner", longestGapMs, "ms");
    std::fprintf(stderr, "bench_silent_owner: the silent owner took the clipboard %d times\n", owner.takes());
    delegate.quit();
    return 0;
}
