// Renders the grid with sample clipboards in both cell styles, for the
// screenshots in docs/. Usage: grid_screenshot <output folder> [scale]
#include "GridFixtures.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardsGrid.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>

using namespace quillbox;

namespace {

bool render(PasteboardsGrid &grid, bool classic, const QString &path)
{
    CellDisplayOptions options;
    options.useClassicGridDisplay = classic;
    options.searchFor = QStringLiteral("agenda");
    grid.setCells(test::sampleRecords(), options);
    // Frame the grid as the panel does: on the window background.
    const QPixmap cells = grid.grab();
    QPixmap shot(cells.size() + QSize(16, 16) * cells.devicePixelRatio());
    shot.setDevicePixelRatio(cells.devicePixelRatio());
    shot.fill(grid.palette().color(QPalette::Window));
    QPainter painter(&shot);
    painter.drawPixmap(QPointF(8, 8), cells);
    painter.end();
    if (!shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2)
        qputenv("QT_SCALE_FACTOR", argv[2]);
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    PasteboardsGrid grid;
    grid.setCellSize(QSizeF(133, 60));
    grid.setRows(3, 4, 12, false);
    bool ok = render(grid, false, out.filePath(QStringLiteral("grid-modern.png")));
    ok = render(grid, true, out.filePath(QStringLiteral("grid-classic.png"))) && ok;
    return ok ? 0 : 1;
}
