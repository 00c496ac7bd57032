/*
 * Computes the layout and the screen position of the grid panel. shape() settles rows, columns and
 * cell size from the clipboard count, screen and settings; the index, cell and size methods then
 * work from that Shape. Since nothing is kept between calls, they agree with each other only when
 * given the same Shape. Placement is separate: panelFrame() takes a finished panel size and
 * chooses its corner, and the text methods convert a frame for storage.
 */
#include "core/grid/GridGeometry.h"

#include "core/preferences/PreferenceKeys.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quillbox {

namespace {

// Rounds up without floating point, for a of 0 or more and b above 0: ceilDiv(10, 3) = 12 / 3 = 4.
int ceilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

// The callers pass at least 1, so the result is at least 1 and can be used as a divisor.
int floorSqrt(int n)
{
    return static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
}

// The fitted cell for \a rows by \a columns on the screen, leaving room for
// the title bar and the help line.
QSizeF fittedCell(const GridGeometry::ShapeInput &in, int rows, int columns)
{
    const int helpHeight = in.gridShowHelp ? GridGeometry::fittedHelpHeight : 0;
    const int usableHeight = in.screen.height() - in.titleBarHeight - helpHeight;
    // The width keeps its fraction while the height is cut to whole points; cellRect() rounds
    // positions later. The lower limit of 1 keeps the size positive when gaps or bars use up the
    // screen.
    const double width = static_cast<double>(in.screen.width()) / columns - GridGeometry::cellGap;
    const int height = usableHeight / rows - GridGeometry::cellGap;
    return {std::max(width, 1.0), static_cast<double>(std::max(height, 1))};
}

} // namespace

QSizeF GridGeometry::cellSizeForGridSize(int gridSize)
{
    switch (gridSize) {
    case 1:
        return {74, 32};
    case 2:
        return {100, 48};
    case 4:
        return {160, 80};
    default:
        return {133, 60};
    }
}

GridGeometry::Shape GridGeometry::shape(const ShapeInput &in)
{
    Shape out;
    // An empty grid is laid out as if it held one clipboard, which keeps the row and column
    // divisors above zero.
    const int n = std::max(in.clipboardCount, 1);
    out.numberOfPasteItems = n;
    out.cellSize = in.cellSize.isValid() && !in.cellSize.isEmpty() ? in.cellSize : cellSizeForGridSize(in.gridSize);

    if (in.gridSize == fitHistoryGridSize) {
        // The cell is fitted to the history size, not to the clipboards shown, so it keeps its
        // size as their number changes. A history of 99 gives 9 columns and 11 rows.
        const int history = std::clamp(in.saveCount, 1, maxPasteItemCount);
        const int columns = floorSqrt(history);
        out.cellSize = fittedCell(in, ceilDiv(history, columns), columns);
    }

    // A screen too small for a whole cell (after a screen change, or with a
    // fitted size) still takes one, so the quotients below never divide by 0.
    const int columnsThatFit = std::max(1, static_cast<int>(std::floor(in.screen.width() / out.cellSize.width())));
    const int rowsThatFit = std::max(1,
        static_cast<int>(
            std::floor((in.screen.height() - (in.titleBarHeight + in.menuBarThickness)) / out.cellSize.height())));

    const bool fewestColumns = in.useFewestColumns && in.pasteMultipleOrDragMode;
    const bool fewestRows = in.useFewestRows && in.pasteMultipleOrDragMode;
    // Fewest columns wins when both preferences are set. With room for 8 rows, 10 clipboards take
    // 8 rows and 2 columns, while 5 take 5 rows and still 2 columns.
    if (fewestColumns) {
        out.rows = rowsThatFit;
        if (n <= rowsThatFit) {
            out.rows = n;
            out.columns = 2;
        } else {
            out.columns = ceilDiv(n, rowsThatFit);
        }
    } else if (fewestRows) {
        out.columns = columnsThatFit;
        if (n <= columnsThatFit) {
            out.columns = n;
            out.rows = 1;
        } else {
            out.rows = ceilDiv(n, columnsThatFit);
        }
    } else if (n > 9) {
        // Near-square, but never wider than the screen allows: 10 clipboards give 3 columns and 4
        // rows, leaving two cells spare.
        out.columns = std::min(columnsThatFit, floorSqrt(n));
        out.rows = ceilDiv(n, out.columns);
    } else {
        out.rows = floorSqrt(n);
        out.columns = n / out.rows;
        // Small counts get at least two columns, then one more if cells are lacking: 5 starts as 2
        // rows by 2 columns, and 4 < 5 makes it 2 by 3. A single clipboard gets 1 by 2.
        if (out.columns < 3)
            out.columns = 2;
        if (out.rows * out.columns < n)
            ++out.columns;
    }

    // Replaces the rows and columns chosen above, then fits the cell to them. Being the first
    // branch, it also skips the two-column minimum below: 3 clipboards stay in one column of three
    // rows.
    if (in.gridSize == fitShownGridSize) {
        out.columns = floorSqrt(n);
        out.rows = ceilDiv(n, out.columns);
        out.cellSize = fittedCell(in, out.rows, out.columns);
    } else if (in.gridShowHelp && out.columns == 1) {
        // One column would squeeze the help line into a single cell's width.
        out.columns = 2;
    }
    out.useFewestColumns = fewestColumns;
    return out;
}

int GridGeometry::indexForRow(const Shape &shape, int row, int column)
{
    // Inverse of rowColumnForIndex(). With 4 rows laid out by columns, row 1 of column 1 is 1 * 4
    // + 1 = 5, and 5 gives back 5 % 4 = 1 and 5 / 4 = 1.
    return shape.useFewestColumns ? column * shape.rows + row : row * shape.columns + column;
}

std::optional<GridGeometry::Position> GridGeometry::rowColumnForIndex(const Shape &shape, int index)
{
    // The limit is the number of cells, not of clipboards, so a spare cell has a position too.
    if (index < 0 || index >= shape.numberOfCells())
        return std::nullopt;
    if (shape.useFewestColumns)
        return Position {index % shape.rows, index / shape.rows};
    return Position {index / shape.columns, index % shape.columns};
}

QSize GridGeometry::gridSize(const Shape &shape)
{
    const double width = (shape.cellSize.width() + cellGap) * shape.columns + cellGap;
    const double height = (shape.cellSize.height() + cellGap) * shape.rows + cellGap;
    return {static_cast<int>(std::floor(width)), static_cast<int>(std::floor(height))};
}

QRect GridGeometry::cellRect(const Shape &shape, int row, int column)
{
    // The positions are those of a bottom-up layout whose row 0 lies at the
    // top, flipped; with whole-point cells this is simply margin + stride.
    const QSize grid = gridSize(shape);
    const int width = static_cast<int>(std::floor(shape.cellSize.width()));
    const int height = static_cast<int>(std::floor(shape.cellSize.height()));
    // The stride is multiplied before rounding, so fractions of a fitted width do not add up to a
    // drift across columns. With cells 133 wide, column 1 starts at 135 + 2 = 137.
    const int x = static_cast<int>(std::floor((shape.cellSize.width() + cellGap) * column + cellGap));
    const int bottomUpY = static_cast<int>(std::floor(grid.height() - (shape.cellSize.height() + cellGap) * (row + 1)));
    return {x, grid.height() - bottomUpY - height, width, height};
}

QSize GridGeometry::panelSize(QSize grid, int titleBarHeight, int helpLineHeight)
{
    return {grid.width(), grid.height() + titleBarHeight + helpLineHeight};
}

std::optional<QRect> GridGeometry::restoredFrame(const QRect &saved, const QList<Screen> &screens)
{
    if (!saved.isValid())
        return std::nullopt;
    for (const Screen &screen : screens) {
        // Any overlap is enough, and the frame is returned unmoved even if part of it lies off the
        // screen.
        if (screen.available.intersects(saved))
            return saved;
    }
    return std::nullopt;
}

QRect GridGeometry::centred(QSize size, const QRect &area)
{
    QRect rect(QPoint(), size);
    rect.moveCenter(area.center());
    return rect;
}

std::optional<QPoint> GridGeometry::nearPointer(QSize size, QPoint pointer, const QList<Screen> &screens)
{
    for (auto it = screens.crbegin(); it != screens.crend(); ++it) {
        if (!it->frame.contains(pointer))
            continue;
        QRect rect(pointer, size);
        // Only the right and bottom edges are pulled in: the pointer's corner
        // stays put unless the panel would hang off the screen.
        const QRect &free = it->available;
        // QRect::right() is left + width - 1. A panel 400 wide at x 1800 ends at 2199; with the
        // free area ending at 1919 it moves 280 left, to 1520.
        if (rect.right() > free.right())
            rect.moveLeft(rect.left() - (rect.right() - free.right()));
        if (rect.bottom() > free.bottom())
            rect.moveTop(rect.top() - (rect.bottom() - free.bottom()));
        return rect.topLeft();
    }
    return std::nullopt;
}

// Keeps the current corner with the new size unless a rule below moves it. Placement near the
// pointer is decided first, so keepTopEdge matters only when that is off. If no screen holds the
// pointer, or the list of screens is empty, the corner stays.
QRect GridGeometry::panelFrame(const PlacementInput &in)
{
    QRect frame(in.current.topLeft(), in.size);
    if (in.displayGridNearCursor) {
        if (in.gridDisplayed)
            return frame; // the top edge stays where it was
        if (const std::optional<QPoint> corner = nearPointer(in.size, in.pointer, in.screens))
            frame.moveTopLeft(*corner);
        return frame;
    }
    if (in.keepTopEdge)
        return frame;

    QRect area;
    for (const Screen &screen : in.screens) {
        // The centre of the old frame decides the screen, so a panel straddling two screens
        // belongs to the one holding its middle.
        if (screen.frame.contains(in.current.center())) {
            area = screen.available;
            break;
        }
    }
    if (area.isNull() && !in.screens.isEmpty())
        area = in.screens.first().available;
    return area.isNull() ? frame : centred(in.size, area);
}

QString GridGeometry::frameKey(bool pasteMultipleOrDragMode)
{
    return pasteMultipleOrDragMode ? QString(PreferenceKeys::gridFramePasteMultiple)
                                   : QString(PreferenceKeys::gridFrame);
}

QString GridGeometry::stringFromRect(const QRect &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

std::optional<QRect> GridGeometry::rectFromString(const QString &text)
{
    // The origin may be negative, as on a screen left of or above the first; a minus sign in the
    // size makes the match fail. The anchors reject text before or after the braces.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*\{\s*\{\s*(-?\d+(?:\.\d+)?)\s*,\s*(-?\d+(?:\.\d+)?)\s*\}\s*,\s*\{\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?)\s*\}\s*\}\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Fractions are accepted and rounded to the nearest whole number, halves away from zero: 10.5
    // becomes 11.
    auto number = [&match](int group) { return static_cast<int>(std::lround(match.captured(group).toDouble())); };
    const QRect rect(number(1), number(2), number(3), number(4));
    // Tested after rounding, so a width of 0.4 becomes 0 and is refused as well.
    if (rect.isEmpty())
        return std::nullopt;
    return rect;
}

} // namespace quillbox
