// What naming keys costs on the real X11 port: one key's name, the names of
// every key code (a hotkey recorder's worth), the first start's search for
// the default hotkeys' keys among 256 codes, and a name right after the
// keyboard mapping changed. Runs in a throw-away home.
#include "BenchReport.h"
#include "core/hotkeys/HotKeySummary.h"
#include "core/preferences/PreferenceDefaults.h"
#include "core/preferences/VXPrefs.h"
#include "platform/KeyCodes.h"
#include "platform/Paths.h"
#include "platform/x11/X11KeyEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <X11/Xlib.h>

#include <cstdio>
#include <vector>

using namespace quillbox;

namespace {

constexpr int kRuns = 20;

double elapsedUs(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e3;
}

/// Writes a key's own row back on a connection of its own: the server
/// reports a new mapping to every client all the same.
class MappingToucher
{
public:
    MappingToucher()
        : m_display(XOpenDisplay(nullptr))
    { }
    ~MappingToucher()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    MappingToucher(const MappingToucher &) = delete;
    MappingToucher &operator=(const MappingToucher &) = delete;

    void touch()
    {
        const KeyCode keycode = XKeysymToKeycode(m_display, 'a');
        int perKeycode = 0;
        KeySym *row = XGetKeyboardMapping(m_display, keycode, 1, &perKeycode);
        XChangeKeyboardMapping(m_display, keycode, perKeycode, row, 1);
        XFree(row);
        XSync(m_display, False);
    }

private:
    Display *m_display;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    X11KeyEvents keys;
    if (!keys.isConnected()) {
        std::fprintf(stderr, "bench_key_names needs an X display\n");
        return 1;
    }

    std::vector<double> one;
    std::vector<double> all;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        (void)keys.nameForKeyCode(KeyCodes::A);
        one.push_back(elapsedUs(timer));
        timer.start();
        for (int code = 0; code <= 255; ++code)
            (void)keys.nameForKeyCode(code);
        all.push_back(bench::elapsedMs(timer));
    }
    bench::report("key_name_median_us", bench::median(one), "us");
    bench::report("key_names_256_codes_median_ms", bench::median(all), "ms");

    // What a first start does before its message: every default hotkey's
    // key found by name, then the keys named for the message.
    const QTemporaryDir home;
    Paths paths;
    paths.home = home.path();
    paths.configHome = home.filePath(QStringLiteral("config"));
    paths.dataHome = home.filePath(QStringLiteral("data"));
    VXPrefs prefs(paths);
    std::vector<double> firstRun;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const PreferenceValues hotKeys = HotKeySummary::hotKeysOf(
            prefs, true, [&keys](const QString &key) { return PreferenceDefaults::keyCodeForKey(keys, key); });
        (void)HotKeySummary::lines(hotKeys, [&keys](int code) { return keys.nameForKeyCode(code); });
        firstRun.push_back(bench::elapsedMs(timer));
    }
    bench::report("first_run_default_hotkeys_median_ms", bench::median(firstRun), "ms");

    MappingToucher toucher;
    std::vector<double> afterChange;
    for (int run = 0; run < kRuns; ++run) {
        toucher.touch();
        QElapsedTimer timer;
        timer.start();
        (void)keys.nameForKeyCode(KeyCodes::A);
        afterChange.push_back(elapsedUs(timer));
    }
    bench::report("key_name_after_mapping_change_median_us", bench::median(afterChange), "us");
    return 0;
}
