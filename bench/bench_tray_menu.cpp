// The tray menu with 99 clipboards, 20 of them pictures: the time from the
// click (the menu asked to pop up, which rebuilds it) until it is drawn, and
// the rebuild alone. Goal: under 50 ms.
#include "BenchFixtures.h"
#include "BenchReport.h"
#include "ui/menus/EntryMenu.h"
#include "ui/menus/TrayMenu.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>

#include <vector>

using namespace quillbox;

namespace {

// A report name made of pieces.
QByteArray name(const char *head, const QByteArray &size, const char *tail = "")
{
    return QByteArray(head) + size + QByteArray(tail);
}

QList<ClipboardEntry> fullSet()
{
    QList<ClipboardEntry> list;
    for (int i = 0; i < 99; ++i) {
        // 20 pictures spread through the set.
        if (i % 5 == 2) {
            ClipboardEntry entry(bench::samplePicture(i));
            entry.setMatchType(0);
            list.append(entry);
            continue;
        }
        ClipboardEntry entry(QStringLiteral("Clipboard %1: the quick brown fox jumps over the lazy dog,\nseveral "
                                            "times, on more than one line\nof text.")
                                 .arg(i));
        entry.setMatchType(1 + i % 8);
        if (i % 7 == 0)
            entry.setLabel(QStringLiteral("label %1").arg(i));
        entry.setLocked(i % 11 == 0);
        list.append(entry);
    }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QList<ClipboardEntry> clipboards = fullSet();
    TrayMenu::Context context;
    context.clipboards = &clipboards;
    context.setNames = {QStringLiteral("Main"), QStringLiteral("Work")};
    context.currentSetName = QStringLiteral("Main");
    context.functions.otherSets = {QStringLiteral("Work")};
    context.functions.webAvailable = true;
    context.functions.shortenerAvailable = true;

    EntryMenu menu;
    bench::PaintWatcher watcher;
    menu.installEventFilter(&watcher);
    // What the tray controller does when the menu opens.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&] {
        const TrayMenu::Model model = TrayMenu::build(context);
        menu.setEntries(model.entries, model.itemHeight);
    });

    for (const int menuSize : {0, 2}) {
        context.menuSize = menuSize;
        const QByteArray suffix = menuSize == 0 ? QByteArray("one_line") : QByteArray("six_lines");

        std::vector<double> builds;
        std::vector<double> rebuilds;
        for (int run = 0; run < 30; ++run) {
            QElapsedTimer timer;
            timer.start();
            const TrayMenu::Model model = TrayMenu::build(context);
            builds.push_back(bench::elapsedMs(timer));
            timer.restart();
            menu.setEntries(model.entries, model.itemHeight);
            rebuilds.push_back(bench::elapsedMs(timer));
        }
        bench::report(
            name("tray_menu_model_99_clipboards_", suffix, "_median").constData(), bench::median(builds), "ms");
        bench::report(name("tray_menu_rebuild_99_clipboards_", suffix, "_median").constData(),
            bench::median(builds) + bench::median(rebuilds), "ms");

        std::vector<double> shows;
        int unseen = 0;
        for (int run = 0; run < 15; ++run) {
            const int before = watcher.paints;
            QElapsedTimer timer;
            timer.start();
            menu.popup(QPoint(20, 20));
            QElapsedTimer guard;
            guard.start();
            while (watcher.paints == before && guard.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double ms = bench::elapsedMs(timer);
            // A popup whose paint never came (the X server busy elsewhere) is
            // counted apart rather than taken as a two-second menu.
            if (watcher.paints == before)
                ++unseen;
            else if (run == 0)
                bench::report(name("tray_menu_click_to_drawn_first_99_clipboards_", suffix).constData(), ms, "ms");
            else
                shows.push_back(ms);
            menu.hide();
            // Each click finds the menu closed, as a user's does.
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 100)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        bench::report(
            name("tray_menu_click_to_drawn_99_clipboards_", suffix, "_median").constData(), bench::median(shows), "ms");
        bench::report(name("tray_menu_click_to_drawn_unseen_", suffix).constData(), unseen, "of 15");
        bench::report(name("tray_menu_click_to_drawn_99_clipboards_", suffix, "_p90").constData(),
            bench::percentile(shows, 90), "ms");
    }
    return 0;
}
