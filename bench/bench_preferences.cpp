// The preferences window: the time from the request to open it until it is
// drawn, the first time (its widgets are built then) and again. Goal: under
// 150 ms the first time. Runs in a throw-away home on the real X11 ports.
#include "BenchReport.h"
#include "app/PreferencesController.h"
#include "core/preferences/VXPrefs.h"
#include "platform/Paths.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyEvents.h"
#include "ui/preferences/PreferencesWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <vector>

using namespace quillbox;

namespace {

class PaintWatcher : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Opens the window and runs the event loop until it has been drawn.
double openMs(PreferencesController &controller, PaintWatcher &watcher)
{
    QElapsedTimer timer;
    timer.start();
    watcher.painted = false;
    controller.display();
    // Made by the first display(); a filter installed again replaces itself.
    controller.window()->installEventFilter(&watcher);
    while (!watcher.painted && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return bench::elapsedMs(timer);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    X11KeyEvents keyEvents;
    X11HotKeys hotKeys;
    VXPrefs prefs(Paths::fromEnvironment());
    PreferencesController controller(prefs, keyEvents, hotKeys, [](bool) {});
    PaintWatcher watcher;

    bench::report("preferences_first_open_ms", openMs(controller, watcher), "ms");
    std::vector<double> again;
    for (int i = 0; i < 20; ++i) {
        controller.close();
        QApplication::processEvents();
        again.push_back(openMs(controller, watcher));
    }
    bench::report("preferences_open_again_median_ms", bench::median(again), "ms");
    bench::report("preferences_open_again_p90_ms", bench::percentile(again, 90), "ms");
    controller.close();
    return 0;
}
