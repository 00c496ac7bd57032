// Time to show the grid panel with a full set (99 cells of text and
// pictures) until every cell has painted, and the cost of a full refresh.
#include "BenchFixtures.h"
#include "BenchReport.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/grid/PasteboardsGrid.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>

#include <vector>

using namespace quillbox;

namespace {

// Puts 99 entries into a set manager backed by a temporary home, then opens and closes the grid
// window eleven times, timing each opening until an event filter on the last cell has counted a
// new paint. Nothing here calls exec, so the wait helper drives the event loop itself. Afterwards
// the window stays open for fifty full updates, timed without and with rendering.
ClipboardList fullSet()
{
    ClipboardList list;
    for (int i = 0; i < 99; ++i) {
        // Pictures fall on indexes 2, 5 and so on up to 98, so the last entry of the set is a
        // picture.
        if (i % 3 == 2) {
            list.append(ClipboardEntry(bench::samplePicture(i)));
        } else {
            ClipboardEntry entry(QStringLiteral("Clipboard %1: the quick brown fox jumps over the lazy dog, "
                                                "several times, so that the cell has to wrap its text.")
                                     .arg(i));
            entry.setMatchType(i % 9);
            if (i % 7 == 0)
                entry.setLabel(QStringLiteral("label %1").arg(i));
            entry.setLocked(i % 11 == 0);
            list.append(entry);
        }
    }
    return list;
}

// Runs the event loop in slices of up to 5 ms until the paint count differs from the given one, or
// gives up after about 5 seconds. The caller passes the count read earlier, so a paint that has
// already happened since then ends the wait at once.
bool waitForPaint(bench::PaintWatcher &watcher, int before)
{
    QElapsedTimer guard;
    guard.start();
    while (watcher.paints == before && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return watcher.paints != before;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Declared ahead of the objects that use its paths, so it is destroyed, and the directory
    // removed, after them.
    QTemporaryDir home;
    Paths paths {home.path(), home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")),
        home.filePath(QStringLiteral("docs")), QString(), home.filePath(QStringLiteral("state"))};
    bench::NullLog log;
    bench::StillClock clock;
    StoreFiles files;
    PreferenceValues preferences;
    ClipboardSetManager manager(paths, files, preferences, log, clock);
    VXPrefs store(paths);
    PasteboardGridWindow window(manager, preferences, store);
    window.setFunctionShortcuts(FunctionShortcuts::defaults());
    manager.clipboards() = fullSet();

    // The last cell: the backing store paints it last.
    bench::PaintWatcher watcher;
    window.grid()->pasteItems().last()->installEventFilter(&watcher);

    std::vector<double> shows;
    for (int round = 0; round < 11; ++round) {
        // Read before the window is shown: a paint delivered during the show itself would
        // otherwise go unnoticed and the wait would run to its limit.
        const int before = watcher.paints;
        QElapsedTimer timer;
        timer.start();
        window.showGrid();
        if (!waitForPaint(watcher, before)) {
            std::fprintf(stderr, "the grid never painted\n");
            return 1;
        }
        const double ms = bench::elapsedMs(timer);
        // The first opening is reported alone, which keeps any one-off work out of the median of
        // the other ten.
        if (round == 0)
            bench::report("grid_show_to_painted_first_99_cells", ms, "ms");
        else
            shows.push_back(ms);
        window.closeGrid();
        // Handles events left over from closing now, so they do not fall into the next round's
        // timing.
        QCoreApplication::processEvents();
    }
    bench::report("grid_show_to_painted_99_cells_median", bench::median(shows), "ms");

    // An untimed opening, so that the updates below run on a window that is already up.
    window.showGrid();
    waitForPaint(watcher, watcher.paints);
    std::vector<double> refreshes;
    std::vector<double> refreshAndPaint;
    for (int round = 0; round < 50; ++round) {
        QElapsedTimer timer;
        timer.start();
        window.updateGrid(true);
        refreshes.push_back(bench::elapsedMs(timer));
        static_cast<void>(window.grab());
        // The timer is not restarted in between, so this reading includes the update: 2 ms of
        // updating and 6 ms of rendering are stored as 2 and 8.
        refreshAndPaint.push_back(bench::elapsedMs(timer));
    }
    bench::report("grid_update_full_99_cells_median", bench::median(refreshes), "ms");
    bench::report("grid_update_full_99_cells_p90", bench::percentile(refreshes, 90), "ms");
    bench::report("grid_update_and_render_99_cells_median", bench::median(refreshAndPaint), "ms");
    return 0;
}
