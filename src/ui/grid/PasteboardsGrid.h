#pragma once

#include "core/functions/FunctionShortcuts.h"
#include "core/records/ClipboardEntry.h"
#include "ui/grid/CellDisplayOptions.h"
#include "ui/grid/GridAppearance.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;
class QMimeData;
class QTimer;

namespace quillbox {

class GridTrashTarget;
class PasteItem;
class TooltipWindow;

/// The grid of clipboard cells that fills the grid panel.
///
/// The grid owns a pool of maxPasteItemCount cells made once and refilled by
/// each refresh (setCells, or PasteItem's setters through cellAtRow). It lays
/// them out with a 2-point margin and gap, turns mouse actions into signals the
/// application acts on, and runs drags: out to other applications with the
/// data the drag-data provider gives, between cells to rearrange, and onto the
/// trash target to delete.
///
/// A cell's index is the position of its clipboard in the list shown; every
/// signal reports clipboards by that index. Cells whose match type is
/// PasteItem::InertMatchType ignore clicks, menus and drags.
///
/// Usage by the panel: setCellSize, setRows, setCells, then place the grid (its
/// size is fixed by the layout: gridWidth() by gridHeight()).
class PasteboardsGrid : public QWidget
{
    Q_OBJECT

public:
    /// The data a cell carries when dragged into another application.
    using DragDataProvider = std::function<QMimeData *(int index)>;
    /// The picture a cell's hover preview shows: the stored preview, or with
    /// \a large the clipboard's full picture; a null image when there is none.
    using PreviewImageProvider = std::function<QImage(int index, bool large)>;

    static constexpr int maxPasteItemCount = 99;
    /// Space between cells and around them.
    static constexpr int cellGap = 2;

    explicit PasteboardsGrid(QWidget *parent = nullptr);
    ~PasteboardsGrid() override;

    // --- geometry -----------------------------------------------------------

    /// Stores the cell size and lays the cells out when the grid has a row.
    void setCellSize(QSizeF size);
    [[nodiscard]] QSizeF cellSize() const { return m_cellSize; }
    /// Stores the shape; \a items clipboards are shown (maxItemIndex = items - 1).
    /// Lays the cells out when the cell width is above 0.
    void setRows(int rows, int columns, int items, bool useFewestColumns);
    [[nodiscard]] int numberOfRows() const { return m_numberOfRows; }
    [[nodiscard]] int numberOfColumns() const { return m_numberOfColumns; }
    [[nodiscard]] int maxItemIndex() const { return m_maxItemIndex; }
    [[nodiscard]] bool useFewestColumns() const { return m_useFewestColumns; }
    /// Places the cells and fixes the grid's size; cells beyond maxItemIndex are hidden.
    void layoutCells();
    [[nodiscard]] int gridWidth() const { return m_gridWidth; }
    [[nodiscard]] int gridHeight() const { return m_gridHeight; }

    /// The pool index at a position: column by column when useFewestColumns, else row by row.
    [[nodiscard]] int indexForRow(int row, int column) const;
    /// The cell at a position, or nullptr past the pool.
    [[nodiscard]] PasteItem *cellAtRow(int row, int column) const;
    /// The pool cell \a index, or nullptr out of range.
    [[nodiscard]] PasteItem *cellAt(int index) const;
    [[nodiscard]] const QList<PasteItem *> &pasteItems() const { return m_pasteItems; }
    /// The index of the visible cell under \a point (grid coordinates), or -1
    /// in a gap, a margin, or over a hidden cell.
    [[nodiscard]] int indexAt(QPoint point) const;

    // --- content ------------------------------------------------------------

    /// Hands cell i the record records[i] for every shown cell (up to
    /// maxItemIndex), as a refresh does, and resets insertion bars. Call after
    /// setRows. The style, digits and search marks come from \a options.
    void setCells(const QList<ClipboardEntry> &records, const CellDisplayOptions &options);

    /// Colours and the switches every cell draws with.
    [[nodiscard]] const GridAppearance &appearance() const { return m_appearance; }
    void setAppearance(const GridAppearance &appearance);
    void setShowGridAdornments(bool show);

    // --- modes --------------------------------------------------------------

    /// In drag mode a press-and-move drags a cell instead of a click pasting it.
    void setDragMode(bool on);
    [[nodiscard]] bool dragMode() const { return m_dragMode; }
    /// In select mode a click toggles the cell's selection (selectRequested).
    void setSelectMode(bool on);
    [[nodiscard]] bool selectMode() const { return m_appearance.gSelectMode; }
    /// Cell indexes are indexes into the set: rearranging and deleting by drag are allowed.
    void setDragToRearrangeAndDeleteOK(bool ok) { m_dragToRearrangeAndDeleteOK = ok; }
    [[nodiscard]] bool dragToRearrangeAndDeleteOK() const { return m_dragToRearrangeAndDeleteOK; }
    /// Locked clipboards are kept together: a locked cell cannot be dropped among unlocked ones and back.
    void setKeepLockedGrouped(bool on) { m_keepLockedGrouped = on; }
    [[nodiscard]] bool keepLockedGrouped() const { return m_keepLockedGrouped; }
    /// The modifier table; its "Menu" combination makes a click open the cell's menu.
    void setFunctionShortcuts(const FunctionShortcuts &shortcuts) { m_shortcuts = shortcuts; }

    /// Read by the function menus.
    [[nodiscard]] qint64 lockedCount() const { return m_lockedCount; }
    void setLockedCount(qint64 count) { m_lockedCount = count; }
    [[nodiscard]] qint64 maxSize() const { return m_maxSize; }
    void setMaxSize(qint64 size) { m_maxSize = size; }

    // --- hover preview ------------------------------------------------------

    /// How long the mouse rests on a cell before its preview shows.
    static constexpr int hoverDelayMs = 2000;
    void setHoverDelay(int ms);
    void setPreviewImageProvider(PreviewImageProvider provider) { m_previewImageProvider = std::move(provider); }
    /// A picture is previewed at full size, centred on the screen.
    void setDisplayLargeHoverImages(bool on) { m_displayLargeHoverImages = on; }
    [[nodiscard]] TooltipWindow *toolTipWindow() const { return m_toolTipWindow; }
    /// Shows the preview of the cell under the mouse (the hover timer's end).
    void displayToolTip();
    /// Forgets a pending preview and hides the one shown.
    void removeToolTip();

    // --- drag and drop ------------------------------------------------------

    /// What a drag into another application carries. The grid owns the
    /// returned data; nullptr (or no provider) offers the cell's plain text.
    void setDragDataProvider(DragDataProvider provider) { m_dragDataProvider = std::move(provider); }
    /// The drop target that deletes: shown over the grid's bottom-right corner
    /// while a drag that may delete runs. The panel may reparent and place it;
    /// the grid only shows and hides it.
    [[nodiscard]] GridTrashTarget *trashTarget() const { return m_trashTarget; }
    /// The cell showing the insertion bar during a drag, or nullptr.
    [[nodiscard]] PasteItem *insertionPointCell() const { return m_insertionPointCell; }
    /// The cell under the mouse, or nullptr.
    [[nodiscard]] PasteItem *currentCell() const { return m_currentCell; }

    // --- keyboard -----------------------------------------------------------
    /// The cell the arrow keys have reached, -1 before the first arrow key.
    /// Arrows move it across the cells shown, Home and End go to the first
    /// and last, Page Up and Page Down to the top and bottom of its column;
    /// Return pastes it as a click with the same modifiers would, and the
    /// Menu key opens its menu.
    [[nodiscard]] int keyboardIndex() const { return m_keyboardIndex; }
    void setKeyboardIndex(int index);

Q_SIGNALS:
    /// A click on cell \a index with \a modifierFlags (device-independent
    /// ModifierFlags): paste it with the function those modifiers choose.
    void cellActivated(int index, quint64 modifierFlags);
    /// A click in select mode: toggle the cell's selection.
    void selectRequested(int index);
    /// A right click, or a click with the "Menu" modifiers: open the function menu.
    void cellMenuRequested(int index, QPoint globalPos);
    /// Dropped between cells: move the clipboard at \a from so that it is
    /// inserted before position \a to (to may equal the count, for the end).
    void moveRequested(int from, int to);
    /// Dropped on the trash target. The receiver keeps locked clipboards.
    void deleteRequested(const QList<int> &indexes);
    /// A drag ended outside the grid with \a action (not IgnoreAction): the
    /// application deletes the clipboard when delete mode is on.
    void dragEndedOutside(int index, Qt::DropAction action);

protected:
    /// Runs the drag; the default executes \a drag. Tests replace it to deliver
    /// the drag and drop events a user would cause.
    virtual Qt::DropAction execDrag(QDrag *drag);

    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setCurrentCell(PasteItem *cell);
    /// The index a navigation key leads to from the keyboard cell; -1 for none.
    [[nodiscard]] int keyboardTarget(int key) const;
    void activateKeyboardCell(Qt::KeyboardModifiers modifiers);
    void startDrag(PasteItem *cell);
    void draggingMovedToPoint(QPoint point);
    void clearInsertionPoint();
    [[nodiscard]] bool isOwnDrag(const QMimeData *data) const;
    void updateAllCells();
    /// The cell showing the clipboard of \a identity, or -1.
    [[nodiscard]] int shownIndexOf(quint64 identity) const;

    GridAppearance m_appearance;
    FunctionShortcuts m_shortcuts;
    DragDataProvider m_dragDataProvider;
    PreviewImageProvider m_previewImageProvider;
    QTimer *m_hoverTimer = nullptr;
    TooltipWindow *m_toolTipWindow = nullptr;
    bool m_displayLargeHoverImages = false;
    QList<PasteItem *> m_pasteItems;
    GridTrashTarget *m_trashTarget = nullptr;

    int m_numberOfRows = 0;
    int m_numberOfColumns = 0;
    int m_maxItemIndex = -1;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
    QSizeF m_cellSize;
    qint64 m_lockedCount = 0;
    qint64 m_maxSize = 0;
    double m_gridDraggableXmin = 0;
    double m_gridDraggableXmax = 0;
    double m_gridDraggableYmin = 0;
    double m_gridDraggableYmax = 0;
    bool m_dragging = false;
    bool m_keepLockedGrouped = false;
    bool m_draggingLockedCell = false;
    bool m_droppedOnTrash = false;
    int m_insertionPointBorder = 0;
    QPointer<PasteItem> m_insertionPointCell;
    /// The cell showing the dragged clipboard; a refresh during the drag
    /// points it at the clipboard's new cell, or clears it when it is gone.
    QPointer<PasteItem> m_dragCell;
    quint64 m_dragIdentity = 0;
    /// Where the drag was dropped between cells: next to this clipboard, after it or before it.
    std::optional<quint64> m_dropBeside;
    bool m_dropAfter = false;
    QPointer<PasteItem> m_currentCell;
    int m_keyboardIndex = -1;
    PasteItem *m_pressedCell = nullptr;
    QPoint m_pressPosition;
    bool m_useFewestColumns = false;
    bool m_dragToRearrangeAndDeleteOK = true;
    bool m_dragMode = false;
};

} // namespace quillbox
