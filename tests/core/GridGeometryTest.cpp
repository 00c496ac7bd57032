/*
 * Checks the arithmetic that lays out the clipboard grid and places its panel on the screens. A
 * count, a screen and the preferences go into shape(), which gives rows, columns and cell size;
 * from that shape come the mapping between index and cell, the cell frames and the panel size. The
 * remaining tests place a panel of known size, from a saved frame, near the pointer or centred,
 * and convert frames to text and back. The functions keep no state, so each expected number
 * follows from the input beside it.
 */
#include "core/grid/GridGeometry.h"

#include <gtest/gtest.h>

using namespace quillbox;
using G = GridGeometry;

namespace {

// A wide screen of the usual shape with a 22-point title bar.
G::ShapeInput input(int count, QSize screen = {1920, 1080})
{
    // Fields not set here keep their defaults, and the tests change single ones on the returned
    // copy. The cells are 133 by 60.
    G::ShapeInput in;
    in.clipboardCount = count;
    in.screen = screen;
    in.titleBarHeight = 22;
    in.cellSize = G::cellSizeForGridSize(3);
    return in;
}

// Sizes 1 to 4 have fixed cells and other numbers fall back to those of size 3. That includes 9
// and 10, whose real cell size depends on the screen and is worked out by shape().
TEST(GridGeometry, CellSizePerGridSize)
{
    const struct
    {
        int gridSize;
        QSizeF expected;
    } cases[] = {{1, {74, 32}}, {2, {100, 48}}, {3, {133, 60}}, {4, {160, 80}}, {0, {133, 60}}, {5, {133, 60}},
        {9, {133, 60}}, {10, {133, 60}}, {-1, {133, 60}}};
    for (const auto &c : cases)
        EXPECT_EQ(G::cellSizeForGridSize(c.gridSize), c.expected) << c.gridSize;
}

TEST(GridGeometry, RowsAndColumnsForACount)
{
    struct Case
    {
        const char *what;
        G::ShapeInput in;
        int rows;
        int columns;
        // Whether the cells are filled column by column, which also changes how an index maps to a
        // cell.
        bool byColumns;
    };
    // Takes the input by value, so a row's change does not reach the other rows.
    auto with = [](G::ShapeInput in, auto change) {
        change(in);
        return in;
    };
    // Both flags are needed: the preference has no effect outside paste-multiple or drag mode, as
    // a row below shows.
    auto fewestColumns = [](G::ShapeInput &in) {
        in.useFewestColumns = true;
        in.pasteMultipleOrDragMode = true;
    };
    auto fewestRows = [](G::ShapeInput &in) {
        in.useFewestRows = true;
        in.pasteMultipleOrDragMode = true;
    };
    // Room for 8 rows of 60: (502 - 22) / 60.
    const QSize eightRows {1920, 502};
    // Room for 6 columns of 133.
    const QSize sixColumns {800, 1080};
    // The other dimension is rounded up. With six columns, 99 clipboards need 17 rows, since 16 *
    // 6 is 96; with eight rows, 20 need 3 columns. The help line needs two columns, so a single
    // clipboard gets 1 x 2, and on a screen 200 wide 20 clipboards keep their 20 rows and gain an
    // empty second column.
    const Case cases[] = {
        {"empty list counts as one", input(0), 1, 2, false},
        {"1", input(1), 1, 2, false},
        {"2", input(2), 1, 2, false},
        {"3", input(3), 1, 3, false},
        {"4", input(4), 2, 2, false},
        {"5", input(5), 2, 3, false},
        {"6", input(6), 2, 3, false},
        {"7", input(7), 2, 4, false},
        {"8", input(8), 2, 4, false},
        {"9", input(9), 3, 3, false},
        {"20 on a wide screen", input(20), 5, 4, false},
        {"99 on a wide screen", input(99), 11, 9, false},
        {"99 limited by the columns that fit", input(99, sixColumns), 17, 6, false},
        {"fewest columns, fewer than fit", with(input(5, eightRows), fewestColumns), 5, 2, true},
        {"fewest columns, more than fit", with(input(20, eightRows), fewestColumns), 8, 3, true},
        {"fewest columns only in paste-multiple or drag mode",
            with(input(5, eightRows), [](G::ShapeInput &in) { in.useFewestColumns = true; }), 2, 3, false},
        {"fewest rows, fewer than fit", with(input(4, sixColumns), fewestRows), 1, 4, false},
        {"fewest rows, more than fit", with(input(20, sixColumns), fewestRows), 4, 6, false},
        {"help line widens one column to two", input(20, {200, 1080}), 20, 2, false},
        {"without help one column stays",
            with(input(20, {200, 1080}), [](G::ShapeInput &in) { in.gridShowHelp = false; }), 20, 1, false},
        {"no whole cell fits: one column, no division by zero",
            with(input(20, {100, 40}),
                [](G::ShapeInput &in) {
                    // Under the title bar 18 points remain, which is no row of 60. The count of
                    // rows is raised to 1 before 20 is divided by it, hence 20 columns.
                    in.gridShowHelp = false;
                    in.useFewestColumns = true;
                    in.pasteMultipleOrDragMode = true;
                }),
            1, 20, true},
    };
    for (const Case &c : cases) {
        const G::Shape shape = G::shape(c.in);
        EXPECT_EQ(shape.rows, c.rows) << c.what;
        EXPECT_EQ(shape.columns, c.columns) << c.what;
        EXPECT_EQ(shape.useFewestColumns, c.byColumns) << c.what;
        // An empty list is laid out as if it held one clipboard.
        EXPECT_EQ(shape.numberOfPasteItems, std::max(c.in.clipboardCount, 1)) << c.what;
        // Cells may stay empty, but there must be room for every item.
        EXPECT_GE(shape.numberOfCells(), shape.numberOfPasteItems) << c.what;
    }
}

TEST(GridGeometry, FittedGridSizesFillTheScreen)
{
    // Size 10 fits the clipboards shown: 20 give 4 x 5 cells of
    // 1000 / 4 - 2 by (800 - 22 - 16) div 5 - 2.
    G::ShapeInput shown = input(20, {1000, 800});
    shown.gridSize = G::fitShownGridSize;
    G::Shape shape = G::shape(shown);
    // The count fixes the shape first, and the cells are then stretched to it, the reverse of the
    // fixed sizes.
    EXPECT_EQ(shape.rows, 5);
    EXPECT_EQ(shape.columns, 4);
    EXPECT_EQ(shape.cellSize, QSizeF(248, 150));

    // Size 9 fits the history (99: 9 columns, 11 rows), whatever is shown;
    // the shape then follows the count as usual.
    G::ShapeInput history = input(20, {1000, 800});
    history.gridSize = G::fitHistoryGridSize;
    shape = G::shape(history);
    // Width is divided as a fraction and height as whole numbers: 1000 / 9 - 2 is about 109.1,
    // while 762 / 11 gives 69 and so a height of 67.
    EXPECT_DOUBLE_EQ(shape.cellSize.width(), 1000.0 / 9 - 2);
    EXPECT_EQ(shape.cellSize.height(), 762 / 11 - 2);
    EXPECT_EQ(shape.rows, 5);
    EXPECT_EQ(shape.columns, 4);

    // Size 10 with a single clipboard keeps one column even with the help line.
    shown.clipboardCount = 1;
    // At the fixed cell size, one clipboard gets two columns to make room for the help line. A
    // fitted cell is as wide as the screen, so the line fits in one.
    shape = G::shape(shown);
    EXPECT_EQ(shape.columns, 1);
    EXPECT_EQ(shape.rows, 1);
}

TEST(GridGeometry, IndexAndPositionMapBothWays)
{
    G::Shape byRows;
    byRows.rows = 3;
    byRows.columns = 4;
    G::Shape byColumns = byRows;
    byColumns.useFewestColumns = true;

    // Filled by rows, cell (1, 2) is 1 * 4 + 2 = 6; filled by columns, it is 2 * 3 + 1 = 7.
    EXPECT_EQ(G::indexForRow(byRows, 1, 2), 6);
    EXPECT_EQ(G::indexForRow(byColumns, 1, 2), 7);
    for (const G::Shape &shape : {byRows, byColumns}) {
        // Going from index to cell and back over all twelve cells proves that no two indexes share
        // a cell.
        for (int index = 0; index < shape.numberOfCells(); ++index) {
            const auto position = G::rowColumnForIndex(shape, index);
            // Fatal, because the position is dereferenced next.
            ASSERT_TRUE(position.has_value());
            EXPECT_EQ(G::indexForRow(shape, position->row, position->column), index);
        }
        EXPECT_FALSE(G::rowColumnForIndex(shape, -1));
        EXPECT_FALSE(G::rowColumnForIndex(shape, shape.numberOfCells()));
    }
}

TEST(GridGeometry, GridAndCellFrames)
{
    G::Shape shape;
    shape.rows = 3;
    shape.columns = 3;
    shape.cellSize = G::cellSizeForGridSize(3);
    const QSize grid = G::gridSize(shape);
    // Each cell brings a gap of 2, with one more at the far edge: 3 * 135 + 2 = 407 and 3 * 62 + 2
    // = 188.
    EXPECT_EQ(grid, QSize(407, 188));

    // Row 0 is at the top: 2 from the top edge, 126 above the bottom one.
    const QRect topLeft = G::cellRect(shape, 0, 0);
    EXPECT_EQ(topLeft, QRect(2, 2, 133, 60));
    EXPECT_EQ(grid.height() - (topLeft.y() + topLeft.height()), 126);
    EXPECT_EQ(G::cellRect(shape, 2, 2), QRect(272, 126, 133, 60));

    // Fitted fractional cells: whole-point frames that never overlap.
    shape.cellSize = QSizeF(1000.0 / 9 - 2, 67);
    shape.columns = 9;
    EXPECT_EQ(G::gridSize(shape).width(), 1002);
    for (int column = 1; column < 9; ++column) {
        const QRect left = G::cellRect(shape, 0, column - 1);
        const QRect right = G::cellRect(shape, 0, column);
        // QRect::right() is the last point inside the rectangle, so the neighbour would touch at
        // right() + 1. Being greater leaves a gap of at least one point after rounding.
        EXPECT_GT(right.left(), left.right() + 1) << column;
    }
    EXPECT_LE(G::cellRect(shape, 0, 8).right(), 1002 - 2);

    // The title bar and the help line are added to the height alone: 188 + 28 + 14 = 230.
    EXPECT_EQ(G::panelSize(grid, 28, 14), QSize(407, 230));
    EXPECT_EQ(G::panelSize(grid, 28, 0), QSize(407, 216));
}

// Each screen has its full frame and the area left for windows. The first loses 30 points at the
// top, so a result computed from the wrong rectangle shows in the y values.
const QList<G::Screen> twoScreens {
    {QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)},
    {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)},
};

TEST(GridGeometry, SavedFrameIsUsedOnlyOnAScreen)
{
    const QRect onSecond(2000, 100, 400, 200);
    EXPECT_EQ(G::restoredFrame(onSecond, twoScreens), onSecond);
    // The second screen was removed: the frame is out of reach.
    EXPECT_FALSE(G::restoredFrame(onSecond, twoScreens.mid(0, 1)));
    // Partly on a screen counts.
    EXPECT_EQ(G::restoredFrame(QRect(-100, 500, 400, 200), twoScreens), QRect(-100, 500, 400, 200));
    EXPECT_FALSE(G::restoredFrame(QRect(), twoScreens));
    EXPECT_FALSE(G::restoredFrame(onSecond, {}));

    // (1920 - 400) / 2 = 760, and 30 + (1050 - 200) / 2 = 455.
    EXPECT_EQ(G::centred(QSize(400, 200), QRect(0, 30, 1920, 1050)), QRect(760, 455, 400, 200));
}

TEST(GridGeometry, NearThePointer)
{
    const QSize size(400, 200);
    const struct
    {
        const char *what;
        QPoint pointer;
        std::optional<QPoint> corner;
    } cases[] = {
        {"top-left corner at the pointer", {100, 100}, QPoint(100, 100)},
        {"pulled left at the right edge", {1800, 100}, QPoint(1520, 100)},
        {"pulled up at the bottom", {100, 1000}, QPoint(100, 880)},
        {"on the second screen, against its edges", {3100, 1000}, QPoint(2800, 824)},
        {"on no screen", {-50, -50}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(G::nearPointer(size, c.pointer, twoScreens), c.corner) << c.what;
}

TEST(GridGeometry, PanelFrameByMode)
{
    G::PlacementInput in;
    in.size = {400, 200};
    in.current = QRect(2000, 300, 300, 100);
    in.pointer = {100, 100};
    in.screens = twoScreens;

    EXPECT_EQ(G::panelFrame(in), QRect(2360, 412, 400, 200)) << "centred on the screen it is on";
    // The flags are added to the same input one after another, so each result also shows which
    // rule wins: the pointer beats the kept top edge, until the grid is already displayed.
    in.keepTopEdge = true;
    EXPECT_EQ(G::panelFrame(in), QRect(2000, 300, 400, 200)) << "top edge kept";
    in.displayGridNearCursor = true;
    EXPECT_EQ(G::panelFrame(in), QRect(100, 100, 400, 200)) << "first shown at the pointer";
    in.gridDisplayed = true;
    EXPECT_EQ(G::panelFrame(in), QRect(2000, 300, 400, 200)) << "already shown: stays";

    in = {};
    // The input was reset, which drops the flags set above; they would otherwise decide the
    // position.
    in.size = {400, 200};
    in.current = QRect(-5000, 0, 10, 10);
    in.screens = twoScreens;
    EXPECT_EQ(G::panelFrame(in), QRect(760, 455, 400, 200)) << "off every screen: centred on the first";
}

TEST(GridGeometry, FrameKeysAndTextForm)
{
    // The two modes store their frames under different keys, so moving the grid in one leaves the
    // other's place alone.
    EXPECT_EQ(G::frameKey(false), QStringLiteral("gridFrame"));
    EXPECT_EQ(G::frameKey(true), QStringLiteral("gridFramePasteMultiple"));

    const QRect rect(-20, 35, 407, 216);
    EXPECT_EQ(G::stringFromRect(rect), QStringLiteral("{{-20, 35}, {407, 216}}"));
    EXPECT_EQ(G::rectFromString(G::stringFromRect(rect)), rect);
    // Fractions are rounded to the nearest whole point, not cut off.
    EXPECT_EQ(G::rectFromString(QStringLiteral("{{10.4, 20}, {300.6, 100}}")), QRect(10, 20, 301, 100));
    // A frame without a positive size is refused like malformed text, so a damaged setting counts
    // as no saved frame.
    for (const char *bad : {"", "{{1, 2}, {3}}", "garbage", "{{1, 2}, {0, 0}}", "{{1, 2}, {-3, 4}}"})
        EXPECT_FALSE(G::rectFromString(QString::fromLatin1(bad))) << bad;
}

} // namespace
