// Time to lay out and paint a full grid of 99 cells (text, formatted text and
// pictures): the first paint, a repaint after a hover change, and a refresh
// that hands every cell its record again.
#include "BenchFixtures.h"
#include "BenchReport.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardsGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <vector>

using namespace quillbox;

namespace {

// Creates a fresh grid for each of 15 samples and takes five timings on it in a fixed order:
// filling, first paint, repaint after one highlight change, refresh with the same records, refresh
// with new ones. Each stage starts from the state the previous one left, so the order is part of
// what is measured. The records come from helpers that build them in memory, outside the timed
// stretches, and the medians are reported at the end.
QByteArray picture(int i)
{
    QImage image(160, 80, QImage::Format_ARGB32);
    // The hue advances 37 degrees per index and wraps at 360, so index 10 gives 370 % 360 = 10.
    image.fill(QColor::fromHsv((i * 37) % 360, 120, 220));
    QPainter painter(&image);
    painter.setBrush(Qt::darkGreen);
    painter.drawEllipse(20 + i % 60, 10, 50, 50);
    // Painting has to be finished before the image is read for encoding.
    painter.end();
    return bench::pngBytes(image);
}

// Every third a picture, every third formatted text, the rest plain text;
// some locked and labelled. \a generation changes the texts, so caches miss.
QList<ClipboardEntry> records(int generation)
{
    QList<ClipboardEntry> list;
    for (int i = 0; i < PasteboardsGrid::maxPasteItemCount; ++i) {
        const QString words = QStringLiteral("Clipboard %1.%2: the quick brown fox jumps over the lazy dog, "
                                             "then over the fence and far away into the hills.")
                                  .arg(generation)
                                  .arg(i);
        ClipboardEntry entry;
        // The generation shifts the picture index too: cell 3 has hue 111 in generation 0 and 148
        // in generation 1.
        if (i % 3 == 0)
            entry = ClipboardEntry {picture(i + generation)};
        else if (i % 3 == 1)
            entry = ClipboardEntry {AttributedString::fromHtml(words,
                (QStringLiteral("<p><b>Clipboard</b> <i>%1</i> ").arg(i) + words + QStringLiteral("</p>")).toUtf8())};
        else
            entry = ClipboardEntry {words};
        entry.setMatchType(i % 9);
        entry.setLocked(i % 7 == 0);
        if (i % 5 == 0)
            entry.setLabel(QStringLiteral("label %1").arg(i));
        list.append(entry);
    }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    constexpr int samples = 15;
    std::vector<double> fill, firstPaint, repaint, refreshSame, refreshChanged;
    // Built once and shared by all samples. Handing this same list over again is what makes the
    // later refresh one with unchanged records.
    const QList<ClipboardEntry> fixed = records(0);
    for (int s = 0; s < samples; ++s) {
        PasteboardsGrid grid;
        QElapsedTimer timer;
        timer.start();
        grid.setCellSize(QSizeF(133, 60));
        grid.setRows(11, 9, 99, false);
        grid.setCells(fixed, {});
        fill.push_back(bench::elapsedMs(timer));

        timer.restart();
        // Grabbing renders the widget at once, so the grid needs neither a visible window nor a
        // running event loop.
        static_cast<void>(grid.grab());
        firstPaint.push_back(bench::elapsedMs(timer));

        // Set before the timer restarts, so the reading covers the repaint and not the setter call
        // itself.
        grid.cellAt(40)->setCellHighlightColor(Qt::black);
        timer.restart();
        static_cast<void>(grid.grab());
        repaint.push_back(bench::elapsedMs(timer));

        timer.restart();
        grid.setCells(fixed, {});
        static_cast<void>(grid.grab());
        refreshSame.push_back(bench::elapsedMs(timer));

        // Counting from s + 1 keeps clear of generation 0, which the grid already holds, and gives
        // each sample texts of its own.
        const QList<ClipboardEntry> changed = records(s + 1);
        timer.restart();
        grid.setCells(changed, {});
        static_cast<void>(grid.grab());
        refreshChanged.push_back(bench::elapsedMs(timer));
    }
    bench::report("grid_99_layout_and_fill_ms", bench::median(fill), "ms");
    bench::report("grid_99_first_paint_ms", bench::median(firstPaint), "ms");
    bench::report("grid_99_repaint_after_hover_ms", bench::median(repaint), "ms");
    bench::report("grid_99_refresh_same_records_and_paint_ms", bench::median(refreshSame), "ms");
    bench::report("grid_99_refresh_new_records_and_paint_ms", bench::median(refreshChanged), "ms");
    return 0;
}
