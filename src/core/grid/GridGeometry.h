#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quillbox {

/// Everything computable about the grid panel's geometry: the cell size of
/// each grid-size setting, the grid's rows and columns for a number of
/// clipboards, where each cell sits and which clipboard a row and column
/// show, the grid's and the panel's size, and where the panel goes on screen.
///
/// Pure functions on Qt's value types. Coordinates are Qt's: y grows
/// downwards and a rectangle's origin is its top-left corner, so "row 0 at
/// the top" means the smallest y.
class GridGeometry
{
public:
    /// Cells made once for the run; clipboards beyond them are not shown.
    static constexpr int maxPasteItemCount = 99;
    /// Margin at the grid's edges and gap between cells.
    static constexpr int cellGap = 2;
    /// The grid sizes fitted to the screen instead of taken from the table.
    static constexpr int fitHistoryGridSize = 9;
    static constexpr int fitShownGridSize = 10;
    /// The help line's share of the height when fitting cells to the screen.
    static constexpr int fittedHelpHeight = 16;

    /// The cell size of a grid-size setting: 1 gives 74 x 32, 2 gives
    /// 100 x 48, 3 gives 133 x 60, 4 gives 160 x 80; every other value
    /// (0, the fitted sizes 9 and 10 before a refresh fits them) 133 x 60.
    [[nodiscard]] static QSizeF cellSizeForGridSize(int gridSize);

    struct ShapeInput
    {
        int clipboardCount = 0; ///< clipboards shown
        QSize screen; ///< visible frame of the screen the grid goes on
        int titleBarHeight = 0;
        int menuBarThickness = 0;
        int gridSize = 3;
        int saveCount = 99; ///< history size, for grid size 9
        QSizeF cellSize; ///< the current cell size (kept unless fitted)
        bool gridShowHelp = true;
        bool useFewestRows = false;
        bool useFewestColumns = false;
        bool pasteMultipleOrDragMode = false; ///< the two fewest layouts apply only then
    };

    struct Shape
    {
        int rows = 1;
        int columns = 2;
        int numberOfPasteItems = 1; ///< never less than 1
        QSizeF cellSize;
        bool useFewestColumns = false; ///< cells are laid out column by column
        [[nodiscard]] int numberOfCells() const { return rows * columns; }
        friend bool operator==(const Shape &, const Shape &) = default;
    };

    /// Rows, columns and (for grid sizes 9 and 10) the fitted cell size.
    /// A screen too small for one whole cell still counts one column or row.
    [[nodiscard]] static Shape shape(const ShapeInput &input);

    /// The pool index shown at a position: column by column when \a shape
    /// lays out by columns, else row by row.
    [[nodiscard]] static int indexForRow(const Shape &shape, int row, int column);
    struct Position
    {
        int row = 0;
        int column = 0;
        friend bool operator==(const Position &, const Position &) = default;
    };
    /// The position of pool index \a index, or std::nullopt outside the grid.
    [[nodiscard]] static std::optional<Position> rowColumnForIndex(const Shape &shape, int index);

    /// The grid control's size: a 2-point margin around and between cells.
    [[nodiscard]] static QSize gridSize(const Shape &shape);
    /// The frame of the cell at a position, inside the grid control.
    [[nodiscard]] static QRect cellRect(const Shape &shape, int row, int column);

    /// The panel's size around a grid: its title bar above, the help line
    /// (height 0 when hidden) below.
    [[nodiscard]] static QSize panelSize(QSize grid, int titleBarHeight, int helpLineHeight);

    /// One screen: its whole frame and the part free of panels and docks.
    struct Screen
    {
        QRect frame;
        QRect available;
    };

    /// Where a saved frame goes: itself when it meets the available area of
    /// any screen, else std::nullopt (the panel is centred instead, as a
    /// frame saved on a screen since removed would leave it out of reach).
    [[nodiscard]] static std::optional<QRect> restoredFrame(const QRect &saved, const QList<Screen> &screens);

    /// \a size centred in \a area.
    [[nodiscard]] static QRect centred(QSize size, const QRect &area);

    /// The panel's top-left corner at the pointer, on the last screen whose
    /// frame contains it, pushed left and up by what would pass the right and
    /// bottom of that screen's available area. std::nullopt when no screen
    /// contains the pointer.
    [[nodiscard]] static std::optional<QPoint> nearPointer(QSize size, QPoint pointer, const QList<Screen> &screens);

    struct PlacementInput
    {
        QSize size; ///< the new panel size
        QRect current; ///< the panel's current frame
        QPoint pointer;
        QList<Screen> screens;
        bool displayGridNearCursor = false;
        bool gridDisplayed = false;
        bool keepTopEdge = false; ///< paste-multiple, drag or allow-me-to-position
    };

    /// The panel's frame at the end of a refresh: near the pointer when
    /// first shown there, else keeping its top edge where the user may have
    /// put it, else centred on the screen it is on (the first when none).
    [[nodiscard]] static QRect panelFrame(const PlacementInput &input);

    /// The key of the saved frame for a mode: "gridFramePasteMultiple" in
    /// paste-multiple or drag mode, else "gridFrame".
    [[nodiscard]] static QString frameKey(bool pasteMultipleOrDragMode);

    /// The text form of a saved frame, "{{x, y}, {width, height}}".
    [[nodiscard]] static QString stringFromRect(const QRect &rect);
    /// Reads the text form back; std::nullopt for anything else or an empty size.
    [[nodiscard]] static std::optional<QRect> rectFromString(const QString &text);
};

} // namespace quillbox
