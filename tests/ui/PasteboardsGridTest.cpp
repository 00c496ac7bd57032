/*
 * Sends synthetic Qt events to a real grid widget and checks its geometry, signals, highlights and
 * pixels. QApplication::sendEvent returns only once the event has been handled, so signals are
 * checked straight afterwards without an event loop. A drag runs nested inside the mouse move that
 * starts it: the grid calls execDrag(), the test's script plays out the drop, and the action it
 * returns tells the grid how the drag ended. Table-driven tests reuse one grid for all their
 * cases, so modes, locks and spies must be put back or set anew for each case.
 */
#include "ui/grid/PasteboardsGrid.h"

#include "GridFixtures.h"
#include "platform/KeyCodes.h"
#include "ui/grid/GridTrashTarget.h"
#include "ui/grid/PasteItem.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quillbox {
namespace {

using test::str;

// Runs drags without a window system drag: the test says where the drop
// lands, and the grid receives the events a user's drag would cause there.
class ScriptedDragGrid : public PasteboardsGrid
{
public:
    // Runs while the grid is still inside its drag, so it can look at the state during a drag and
    // hand the live mime data to dropOn(). Its result is what the grid takes as the outcome; with
    // no script set, the drag counts as cancelled.
    std::function<Qt::DropAction(QDrag *)> script;

protected:
    Qt::DropAction execDrag(QDrag *drag) override { return script ? script(drag) : Qt::IgnoreAction; }
};

// Delivers enter, move and drop to \a target at \a pos; the drop's result.
Qt::DropAction dropOn(QWidget *target, QPoint pos, QMimeData *mime)
{
    // Both actions are offered, so the action returned at the end is the target's own choice.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that refuses the enter gets neither move nor drop, and the caller sees the same
    // IgnoreAction as for a cancelled drag.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // Letting go where the last move was refused reaches the target as a leave instead of a drop.
    // The leave gives it the chance to take down whatever the enter or move put up.
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// The position is in the widget's own coordinates. Following Qt, button is the one that caused the
// event and buttons are those held after it: a press has its button in both, a release has it only
// in button, and a move has NoButton as its cause.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

class PasteboardsGridTest : public ::testing::Test
{
protected:
    // A 3 x 3 grid of 133 x 60 cells holding nine text clipboards.
    PasteboardsGridTest()
    {
        grid.setCellSize(QSizeF(133, 60));
        grid.setRows(3, 3, 9, false);
        QList<ClipboardEntry> records;
        // The texts run from "clip 0" to "clip 8", so a cell's text names its index; the drag-out
        // test relies on this for cell 5.
        for (int i = 0; i < 9; ++i)
            records.append(test::textRecord(qPrintable(QStringLiteral("clip %1").arg(i))));
        grid.setCells(records, {});
        // A table with a Menu combination (Super); the defaults have none.
        grid.setFunctionShortcuts(FunctionShortcuts::formerDefaults());
    }

    // Cell geometry is in grid coordinates, so the point can be sent to the grid as it is. The
    // index must be one for which cellAt() returns a cell, hidden or not.
    QPoint centreOf(int index) const { return grid.cellAt(index)->geometry().center(); }

    // The events go to the grid and not to the cell, because the grid is what turns a position
    // into a cell and emits the signals.
    void click(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint pos = centreOf(index);
        sendMouse(&grid, QEvent::MouseButtonPress, pos, button, button, modifiers);
        sendMouse(&grid, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
    }

    // Presses on cell \a from and moves far enough to start a drag.
    void drag(int from)
    {
        // The move of 20 pixels is beyond Qt's default start distance of 10, yet stays within the
        // cell, whose edge is about 66 pixels from its centre. The script has already returned
        // when the release is sent.
        const QPoint pos = centreOf(from);
        sendMouse(&grid, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&grid, QEvent::MouseMove, pos + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
        sendMouse(&grid, QEvent::MouseButtonRelease, pos + QPoint(20, 0), Qt::LeftButton, Qt::NoButton);
    }

    // No test calls show() on the grid, so isVisible() would be false for its cells whatever their
    // state. The tests ask isHidden() instead, which tells whether the cell itself was hidden.
    ScriptedDragGrid grid;
};

TEST_F(PasteboardsGridTest, LaysOutCellsWithMarginsAndGaps)
{
    // Margins and gaps are 2 pixels: 3 * 133 + 2 * 2 + 2 * 2 = 407 wide and 3 * 60 + 8 = 188 high.
    // Cell 4 is in the second column and row, so it starts at 2 + 133 + 2 = 137 and 2 + 60 + 2 =
    // 64.
    EXPECT_EQ(grid.size(), QSize(407, 188));
    EXPECT_EQ(grid.cellAt(0)->geometry(), QRect(2, 2, 133, 60));
    EXPECT_EQ(grid.cellAt(4)->geometry(), QRect(137, 64, 133, 60));
    EXPECT_EQ(grid.cellAt(8)->geometry(), QRect(272, 126, 133, 60));
    // The grid keeps more cells than it has clipboards; the tenth exists but stays hidden.
    EXPECT_TRUE(grid.cellAt(9)->isHidden());

    // Five clipboards in fewest-columns layout: 3 rows by 2 columns, filled down the columns.
    grid.setRows(3, 2, 5, true);
    // Filled down the columns, the index is column * rows + row, so row 0 of column 1 is 1 * 3 + 0
    // = 3.
    EXPECT_EQ(grid.indexForRow(2, 0), 2);
    EXPECT_EQ(grid.indexForRow(0, 1), 3);
    EXPECT_EQ(grid.cellAtRow(0, 1)->geometry(), QRect(137, 2, 133, 60));
    EXPECT_TRUE(grid.cellAt(5)->isHidden()) << "the last place of the second column stays empty";
    EXPECT_EQ(grid.cellAtRow(40, 30), nullptr) << "no cell past the pool";
}

TEST_F(PasteboardsGridTest, HitTesting)
{
    // The points sit on both sides of the edges. Cell 0 covers x 2 to 134 and y 2 to 61, so (134,
    // 61) is its last pixel and x 136 is in the gap. The rows meet at y 62 and 63, which belong to
    // no cell, and 64 starts the next row.
    const std::pair<QPoint, int> hits[] = {
        {{2, 2}, 0},
        {{134, 61}, 0},
        {{136, 30}, -1},
        {{137, 30}, 1},
        {{300, 63}, -1},
        {{300, 64}, 5},
        {{404, 185}, 8},
        {{0, 0}, -1},
        {{406, 187}, -1},
    };
    for (const auto &[point, index] : hits)
        EXPECT_EQ(grid.indexAt(point), index) << point.x() << "," << point.y();
    // Cells 7 and 8 are now hidden but still have a geometry, so a hit test by rectangle alone
    // would find them.
    grid.setRows(3, 3, 7, false);
    EXPECT_EQ(grid.indexAt(centreOf(7)), -1) << "hidden cells are not hit";
}

TEST_F(PasteboardsGridTest, ClicksBecomeSignals)
{
    QSignalSpy activated(&grid, &PasteboardsGrid::cellActivated);
    QSignalSpy menu(&grid, &PasteboardsGrid::cellMenuRequested);
    QSignalSpy select(&grid, &PasteboardsGrid::selectRequested);
    struct Case
    {
        const char *name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool selectMode;
        bool dragMode;
        int activatedIndex; // -1: none
        quint64 flags;
        bool opensMenu;
        bool selects;
    };
    // All cases click cell 4. Command and Option are the flags that stand for Ctrl and Alt, and
    // the modifiers are passed on with the activation instead of being acted on by the grid,
    // except for the Menu combination.
    const Case cases[] = {
        {"plain click pastes", Qt::LeftButton, Qt::NoModifier, false, false, 4, 0, false, false},
        {"Ctrl is Command", Qt::LeftButton, Qt::ControlModifier, false, false, 4, ModifierFlags::Command, false, false},
        {"Ctrl+Alt", Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, false, false, 4,
            ModifierFlags::Command | ModifierFlags::Option, false, false},
        {"Menu modifiers open the menu", Qt::LeftButton, Qt::MetaModifier, false, false, -1, 0, true, false},
        {"right click opens the menu", Qt::RightButton, Qt::NoModifier, false, false, -1, 0, true, false},
        {"select mode selects", Qt::LeftButton, Qt::NoModifier, true, false, -1, 0, false, true},
        {"drag mode does not paste", Qt::LeftButton, Qt::NoModifier, false, true, -1, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The spies live through all cases, so without clearing them a signal from an earlier case
        // would be counted again.
        activated.clear();
        menu.clear();
        select.clear();
        grid.setSelectMode(c.selectMode);
        grid.setDragMode(c.dragMode);
        click(4, c.button, c.modifiers);
        if (c.activatedIndex >= 0) {
            ASSERT_EQ(activated.size(), 1);
            EXPECT_EQ(activated.at(0).at(0).toInt(), c.activatedIndex);
            EXPECT_EQ(activated.at(0).at(1).toULongLong(), c.flags);
        } else {
            EXPECT_TRUE(activated.isEmpty());
        }
        EXPECT_EQ(menu.size(), c.opensMenu ? 1 : 0);
        if (c.opensMenu) {
            EXPECT_EQ(menu.at(0).at(0).toInt(), 4);
        }
        EXPECT_EQ(select.size(), c.selects ? 1 : 0);
    }
}

TEST_F(PasteboardsGridTest, InertCellsIgnoreClicksMenusAndDrags)
{
    grid.cellAt(2)->setMatchType(PasteItem::InertMatchType);
    QSignalSpy activated(&grid, &PasteboardsGrid::cellActivated);
    QSignalSpy menu(&grid, &PasteboardsGrid::cellMenuRequested);
    int drags = 0;
    grid.script = [&](QDrag *) {
        ++drags;
        return Qt::IgnoreAction;
    };
    click(2, Qt::LeftButton);
    click(2, Qt::RightButton);
    // Drag mode is on, as in the tests where dragging works, so the count of 0 is due to the inert
    // cell and not to the mode.
    grid.setDragMode(true);
    drag(2);
    EXPECT_TRUE(activated.isEmpty());
    EXPECT_TRUE(menu.isEmpty());
    EXPECT_EQ(drags, 0);
}

TEST_F(PasteboardsGridTest, HoverFramesTheCellAndRestoresItsHighlight)
{
    grid.cellAt(1)->setCellHighlightColor(Qt::red);
    // A move with no button held is plain hovering. It makes the cell current and turns its
    // highlight black, while the red set before has to be remembered for when the pointer goes on.
    sendMouse(&grid, QEvent::MouseMove, centreOf(1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(grid.currentCell(), grid.cellAt(1));
    EXPECT_EQ(grid.cellAt(1)->cellHighlightColor(), QColor(Qt::black));
    sendMouse(&grid, QEvent::MouseMove, centreOf(2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(grid.cellAt(1)->cellHighlightColor(), QColor(Qt::red));
    EXPECT_EQ(grid.currentCell(), grid.cellAt(2));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&grid, &leave);
    EXPECT_EQ(grid.currentCell(), nullptr);
    // Cell 2 had no highlight of its own, so what comes back is the invalid colour, not black.
    EXPECT_FALSE(grid.cellAt(2)->cellHighlightColor().isValid());
}

// Where the drop lands, relative to a cell: its left or right quarter.
enum class Side { Left, Right };

TEST_F(PasteboardsGridTest, DroppingBetweenCellsRearranges)
{
    struct Case
    {
        const char *name;
        int from;
        int onto;
        Side side;
        // The number of the gap the cell goes into, counted before it is taken out: gap 4 is just
        // before cell 4, gap 5 just after it. Cell 1 moved to gap 4 therefore ends up at index 3.
        // For cell 3, gaps 3 and 4 both mean staying where it is.
        int expectedTo; // -1: nothing moves
        bool lockOnto = false;
        bool keepLockedGrouped = false;
        bool rearrangeOK = true;
    };
    const Case cases[] = {
        {"after a later cell", 1, 4, Side::Right, 5},
        {"before a later cell", 1, 4, Side::Left, 4},
        {"before an earlier cell", 6, 2, Side::Left, 2},
        {"right half of the cell before: no move", 3, 2, Side::Right, -1},
        {"left half of the cell after: no move", 3, 4, Side::Left, -1},
        {"onto itself", 3, 3, Side::Left, -1},
        {"locked among unlocked while grouped", 0, 5, Side::Left, -1, true, true},
        {"locked among unlocked when not grouped", 0, 5, Side::Left, 5, true, false},
        {"cell indexes are not set indexes", 1, 4, Side::Right, -1, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lock goes on the cell dropped onto; the dragged cell stays unlocked.
        grid.cellAt(c.onto)->displayLock(c.lockOnto);
        grid.setKeepLockedGrouped(c.keepLockedGrouped);
        grid.setDragToRearrangeAndDeleteOK(c.rearrangeOK);
        grid.setDragMode(true);
        const QRect target = grid.cellAt(c.onto)->geometry();
        // For cell 4, at x 137 to 269, a quarter of the width is 133 / 4 = 33, giving x 170 for
        // the left side and 236 for the right. Both are well clear of the middle, where the side
        // changes.
        const QPoint dropAt(
            c.side == Side::Left ? target.left() + target.width() / 4 : target.right() - target.width() / 4,
            target.center().y());
        bool barShown = false;
        grid.script = [&](QDrag *dragged) {
            const Qt::DropAction result = dropOn(&grid, dropAt, dragged->mimeData());
            // True when the grid accepted the drop, which has to agree with whether a move is
            // requested.
            barShown = result != Qt::IgnoreAction;
            return result;
        };
        QSignalSpy moved(&grid, &PasteboardsGrid::moveRequested);
        QSignalSpy outside(&grid, &PasteboardsGrid::dragEndedOutside);
        drag(c.from);
        if (c.expectedTo >= 0) {
            ASSERT_EQ(moved.size(), 1);
            EXPECT_EQ(moved.at(0).at(0).toInt(), c.from);
            EXPECT_EQ(moved.at(0).at(1).toInt(), c.expectedTo);
        } else {
            EXPECT_TRUE(moved.isEmpty());
        }
        EXPECT_EQ(barShown, c.expectedTo >= 0);
        EXPECT_TRUE(outside.isEmpty()) << "a drop inside the grid is never a drop elsewhere";
        // Accepted or refused, a finished drag must leave no insertion mark and no border behind,
        // or the next drag would start with them showing.
        EXPECT_EQ(grid.insertionPointCell(), nullptr);
        for (PasteItem *cell : grid.pasteItems())
            ASSERT_EQ(cell->cellBorderType(), PasteItem::NoBorder);
        grid.cellAt(c.onto)->displayLock(false);
    }
}

TEST_F(PasteboardsGridTest, DropOnTrashRequestsDeletion)
{
    grid.setDragMode(true);
    grid.script = [&](QDrag *dragged) {
        // Looked at from within the script, since the trash is hidden again once the drag is over.
        GridTrashTarget *trash = grid.trashTarget();
        EXPECT_FALSE(trash->isHidden()) << "the trash shows while dragging";
        return dropOn(trash, trash->rect().center(), dragged->mimeData());
    };
    QSignalSpy deleted(&grid, &PasteboardsGrid::deleteRequested);
    QSignalSpy outside(&grid, &PasteboardsGrid::dragEndedOutside);
    drag(7);
    ASSERT_EQ(deleted.size(), 1);
    // The signal carries a list of indexes, here with the dragged cell as its one entry.
    EXPECT_EQ(deleted.at(0).at(0).value<QList<int>>(), QList<int> {7});
    EXPECT_TRUE(outside.isEmpty());
    EXPECT_TRUE(grid.trashTarget()->isHidden());

    // A locked clipboard is refused by the trash.
    deleted.clear();
    grid.cellAt(7)->displayLock(true);
    drag(7);
    EXPECT_TRUE(deleted.isEmpty());
}

TEST_F(PasteboardsGridTest, DragOutCarriesTheProvidedDataAndReportsTheDrop)
{
    grid.setDragMode(true);
    grid.setDragDataProvider([](int index) {
        // A new object for each drag; the test never deletes it, so it is handed over with the
        // return.
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>clip %1</b>").arg(index));
        return mime;
    });
    QString carried;
    grid.script = [&](QDrag *dragged) {
        // Copied out here because the drag and its data need not outlive the script.
        carried = dragged->mimeData()->html();
        EXPECT_FALSE(dragged->pixmap().isNull()) << "the drag shows the cell";
        return Qt::CopyAction; // another application took it
    };
    QSignalSpy outside(&grid, &PasteboardsGrid::dragEndedOutside);
    drag(5);
    EXPECT_EQ(carried, QStringLiteral("<b>clip 5</b>"));
    ASSERT_EQ(outside.size(), 1);
    EXPECT_EQ(outside.at(0).at(0).toInt(), 5);
    EXPECT_EQ(outside.at(0).at(1).value<Qt::DropAction>(), Qt::CopyAction);

    // Without data from the application, the cell's text goes.
    grid.setDragDataProvider({});
    // The provider is now empty, so the grid has to fill the mime data itself, and the result is a
    // cancelled drag.
    grid.script = [&](QDrag *dragged) {
        carried = dragged->mimeData()->text();
        return Qt::IgnoreAction;
    };
    outside.clear();
    drag(5);
    EXPECT_EQ(carried, str("clip 5"));
    EXPECT_TRUE(outside.isEmpty()) << "a cancelled drag does nothing";
}

TEST_F(PasteboardsGridTest, RendersAVariedGrid)
{
    grid.setRows(3, 4, 12, false);
    CellDisplayOptions options;
    options.searchFor = str("agenda");
    grid.setCells(test::sampleRecords(), options);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(str("grid.png"));
    ASSERT_TRUE(grid.grab().save(path));
    const QImage image(path);
    // Four columns of 133 with three gaps and two margins of 2 make 532 + 6 + 4 = 542.
    ASSERT_EQ(image.size(), QSize(542, 188) * image.devicePixelRatio());
    QSet<QRgb> colours;
    // Every second pixel in both directions is enough: smoothed text and pictures bring in many
    // shades, whereas flat backgrounds alone would give only a few.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 200) << "text, pictures, badges and backgrounds all drawn";
    // The locked picture cell (index 6) has the locked background near its corner.
    const QPoint lockedCorner = grid.cellAt(6)->geometry().topLeft() + QPoint(8, 30);
    // Index 6 is row 1, column 2 of the four-column grid, so the cell starts at (272, 64) and the
    // pixel read is (280, 94).
    EXPECT_EQ(image.pixel(lockedCorner), grid.appearance().gLockedBackgroundColor.rgb());
}

} // namespace
} // namespace quillbox
