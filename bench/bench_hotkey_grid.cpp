// Time from the main hotkey, pressed through XTest, to the grid panel of the
// real program on screen with a full set (99 cells of text and pictures):
// mapped, active, and drawn. "Drawn" is the first answer of the program's
// test pipe after the panel became active: its event loop has come round
// after laying out and painting the cells.
#include "BenchProgram.h"
#include "BenchReport.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "platform/KeyCodes.h"
#include "platform/Paths.h"
#include "platform/x11/X11KeyEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <vector>

using namespace quillbox;

namespace {

namespace Keys = PreferenceKeys;

constexpr int kSlashKeyCode = 44;
constexpr int kRounds = 10;

/// Watches the root window for the panel's map and for the active window.
class RootWatcher
{
public:
    RootWatcher()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const QByteArray name("_NET_ACTIVE_WINDOW");
        auto *reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
        m_activeAtom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        xcb_flush(m_connection);
    }
    ~RootWatcher() { xcb_disconnect(m_connection); }

    [[nodiscard]] bool ok() const { return xcb_connection_has_error(m_connection) == 0; }

    /// Drops the events so far.
    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    /// Waits for a top-level map (the panel under openbox: its frame) and
    /// answers whether one came.
    bool waitForMap(int timeoutMs) { return waitFor(timeoutMs, XCB_MAP_NOTIFY); }
    bool waitForActiveChange(int timeoutMs) { return waitFor(timeoutMs, XCB_PROPERTY_NOTIFY); }

private:
    bool waitFor(int timeoutMs, uint8_t type)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                QThread::usleep(200);
                continue;
            }
            const uint8_t kind = event->response_type & 0x7f;
            bool match = kind == type;
            if (match && kind == XCB_PROPERTY_NOTIFY)
                match = reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == m_activeAtom;
            std::free(event);
            if (match)
                return true;
        }
        return false;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_activeAtom = XCB_NONE;
};

/// Asks the program, through its test pipe, where the last cell is; the
/// answer comes from its event loop.
bool programAnswers(const QString &control, const QString &answerPath, int timeoutMs)
{
    // Opening the path before the program made its pipe would create a plain file.
    QDeadlineTimer deadline(timeoutMs);
    while (!QFileInfo(control).exists()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    QFile::remove(answerPath);
    QFile pipe(control);
    if (!pipe.open(QIODevice::WriteOnly) || pipe.write(QStringLiteral("locate 98 %1\n").arg(answerPath).toUtf8()) <= 0)
        return false;
    pipe.close();
    while (!QFile::exists(answerPath)) {
        if (deadline.hasExpired())
            return false;
        QThread::usleep(200);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::displayAvailable("bench_hotkey_grid"))
        return 1;
    QTemporaryDir home;
    const QProcessEnvironment env = bench::programEnvironment(home);
    // The main hotkey on Command-/.
    bench::seedProgramHome(Paths::fromEnvironment(env), [](VXPrefs &prefs) {
        prefs.setBool(true, QString(Keys::hotKeyEnableKey(Keys::HotKey::Main)));
        prefs.setInteger(kSlashKeyCode, QString(Keys::hotKeyCodeKey(Keys::HotKey::Main)));
        prefs.setInteger(
            static_cast<int>(HotKeyModifiers::Command), QString(Keys::hotKeyModifierFlagsKey(Keys::HotKey::Main)));
    });

    const QString control = home.filePath(QStringLiteral("control"));
    const QString answer = home.filePath(QStringLiteral("answer"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUILLBOX_BINARY), {QStringLiteral("--debug-control"), control});
    if (!program.waitForStarted(10000) || !programAnswers(control, answer, 20000)) {
        std::fprintf(stderr, "bench_hotkey_grid: the program did not start\n");
        return 1;
    }
    // Another application in front, which the focus goes back to after each round.
    QProcess other;
    other.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--title=Front")});
    QProcess::execute(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^Front$"), QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    QThread::msleep(500); // the hotkey grab and the first poll

    X11KeyEvents keys;
    RootWatcher root;
    if (!root.ok()) {
        std::fprintf(stderr, "bench_hotkey_grid: cannot watch the display\n");
        return 1;
    }
    std::vector<double> mapped, active, drawn;
    for (int round = 0; round < kRounds; ++round) {
        root.drain();
        QElapsedTimer timer;
        timer.start();
        keys.postKeyStroke(kSlashKeyCode, ModifierFlags::Command);
        if (!root.waitForMap(5000)) {
            std::fprintf(stderr, "bench_hotkey_grid: the grid did not come up\n");
            break;
        }
        mapped.push_back(bench::elapsedMs(timer));
        if (root.waitForActiveChange(2000))
            active.push_back(bench::elapsedMs(timer));
        if (programAnswers(control, answer, 5000))
            drawn.push_back(bench::elapsedMs(timer));
        else
            std::fprintf(stderr, "bench_hotkey_grid: no answer from the program\n");
        keys.postKeyStroke(KeyCodes::Escape, 0);
        programAnswers(control, answer, 5000);
        QThread::msleep(200);
    }
    bench::report("hotkey_to_grid_mapped_median", bench::median(mapped), "ms");
    bench::report("hotkey_to_grid_active_median", bench::median(active), "ms");
    bench::report("hotkey_to_grid_drawn_99_cells_median", bench::median(drawn), "ms");
    bench::report("hotkey_to_grid_drawn_99_cells_max", bench::percentile(drawn, 100), "ms");

    program.terminate();
    program.waitForFinished(15000);
    other.kill();
    other.waitForFinished(5000);
    return 0;
}
