/*
 * Lays a fixed pool of clipboard cells out as a grid and turns mouse, keyboard and drag input into
 * signals that carry cell indexes. setCellSize and setRows supply the geometry; setCells then
 * refills the cells in place, so a cell may show another clipboard after a refresh. Presses and
 * moves find their cell through indexAt, which drives the hover highlight, the preview timer and
 * the start of a drag. startDrag blocks until the drag ends; meanwhile the drop handlers leave
 * notes in members, and startDrag reads them afterwards to choose one signal. During that time
 * clipboards are tracked by identity, because indexes can shift.
 */
#include "ui/grid/PasteboardsGrid.h"

#include "ui/base/EventModifiers.h"
#include "ui/grid/GridTrashTarget.h"
#include "ui/grid/GridUiLog.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/ToolTipText.h"
#include "ui/grid/TooltipWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quillbox {

PasteboardsGrid::PasteboardsGrid(QWidget *parent)
    : QWidget(parent)
    , m_appearance(GridAppearance::standard())
{
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    m_pasteItems.reserve(maxPasteItemCount);
    for (int i = 0; i < maxPasteItemCount; ++i) {
        // Each cell gets the address of the grid's own m_appearance, so a change of colours or
        // switches is written into that member and followed by a repaint, with no need to hand it
        // to the cells again.
        auto *cell = new PasteItem(&m_appearance, this);
        cell->setIndex(i);
        cell->hide();
        m_pasteItems.append(cell);
    }
    m_trashTarget = new GridTrashTarget(this);
    m_trashTarget->hide();
    // The slot just sets a flag. It runs while startDrag is still inside execDrag, and startDrag
    // emits deleteRequested once that call has returned.
    connect(m_trashTarget, &GridTrashTarget::cellDropped, this, [this] { m_droppedOnTrash = true; });
    m_hoverTimer = new QTimer(this);
    m_hoverTimer->setSingleShot(true);
    m_hoverTimer->setInterval(hoverDelayMs);
    connect(m_hoverTimer, &QTimer::timeout, this, &PasteboardsGrid::displayToolTip);
    m_toolTipWindow = new TooltipWindow(this);
}

PasteboardsGrid::~PasteboardsGrid() = default;

// May be called before or after setRows: whichever comes second finds the other's values in place
// and runs the layout.
void PasteboardsGrid::setCellSize(QSizeF size)
{
    m_cellSize = size;
    if (m_numberOfRows > 0)
        layoutCells();
}

void PasteboardsGrid::setRows(int rows, int columns, int items, bool useFewestColumns)
{
    m_numberOfRows = rows;
    m_numberOfColumns = columns;
    m_useFewestColumns = useFewestColumns;
    // Zero items give -1, which no index is below or equal to, so the layout then hides the whole
    // pool.
    m_maxItemIndex = items - 1;
    if (m_cellSize.width() > 0)
        layoutCells();
}

void PasteboardsGrid::layoutCells()
{
    const double stepX = m_cellSize.width() + cellGap;
    const double stepY = m_cellSize.height() + cellGap;
    // One gap before each column and one after the last: cells 100 wide in 3 columns give a step
    // of 102 and a width of 102 * 3 + 2 = 308.
    m_gridWidth = static_cast<int>(std::floor(stepX * m_numberOfColumns + cellGap));
    m_gridHeight = static_cast<int>(std::floor(stepY * m_numberOfRows + cellGap));
    setFixedSize(m_gridWidth, m_gridHeight);
    m_gridDraggableXmin = 1;
    m_gridDraggableXmax = m_gridWidth - 1;
    m_gridDraggableYmin = 1;
    m_gridDraggableYmax = m_gridHeight - 1;

    QList<bool> placed(maxPasteItemCount, false);
    const QSize size(static_cast<int>(m_cellSize.width()), static_cast<int>(m_cellSize.height()));
    for (int row = 0; row < m_numberOfRows; ++row) {
        for (int column = 0; column < m_numberOfColumns; ++column) {
            const int index = indexForRow(row, column);
            // Places past the last item or past the pool stay empty; without the second test the
            // at() below would run off the list.
            if (index > m_maxItemIndex || index >= maxPasteItemCount)
                continue;
            PasteItem *cell = m_pasteItems.at(index);
            const int x = static_cast<int>(std::floor(stepX * column + cellGap));
            // Rows count from the top; cell frames sit flush with the bottom margin of their row.
            const int bottomUp = static_cast<int>(std::floor(m_gridHeight - stepY * (row + 1)));
            // Turns the bottom-up offset back into a top-down y. With cells 50 high in 2 rows the
            // step is 52 and the grid 106 high: row 0 has bottomUp 54 and y 2, row 1 has bottomUp
            // 2 and y 54.
            cell->setGeometry(x, m_gridHeight - bottomUp - size.height(), size.width(), size.height());
            cell->setIndex(index);
            cell->show();
            placed[index] = true;
        }
    }
    for (int i = 0; i < maxPasteItemCount; ++i) {
        if (!placed.at(i))
            m_pasteItems.at(i)->hide();
    }
    // A hidden cell must not stay current, or its highlight would remain swapped and
    // displayToolTip could still preview it.
    if (const PasteItem *current = m_currentCell; current && current->isHidden())
        setCurrentCell(nullptr);
    // Fewer cells now: the keyboard's place stays on the last one shown.
    if (m_keyboardIndex > m_maxItemIndex)
        setKeyboardIndex(m_maxItemIndex);
}

int PasteboardsGrid::indexForRow(int row, int column) const
{
    // With 3 rows and 4 columns, row 1, column 2 is index 2 * 3 + 1 = 7 column by column and 1 * 4
    // + 2 = 6 row by row. keyboardTarget holds the inverse, so the two must change together.
    return m_useFewestColumns ? column * m_numberOfRows + row : row * m_numberOfColumns + column;
}

PasteItem *PasteboardsGrid::cellAtRow(int row, int column) const
{
    return cellAt(indexForRow(row, column));
}

PasteItem *PasteboardsGrid::cellAt(int index) const
{
    return index >= 0 && index < maxPasteItemCount ? m_pasteItems.at(index) : nullptr;
}

int PasteboardsGrid::indexAt(QPoint point) const
{
    for (PasteItem *cell : m_pasteItems) {
        // isHidden rather than !isVisible: a cell that was shown inside a grid not yet on screen
        // still counts as present.
        if (!cell->isHidden() && cell->geometry().contains(point))
            return static_cast<int>(cell->index());
    }
    return -1;
}

void PasteboardsGrid::setCells(const QList<ClipboardEntry> &records, const CellDisplayOptions &options)
{
    // Records beyond the shape given to setRows are ignored, which is why setRows has to come
    // first.
    const int shown = std::min<int>(static_cast<int>(records.size()), m_maxItemIndex + 1);
    for (int i = 0; i < shown && i < maxPasteItemCount; ++i) {
        PasteItem *cell = m_pasteItems.at(i);
        cell->setClipboard(records.at(i), i, options);
        if (cell == m_currentCell) {
            // Keep the hover frame; the new highlight comes back when the mouse leaves.
            cell->setSavedHighlightColor(cell->cellHighlightColor());
            cell->setCellHighlightColor(m_appearance.contrastColor());
        }
    }
    // Until the next drag move chooses a target again, dropEvent finds no insertion cell and
    // refuses the drop.
    m_insertionPointCell = nullptr;
    // A drag follows its clipboard, not the cell it started from.
    if (m_dragCell) {
        // When the clipboard is no longer shown, the lookup gives -1 and cellAt turns it into
        // nullptr; startDrag reads that as a drag with nothing left to act on.
        m_dragCell = cellAt(shownIndexOf(m_dragIdentity));
        if (const PasteItem *cell = m_dragCell)
            m_draggingLockedCell = cell->lockDisplayed();
    }
}

// Searches just the cells in use, since hidden pool cells may still hold clipboards from an
// earlier, larger list. The lowest index wins if an identity occurs twice.
int PasteboardsGrid::shownIndexOf(quint64 identity) const
{
    for (int i = 0; i <= m_maxItemIndex && i < maxPasteItemCount; ++i) {
        if (m_pasteItems.at(i)->cellClipboard().identity() == identity)
            return i;
    }
    return -1;
}

void PasteboardsGrid::setAppearance(const GridAppearance &appearance)
{
    // Assigned in place because the cells hold a pointer to this member.
    m_appearance = appearance;
    updateAllCells();
}

void PasteboardsGrid::setShowGridAdornments(bool show)
{
    m_appearance.gShowGridAdornments = show;
    updateAllCells();
}

void PasteboardsGrid::setDragMode(bool on)
{
    m_dragMode = on;
}

void PasteboardsGrid::setSelectMode(bool on)
{
    m_appearance.gSelectMode = on;
    updateAllCells();
}

void PasteboardsGrid::updateAllCells()
{
    for (PasteItem *cell : m_pasteItems)
        cell->update();
}

// --- mouse ----------------------------------------------------------------------

void PasteboardsGrid::setCurrentCell(PasteItem *cell)
{
    if (cell == m_currentCell)
        return;
    if (PasteItem *previous = m_currentCell) {
        previous->setCellHighlightColor(previous->savedHighlightColor());
    }
    m_currentCell = cell;
    if (cell) {
        // Must precede the next line; otherwise the contrast colour itself would be saved and the
        // cell would stay highlighted after the mouse leaves.
        cell->setSavedHighlightColor(cell->cellHighlightColor());
        cell->setCellHighlightColor(m_appearance.contrastColor());
    }
}

void PasteboardsGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // While the left button is held on a pressed cell, hover handling is suspended: neither the
    // highlight nor the preview timer changes.
    if ((event->buttons() & Qt::LeftButton) && m_pressedCell) {
        // Manhattan length adds both axes, so with a start distance of 10 a move by 6 across and 4
        // down is enough.
        const bool farEnough = (pos - m_pressPosition).manhattanLength() >= QApplication::startDragDistance();
        if (m_dragMode && !m_dragging && farEnough && m_pressedCell->matchType() != PasteItem::InertMatchType)
            startDrag(m_pressedCell);
        return;
    }
    PasteItem *cell = cellAt(indexAt(pos));
    setCurrentCell(cell);
    // The preview does not follow the mouse: it goes, and comes back after
    // the next rest.
    removeToolTip();
    // removeToolTip has just stopped the timer, so each move begins the full delay again and the
    // preview appears only after the mouse rests.
    if (cell && cell->matchType() != PasteItem::InertMatchType)
        m_hoverTimer->start();
}

void PasteboardsGrid::mousePressEvent(QMouseEvent *event)
{
    removeToolTip();
    const QPoint pos = event->position().toPoint();
    PasteItem *cell = cellAt(indexAt(pos));
    setCurrentCell(cell);
    // Cleared before the early returns, so that a press on a gap, an inert cell or for a menu
    // cannot leave an older cell ready to be dragged.
    m_pressedCell = nullptr;
    if (!cell || cell->matchType() == PasteItem::InertMatchType)
        return;
    const int index = static_cast<int>(cell->index());
    const quint64 flags = modifierFlagsFromQt(event->modifiers());
    const bool menu =
        event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && m_shortcuts.opensMenu(flags));
    if (menu) {
        Q_EMIT cellMenuRequested(index, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Remembered outside drag mode too, where it still keeps mouseMoveEvent from treating a held
    // button as hovering.
    m_pressedCell = cell;
    m_pressPosition = pos;
    // In drag mode a press alone emits nothing; mouseMoveEvent decides whether it becomes a drag.
    // Otherwise the click acts here, on the press and not on the release.
    if (m_dragMode)
        return;
    if (m_appearance.gSelectMode)
        Q_EMIT selectRequested(index);
    else
        Q_EMIT cellActivated(index, flags);
}

// --- keyboard -----------------------------------------------------------------------

void PasteboardsGrid::setKeyboardIndex(int index)
{
    const PasteItem *target = cellAt(index);
    if (!target || index > m_maxItemIndex || target->isHidden())
        index = -1;
    // The old mark goes before the new one is set; in the other order, passing the current index
    // again would erase its mark.
    if (PasteItem *old = cellAt(m_keyboardIndex))
        old->setKeyboardCurrent(false);
    m_keyboardIndex = index;
    if (PasteItem *cell = cellAt(index))
        cell->setKeyboardCurrent(true);
}

int PasteboardsGrid::keyboardTarget(int key) const
{
    const auto shown = [this](int index) {
        const PasteItem *cell = cellAt(index);
        return cell && index <= m_maxItemIndex && !cell->isHidden();
    };
    // Ends as the last index of the unbroken run of shown cells starting at 0, or -1 when the
    // first is not shown.
    int last = -1;
    for (int i = 0; i <= m_maxItemIndex && shown(i); ++i)
        last = i;
    if (last < 0)
        return -1;
    if (key == Qt::Key_Home)
        return 0;
    if (key == Qt::Key_End)
        return last;
    // The first arrow key shows where the keyboard is: on the first cell.
    if (m_keyboardIndex < 0 || m_keyboardIndex > last)
        return 0;
    // At least 1, so the divisions and remainders below are defined even before setRows has given
    // a shape.
    const int rows = std::max(m_numberOfRows, 1);
    const int columns = std::max(m_numberOfColumns, 1);
    // Undoes indexForRow: with 3 rows filled column by column, index 7 is row 7 % 3 = 1 and column
    // 7 / 3 = 2.
    const int row = m_useFewestColumns ? m_keyboardIndex % rows : m_keyboardIndex / columns;
    const int column = m_useFewestColumns ? m_keyboardIndex / rows : m_keyboardIndex % columns;
    // Checks row and column separately, so stepping right from the last column gives -1 instead of
    // wrapping to a cell of the next row.
    const auto at = [&](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < columns ? indexForRow(r, c) : -1; };
    int target = -1;
    switch (key) {
    case Qt::Key_Left:
        target = at(row, column - 1);
        break;
    case Qt::Key_Right:
        target = at(row, column + 1);
        break;
    case Qt::Key_Up:
        target = at(row - 1, column);
        break;
    case Qt::Key_Down:
        target = at(row + 1, column);
        break;
    case Qt::Key_PageUp:
        target = at(0, column);
        break;
    case Qt::Key_PageDown:
        // The lowest cell of the column; the last row may stop short of it.
        for (int r = rows - 1; r >= 0 && (target < 0 || target > last); --r)
            target = at(r, column);
        break;
    default:
        return -1;
    }
    // A step off the edge or onto an empty place returns the present index, so the key is still
    // used up and the mark stays put.
    return target >= 0 && target <= last ? target : m_keyboardIndex;
}

void PasteboardsGrid::activateKeyboardCell(Qt::KeyboardModifiers modifiers)
{
    PasteItem *cell = cellAt(m_keyboardIndex);
    if (!cell || cell->isHidden() || cell->matchType() == PasteItem::InertMatchType)
        return;
    const int index = m_keyboardIndex;
    // As a click on the cell with the same modifiers.
    const quint64 flags = modifierFlagsFromQt(modifiers);
    if (m_shortcuts.opensMenu(flags)) {
        Q_EMIT cellMenuRequested(index, cell->mapToGlobal(cell->rect().center()));
        return;
    }
    if (m_appearance.gSelectMode)
        Q_EMIT selectRequested(index);
    else
        Q_EMIT cellActivated(index, flags);
}

void PasteboardsGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Qt flags keypad keys with their own modifier; dropping it lets the keypad's arrows and Enter
    // work like the main ones.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a keyboard cell the key falls through to QWidget, which ignores it and so lets
        // the parent have it.
        if (m_keyboardIndex >= 0) {
            activateKeyboardCell(held);
            return;
        }
        break;
    case Qt::Key_Menu:
        if (PasteItem *cell = cellAt(m_keyboardIndex); cell && cell->matchType() != PasteItem::InertMatchType) {
            Q_EMIT cellMenuRequested(m_keyboardIndex, cell->mapToGlobal(cell->rect().center()));
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // With Ctrl, Page Up and Page Down switch sets (the panel's keys).
        if (held == Qt::NoModifier) {
            if (const int target = keyboardTarget(key); target >= 0) {
                removeToolTip();
                setKeyboardIndex(target);
            }
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void PasteboardsGrid::mouseReleaseEvent(QMouseEvent *)
{
    // A later move with the button down cannot start a drag until another press has chosen a cell.
    m_pressedCell = nullptr;
}

void PasteboardsGrid::leaveEvent(QEvent *)
{
    removeToolTip();
    setCurrentCell(nullptr);
}

void PasteboardsGrid::hideEvent(QHideEvent *)
{
    removeToolTip();
}

// --- hover preview --------------------------------------------------------------

void PasteboardsGrid::setHoverDelay(int ms)
{
    m_hoverTimer->setInterval(ms);
}

void PasteboardsGrid::removeToolTip()
{
    m_hoverTimer->stop();
    m_toolTipWindow->hide();
}

void PasteboardsGrid::displayToolTip()
{
    // Also needed when this is called directly: a pending timeout would otherwise show the preview
    // a second time.
    m_hoverTimer->stop();
    PasteItem *cell = m_currentCell;
    if (!cell || !isVisible())
        return;
    const QPoint mouse = QCursor::pos();
    const QScreen *screen = window()->screen();
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    if (visible.isEmpty())
        return;
    const ClipboardEntry &record = cell->cellClipboard();
    const qint64 matchType = cell->matchType();
    // Text takes precedence: a record with a text representation is previewed as text even when
    // its match type allows a picture.
    const bool imagePreview = (matchType == 0 || matchType == -1) && !record.textRepresentation();
    const bool large = imagePreview && m_displayLargeHoverImages;
    const int maxWidth = ToolTipText::maxWidth(mouse, visible, large);

    QSize size;
    if (imagePreview) {
        // Sources are tried in order: the provider, the cell's own tooltip picture, then the
        // picture in the cell.
        QImage image =
            m_previewImageProvider ? m_previewImageProvider(static_cast<int>(cell->index()), large) : QImage();
        if (image.isNull())
            image = cell->cellToolTipImage();
        if (image.isNull())
            image = cell->cellImage();
        const QSizeF fitted = PasteItem::scaleImageToMaxHeightAndWidth(image.size(), visible.height(), maxWidth);
        if (!image.isNull() && fitted.toSize() != image.size())
            image = image.scaled(fitted.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        size = m_toolTipWindow->setImage(image);
    } else {
        const QString note = cell->cellRecognitionCaveat();
        const QString text = record.textRepresentation().value_or(cell->stringValue());
        // The callback cuts the text to the given budget, puts it into the window and returns the
        // size measured there, so fit works with the real layout and the note is counted in.
        const ToolTipText::Fitted fitted = ToolTipText::fit(visible.height(), [&](qsizetype budget) {
            return m_toolTipWindow->setText(ToolTipText::cutText(text, note, budget), note, maxWidth);
        });
        size = fitted.size;
    }
    m_toolTipWindow->setGeometry(ToolTipText::place(mouse, size, visible, large));
    m_toolTipWindow->show();
    m_toolTipWindow->raise();
}

// --- drag and drop --------------------------------------------------------------

Qt::DropAction PasteboardsGrid::execDrag(QDrag *drag)
{
    // Inside the application a drop moves; other applications are offered a copy.
    return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

// Runs a whole drag, from the pressed cell to the resulting signal. execDrag blocks while drag
// events and refreshes still reach the grid, so the state they use is set up before it, read after
// it and cleared at the end.
void PasteboardsGrid::startDrag(PasteItem *cell)
{
    removeToolTip();
    m_dragging = true;
    const int index = static_cast<int>(cell->index());
    // Done before the cell is grabbed, so that the drag picture shows its normal highlight and not
    // the hover one.
    setCurrentCell(nullptr);
    const QPixmap picture = cell->grab();
    m_dragCell = cell;
    m_dragIdentity = cell->cellClipboard().identity();
    clearInsertionPoint();
    m_draggingLockedCell = cell->lockDisplayed();
    m_droppedOnTrash = false;
    m_dropBeside.reset();

    QMimeData *mime = m_dragDataProvider ? m_dragDataProvider(index) : nullptr;
    if (!mime) {
        mime = new QMimeData;
        mime->setText(cell->cellClipboard().displayText());
    }
    // Added to provider data as well: isOwnDrag looks for this format, and without it the grid
    // would refuse its own drag.
    mime->setData(GridTrashTarget::cellMimeType(), QByteArray::number(index));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(picture);
    // Keeps the picture under the mouse where it was grabbed: a press at (150, 40) on a cell at
    // (104, 2) gives (46, 38).
    drag->setHotSpot(m_pressPosition - cell->pos());

    if (m_dragToRearrangeAndDeleteOK) {
        m_trashTarget->setRefusesDrag(m_draggingLockedCell);
        // Placed here only while the grid is still its parent; a panel that has taken the target
        // over decides its position.
        if (m_trashTarget->parentWidget() == this) {
            // Both sides are limited by the grid's height, which leaves 2 points above and below:
            // a grid 106 high allows at most 102 by 102.
            const QSize size = m_trashTarget->sizeHint().boundedTo(QSize(m_gridHeight - 4, m_gridHeight - 4));
            m_trashTarget->setGeometry(
                m_gridWidth - size.width() - 2, m_gridHeight - size.height() - 2, size.width(), size.height());
        }
        m_trashTarget->show();
        m_trashTarget->raise();
    }

    const Qt::DropAction action = execDrag(drag);
    drag->deleteLater();
    m_trashTarget->hide();

    // A refresh during the drag (a capture, a save, a reload) may have put
    // the dragged clipboard into another cell, or taken it away: the drop
    // acts on the cell that shows it now.
    const PasteItem *dragged = m_dragCell;
    const int now = dragged ? static_cast<int>(dragged->index()) : -1;
    clearInsertionPoint();
    if (now < 0) {
        qCInfo(lcUiGrid) << "the dragged clipboard left the grid during the drag; the drop does nothing";
    } else if (m_dropBeside) {
        // Looked up again by identity, because a refresh between the drop and this point may have
        // moved the neighbour as well.
        const int beside = shownIndexOf(*m_dropBeside);
        if (beside < 0) {
            qCInfo(lcUiGrid) << "the clipboard dropped next to left the grid; nothing moves";
        } else {
            // Counted with the dragged clipboard still in its old place: dropping after the last
            // of 5 cells gives 5, one past the end.
            const int destination = beside + (m_dropAfter ? 1 : 0);
            qCDebug(lcUiGrid) << "rearranging clipboard" << now << "to" << destination;
            Q_EMIT moveRequested(now, destination);
        }
    } else if (m_droppedOnTrash) {
        Q_EMIT deleteRequested({now});
    } else if (action != Qt::IgnoreAction) {
        // Has to be the last case: a drop between cells also ends with an action other than
        // IgnoreAction, and testing that first would report it as a drop outside.
        Q_EMIT dragEndedOutside(now, action);
    }
    m_droppedOnTrash = false;
    m_dragCell = nullptr;
    // The button release that ends a drag is consumed by the drag and does not arrive as a normal
    // release, so the press is forgotten here.
    m_pressedCell = nullptr;
    m_dragging = false;
}

bool PasteboardsGrid::isOwnDrag(const QMimeData *mime) const
{
    // m_dragCell is set only while a drag from this grid runs and its clipboard is still shown, so
    // a drag whose clipboard has gone is refused too.
    return m_dragCell && mime && mime->hasFormat(GridTrashTarget::cellMimeType());
}

// Chooses the cell and side for the insertion bar. The old bar is removed first, so every early
// return means that nothing can be dropped at this point.
void PasteboardsGrid::draggingMovedToPoint(QPoint point)
{
    clearInsertionPoint();
    const PasteItem *dragCell = m_dragCell;
    if (!m_dragToRearrangeAndDeleteOK || !dragCell)
        return;
    const double x = point.x();
    const double y = point.y();
    if (x < m_gridDraggableXmin || x > m_gridDraggableXmax || y < m_gridDraggableYmin || y > m_gridDraggableYmax)
        return;
    const int row = static_cast<int>(std::floor((y - m_gridDraggableYmin) / (m_cellSize.height() + cellGap)));
    // Unlike indexAt, this also gives gaps to a cell, so the bar does not flicker between cells.
    // With cells 100 wide, x 103 lies in a gap and (103 - 1) / 102 gives column 1.
    const int column = static_cast<int>(std::floor((x - m_gridDraggableXmin) / (m_cellSize.width() + cellGap)));
    // An empty place after the last clipboard stands for the last one: with 5 items, place 5
    // becomes index 4.
    const int index = std::min(indexForRow(row, column), m_maxItemIndex);
    PasteItem *target = cellAt(index);
    if (!target || target == dragCell || target->matchType() == PasteItem::InertMatchType)
        return;
    if (m_keepLockedGrouped && target->lockDisplayed() != m_draggingLockedCell)
        return;
    const int mid = static_cast<int>(target->x() + target->width() / 2.0);
    const bool after = x > mid;
    // Two places would leave the order as it is: for cell 3 these are after cell 2 and before cell
    // 4. No bar is shown there.
    const qint64 noMoveIndex = after ? dragCell->index() - 1 : dragCell->index() + 1;
    if (target->index() == noMoveIndex)
        return;
    m_insertionPointBorder = after ? PasteItem::InsertAfter : PasteItem::InsertBefore;
    target->setCellBorderType(m_insertionPointBorder);
    m_insertionPointCell = target;
}

void PasteboardsGrid::clearInsertionPoint()
{
    if (PasteItem *cell = m_insertionPointCell)
        cell->setCellBorderType(PasteItem::NoBorder);
    m_insertionPointCell = nullptr;
}

void PasteboardsGrid::dragEnterEvent(QDragEnterEvent *event)
{
    // Only a drag this grid started is taken; the cell MIME type alone could come from another instance.
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    // Accepted even where no bar can be shown, since Qt sends move events only after an accepted
    // enter; dragMoveEvent then decides for each point.
    event->accept();
    draggingMovedToPoint(event->position().toPoint());
}

void PasteboardsGrid::dragMoveEvent(QDragMoveEvent *event)
{
    draggingMovedToPoint(event->position().toPoint());
    // Only a place that shows the insertion bar takes the drop.
    if (m_insertionPointCell) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PasteboardsGrid::dragLeaveEvent(QDragLeaveEvent *)
{
    clearInsertionPoint();
}

// Only records where the drop happened. startDrag emits moveRequested after the drag has returned,
// so the list is not rearranged inside the drag's own event handling.
void PasteboardsGrid::dropEvent(QDropEvent *event)
{
    const PasteItem *insertion = m_insertionPointCell;
    if (!insertion || !isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The place is kept by the clipboard dropped next to, not by its cell: a
    // refresh may come before the drag returns.
    m_dropBeside = insertion->cellClipboard().identity();
    m_dropAfter = m_insertionPointBorder == PasteItem::InsertAfter;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

} // namespace quillbox
