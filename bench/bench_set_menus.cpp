// Many sets: what the grid window's set choosers cost as the sets change,
// with 100,000 sets (start-up, making another set current, the memory they
// take, opening the grid's menu and then its sets menu, which is filled then).
#include "BenchFixtures.h"
#include "BenchReport.h"
#include "BenchStore.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/SetsInfo.h"
#include "ui/grid/PasteboardGridWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

using namespace quillbox;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    constexpr int kSets = 100000;
    QTemporaryDir home;
    const Paths paths = bench::pathsUnder(home);
    {
        bench::BenchStore store(paths);
        store.manager.doSaveClipboardsOn();
        SetsInfo many = SetsInfo::fresh();
        for (int i = 1; i < kSets; ++i)
            many.sets.append(ClipboardSet::named(QStringLiteral("Many%1").arg(i)));
        store.files.archive(many.toCbor(), store.manager.setsInfoPath());
    }

    const double before = bench::residentMb();
    QElapsedTimer timer;
    timer.start();
    bench::BenchStore store(paths);
    VXPrefs prefs(paths);
    PasteboardGridWindow window(store.manager, store.preferences, prefs);
    if (store.manager.openStore() != ClipboardSetManager::OpenResult::Opened ||
        store.manager.gClipboardSets().size() != kSets)
        return 1;
    QCoreApplication::processEvents();
    bench::report("set_menus_open_store_with_grid_100000_sets_ms", bench::elapsedMs(timer), "ms");

    timer.restart();
    store.manager.ClipboardsSetsMakeCurrent(QStringLiteral("Many5"), true);
    QCoreApplication::processEvents();
    bench::report("set_menus_select_set_100000_sets_ms", bench::elapsedMs(timer), "ms");
    bench::report("set_menus_resident_growth_100000_sets_mb", bench::residentMb() - before, "MB");

    // Opening the grid's menu, which puts the sets into its sets menu.
    QMenu *gridMenu = window.gridMenu();
    timer.restart();
    QTimer::singleShot(0, gridMenu, &QMenu::close);
    gridMenu->exec(QPoint(0, 0));
    bench::report("set_menus_open_grid_menu_100000_sets_ms", bench::elapsedMs(timer), "ms");
    QMenu *setsMenu = nullptr;
    for (QAction *action : gridMenu->actions()) {
        if (action->menu() && action->text() == QStringLiteral("Clipboard Sets"))
            setsMenu = action->menu();
    }
    if (!setsMenu)
        return 1;
    timer.restart();
    QTimer::singleShot(0, setsMenu, &QMenu::close);
    setsMenu->exec(QPoint(0, 0));
    bench::report("set_menus_open_sets_menu_100000_sets_ms", bench::elapsedMs(timer), "ms");
    if (setsMenu->actions().size() < kSets)
        return 1;

    // Showing the grid lays the choosers out: a button per set in its strip.
    timer.restart();
    window.showGrid();
    QCoreApplication::processEvents();
    bench::report("set_menus_show_grid_100000_sets_ms", bench::elapsedMs(timer), "ms");
    window.closeGrid();
    timer.restart();
    window.showGrid();
    QCoreApplication::processEvents();
    bench::report("set_menus_show_grid_again_100000_sets_ms", bench::elapsedMs(timer), "ms");
    bench::report("set_menus_resident_growth_shown_100000_sets_mb", bench::residentMb() - before, "MB");
    return 0;
}
