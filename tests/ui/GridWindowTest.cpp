/*
 * Drives the clipboard grid panel through its public calls, menus, keys and mouse events, then
 * checks what it shows, where it sits and what it writes back. A typical test fills the manager's
 * list, calls updateGrid to carry the entries into cells, and looks at the cells, the preferences
 * or the store. The manager, preferences and store are the same objects the window was built with,
 * so a change on one side can be checked on the other. Where a test leaves out updateGrid after an
 * action, the action itself has to do the refresh.
 */
#include "FakeClock.h"
#include "TemporaryHome.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/SetsInfo.h"
#include "core/store/StoreFiles.h"
#include "platform/fake/FakeSystemLog.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridSearchField.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/grid/PasteboardsGrid.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// GoogleTest builds a new fixture for each test, so modes, preferences and saved frames do not
// leak from one test into the next.
class GridWindowTest : public ::testing::Test
{
protected:
    // Key and help line tests compare against these same default shortcuts, so both sides must
    // come from FunctionShortcuts::defaults().
    GridWindowTest() { window.setFunctionShortcuts(FunctionShortcuts::defaults()); }

    // Replaces the list with "clip 0", "clip 1" and so on, the newest first. Entries from index
    // lockedFrom onwards are locked, so fill(120, 90) locks the last 30, and the default of -1
    // locks none. The cells do not follow until the window is refreshed.
    void fill(int count, int lockedFrom = -1)
    {
        ClipboardList &list = manager.clipboards();
        list.clear();
        for (int i = 0; i < count; ++i) {
            ClipboardEntry entry(QStringLiteral("clip %1").arg(i));
            entry.setLocked(lockedFrom >= 0 && i >= lockedFrom);
            list.append(entry);
        }
    }

    // Asks for visibility relative to the grid, because isVisible() is false for every cell while
    // the window is not on screen, and many tests never show it.
    int visibleCells() const
    {
        int visible = 0;
        for (const PasteItem *cell : window.grid()->pasteItems())
            visible += cell->isVisibleTo(window.grid()) ? 1 : 0;
        return visible;
    }

    // Finds an entry of the gear menu by its exact text. Submenus are not entered, so their
    // actions have to be looked up by hand.
    QAction *menuAction(const QString &text) const
    {
        for (QAction *action : window.gridMenu()->actions()) {
            if (action->text() == text)
                return action;
        }
        // ADD_FAILURE records the failure without returning; the ASSERT macros cannot be used in a
        // function that returns a value.
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse. The home comes first so that the
    // environment points to it before anything else starts, and the window comes last because it
    // is given the manager, preferences and store.
    test::TemporaryHome home;
    FakeSystemLog log;
    StoreFiles files;
    PreferenceValues preferences;
    test::FakeClock clock;
    ClipboardSetManager manager {home.paths(), files, preferences, log, clock};
    VXPrefs store {home.paths()};
    PasteboardGridWindow window {manager, preferences, store};
};

TEST_F(GridWindowTest, ShowsOneCellPerClipboard)
{
    // Places left over in the layout must not count as cells: 5 clipboards get 2 rows of 3, which
    // leaves one place unused, and an empty list still gets 1 row of 2. The last two rows fill
    // their layout exactly, with 5 by 4 and 11 by 9.
    const struct
    {
        int records;
        int cells;
        int rows;
        int columns;
    } cases[] = {{0, 0, 1, 2}, {1, 1, 1, 2}, {5, 5, 2, 3}, {20, 20, 5, 4}, {99, 99, 11, 9}};
    for (const auto &c : cases) {
        fill(c.records);
        window.updateGrid(true);
        EXPECT_EQ(visibleCells(), c.cells) << c.records;
        EXPECT_EQ(window.grid()->numberOfRows(), c.rows) << c.records;
        EXPECT_EQ(window.grid()->numberOfColumns(), c.columns) << c.records;
        // The panel is the grid plus the title bar and the help line.
        EXPECT_EQ(window.width(), window.grid()->gridWidth()) << c.records;
        EXPECT_GT(window.height(), window.grid()->gridHeight() + window.titleBarHeight()) << c.records;
    }
}

TEST_F(GridWindowTest, TheSetLockButtonIsADrawnLockNotACharacter)
{
    // A lock character shows as an empty box where no font holds it.
    const auto *lock = window.findChild<QToolButton *>(QStringLiteral("setsLockButton"));
    // The button is found by its object name, so renaming it in the window makes this null. The
    // assertion stops the test before the pointer is used.
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->text().isEmpty()) << lock->text().toStdString();
    EXPECT_FALSE(lock->icon().isNull());
    EXPECT_FALSE(lock->toolTip().isEmpty());
}

TEST_F(GridWindowTest, RefreshTrimsTheSetToItsHistorySize)
{
    // 120 clipboards, the oldest 30 locked: the unlocked ones nearest the end go.
    preferences.saveCount = 99;
    // Clips 90 to 119 are locked. Coming down from 120 to 99 means losing 21, and the unlocked
    // ones nearest the end are clips 69 to 89. That leaves clips 0 to 68 in place and moves clip
    // 90 up to index 69.
    fill(120, 90);
    window.updateGrid(true);
    const ClipboardList &list = manager.clipboards();
    // The size is asserted, not just expected, because the checks below index into the list.
    ASSERT_EQ(list.size(), 99);
    EXPECT_EQ(list.first().displayText(), QStringLiteral("clip 0"));
    EXPECT_EQ(list.at(68).displayText(), QStringLiteral("clip 68"));
    EXPECT_EQ(list.at(69).displayText(), QStringLiteral("clip 90"));
    EXPECT_TRUE(manager.clipboardsChanged());
    EXPECT_EQ(visibleCells(), 99);

    // Every one locked but the newest: nothing can go, and only 99 are shown.
    fill(120, 1);
    window.updateGrid(true);
    EXPECT_EQ(manager.clipboards().size(), 120);
    EXPECT_EQ(visibleCells(), 99);
}

TEST_F(GridWindowTest, PasteMultipleShowItemsChooseTheClipboards)
{
    // Newest first: three unlocked, one locked, two unlocked, one locked.
    auto build = [this](bool newestLocked) {
        // Starting from a fresh fill for every case clears the locks set by the case before.
        fill(7);
        ClipboardList &list = manager.clipboards();
        list[3].setLocked(true);
        list[6].setLocked(true);
        list[0].setLocked(newestLocked);
    };
    preferences.pasteMultiple = true;
    // "Recent" means the unlocked run before the first locked clipboard, so 4 and 5 are left out
    // although they are unlocked. When the newest is itself locked, that run is empty and nothing
    // is shown.
    const struct
    {
        int tag;
        bool newestLocked;
        QList<int> shown;
    } cases[] = {
        {PasteboardGridWindow::ShowAll, false, {0, 1, 2, 3, 4, 5, 6}},
        {PasteboardGridWindow::ShowLockedOnly, false, {3, 6}},
        {PasteboardGridWindow::ShowRecentOnly, false, {0, 1, 2}},
        {PasteboardGridWindow::ShowRecentAndLocked, false, {0, 1, 2, 3, 6}},
        {PasteboardGridWindow::ShowRecentOnly, true, {}},
    };
    for (const auto &c : cases) {
        build(c.newestLocked);
        // No updateGrid follows, so this call has to refresh the cells by itself for the count
        // below to hold.
        window.setPasteMultipleShow(c.tag);
        // Dropping the five characters of "clip " leaves the number given by fill, so "clip 3"
        // becomes 3.
        QList<int> shown;
        for (const ClipboardEntry &entry : window.clipboardsDisplayed())
            shown.append(entry.displayText().mid(5).toInt());
        EXPECT_EQ(shown, c.shown) << c.tag;
        EXPECT_EQ(visibleCells(), c.shown.size()) << c.tag;
        // With a subset on show, a cell's position need not be its index in the list: under
        // ShowLockedOnly the first cell is clipboard 3.
        EXPECT_EQ(window.grid()->dragToRearrangeAndDeleteOK(), c.tag == PasteboardGridWindow::ShowAll) << c.tag;
    }
}

TEST_F(GridWindowTest, KeysBecomeRequests)
{
    fill(5);
    manager.clipboards()[2].setMatchType(1); // a number: Command pastes it as separate fields
    window.updateGrid(true);
    // A spy records only what is emitted after it is made, so both are set up before the first
    // key.
    QSignalSpy chosen(&window, &PasteboardGridWindow::clipboardChosen);
    QSignalSpy dismissed(&window, &PasteboardGridWindow::dismissRequested);
    // Keys are sent straight to the grid, which keeps the test independent of which widget has the
    // focus.
    QWidget *focus = window.grid();

    QTest::keyClick(focus, Qt::Key_3);
    QTest::keyClick(focus, Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Tab);
    ASSERT_EQ(chosen.size(), 3);
    // Keys count from 1 and the signal from 0, so key 3 reports index 2. Tab stands for no
    // clipboard and reports -1.
    EXPECT_EQ(chosen.at(0), (QVariantList {2, QStringLiteral("Paste")}));
    EXPECT_EQ(chosen.at(1), (QVariantList {2, QStringLiteral("Paste As Separate")}));
    EXPECT_EQ(chosen.at(2), (QVariantList {-1, QStringLiteral("Tab")}));
    EXPECT_FALSE(window.searchField()->hasFocus()) << "Tab stays with the grid";

    // Emptied so that the zero checks below count only the keys that follow.
    chosen.clear();
    // Beyond the clipboards shown, a modifier no function takes for this
    // clipboard (Command on text), and keys that are not 1 to 9: nothing.
    QTest::keyClick(focus, Qt::Key_9);
    QTest::keyClick(focus, Qt::Key_1, Qt::ControlModifier);
    for (Qt::Key key : {Qt::Key_0, Qt::Key_A, Qt::Key_Left, Qt::Key_Down, Qt::Key_F1, Qt::Key_Return})
        QTest::keyClick(focus, key);
    EXPECT_EQ(chosen.size(), 0);
    EXPECT_EQ(dismissed.size(), 0);

    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(dismissed.size(), 1);
    EXPECT_EQ(chosen.size(), 0);
}

TEST_F(GridWindowTest, SpaceTogglesTheAdornments)
{
    fill(2);
    window.updateGrid(true);
    // The rest of the test relies on starting switched on; otherwise every later expectation would
    // be reversed.
    ASSERT_TRUE(window.grid()->appearance().gShowGridAdornments);
    QTest::keyClick(window.grid(), Qt::Key_Space);
    EXPECT_FALSE(window.grid()->appearance().gShowGridAdornments);
    window.updateGrid(true);
    EXPECT_FALSE(window.grid()->appearance().gShowGridAdornments) << "a refresh keeps the switch";
    QTest::keyClick(window.grid(), Qt::Key_Space);
    EXPECT_TRUE(window.grid()->appearance().gShowGridAdornments);
}

TEST_F(GridWindowTest, HelpLine)
{
    // Words within a phrase are joined by no-break spaces, and each gap ends in an ordinary space,
    // so the line can wrap between phrases but not inside one.
    const QString gap = QStringLiteral("\u00a0\u00a0 ");
    const QString modifiers = FunctionShortcuts::defaults().modifiersHelpString();
    const QString click = QStringLiteral("CLICK\u00a0to\u00a0Paste") + gap +
        QStringLiteral("RIGHT\u00a0CLICK\u00a0for\u00a0menu") + gap + QStringLiteral("KEY\u00a0MODIFIERS:");
    // The first argument picks DRAG over CLICK. The second adds "or Rearrange", but only to the
    // drag wording: here it is true and the click text stays as it is.
    EXPECT_EQ(PasteboardGridWindow::helpLineText(false, true, modifiers), click + modifiers);
    EXPECT_EQ(PasteboardGridWindow::helpLineText(true, true, QString()),
        QStringLiteral("DRAG\u00a0to\u00a0Paste\u00a0or\u00a0Rearrange") + gap +
            QStringLiteral("RIGHT\u00a0CLICK\u00a0for\u00a0menu") + gap + QStringLiteral("KEY\u00a0MODIFIERS:"));
    EXPECT_EQ(PasteboardGridWindow::helpLineText(true, false, QString()),
        QStringLiteral("DRAG\u00a0to\u00a0Paste") + gap + QStringLiteral("RIGHT\u00a0CLICK\u00a0for\u00a0menu") + gap +
            QStringLiteral("KEY\u00a0MODIFIERS:"));
    // With an empty string the comparison below would pass even if the window left the modifiers
    // out.
    ASSERT_FALSE(modifiers.isEmpty());

    fill(4);
    window.updateGrid(true);
    EXPECT_EQ(window.helpText(), click + modifiers);
    const int withHelp = window.height();

    // Switched off from the gear menu: gone, and the panel shrinks by its height.
    menuAction(QStringLiteral("Show Help Line"))->trigger();
    EXPECT_FALSE(preferences.gridShowHelp);
    EXPECT_TRUE(window.helpText().isEmpty());
    EXPECT_LT(window.height(), withHelp);
    // Exact here, whereas the panel with its help line is only required to be taller than this
    // sum.
    EXPECT_EQ(window.height(), window.grid()->gridHeight() + window.titleBarHeight());
}

TEST_F(GridWindowTest, SavedFrameOnNoScreenIsCentred)
{
    preferences.allowMeToPositionGrid = true;
    fill(4);
    window.updateGrid(true);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    // Frames are stored as text in the form {{x, y}, {width, height}}. Only the position is
    // compared; the stored 300 by 200 is not checked.
    store.setObject(QStringLiteral("{{100, 120}, {300, 200}}"), QStringLiteral("gridFrame"));
    window.setGridFrame();
    EXPECT_EQ(window.geometry().topLeft(), QPoint(100, 120));

    // Saved while a screen to the right existed.
    store.setObject(QStringLiteral("{{5000, 100}, {300, 200}}"), QStringLiteral("gridFrame"));
    // An x of 5000 lies far beyond the 1280 pixels of the default test screen. The panel must be
    // centred horizontally and fit wholly within the available area; its exact height on the
    // screen is left open.
    window.setGridFrame();
    EXPECT_EQ(window.geometry().center().x(), available.center().x());
    EXPECT_TRUE(available.contains(window.geometry()));

    // Frames are not kept unless the user positions the grid.
    preferences.allowMeToPositionGrid = false;
    window.move(10, 10);
    store.setObject(QStringLiteral("{{100, 120}, {300, 200}}"), QStringLiteral("gridFrame"));
    // A usable frame is stored, yet the panel must stay at (10, 10), where the test put it.
    window.setGridFrame();
    EXPECT_EQ(window.geometry().topLeft(), QPoint(10, 10));
}

// The panel moves itself: a window manager's move would take the keyboard
// from it, and a panel that resigns key closes.
TEST_F(GridWindowTest, DraggingTheTitleBarMovesThePanelItself)
{
    fill(4);
    window.showGrid();
    window.move(100, 100);
    QWidget *titleBar = window.findChild<QWidget *>(QStringLiteral("titleBar"));
    ASSERT_NE(titleBar, nullptr);
    const QPoint grip(titleBar->width() / 2, titleBar->height() / 2);
    // Where the pointer is on the screen, which the panel's moves do not change.
    const QPoint pressedAt = titleBar->mapToGlobal(grip);
    // Sends one mouse event at a fixed distance from where the button went down. The local
    // position is worked out again from the global one each time, because the title bar moves
    // along with the panel between events.
    const auto send = [titleBar, pressedAt](QEvent::Type type, QPoint travel, Qt::MouseButtons held) {
        const QPointF global = pressedAt + travel;
        QMouseEvent event(type, titleBar->mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(titleBar, &event);
    };
    send(QEvent::MouseButtonPress, {}, Qt::LeftButton);
    // One pixel each way is too little to count as a drag, so the panel must not move yet.
    send(QEvent::MouseMove, {1, 1}, Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(100, 100)) << "a shaking click moved the panel";
    send(QEvent::MouseMove, {40, 25}, Qt::LeftButton);
    // Travel is measured from the press, not from the last event: the panel ends at 100 + 60 and
    // 100 + 30. Code that added up the steps would land on (200, 155) instead.
    send(QEvent::MouseMove, {60, 30}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {60, 30}, Qt::NoButton);
    EXPECT_EQ(window.pos(), QPoint(160, 130));
    EXPECT_TRUE(window.gridDisplayed());
    // No button is held any more, so this move belongs to no drag.
    send(QEvent::MouseMove, {90, 90}, Qt::NoButton);
    EXPECT_EQ(window.pos(), QPoint(160, 130)) << "the panel followed the pointer after the release";
}

TEST_F(GridWindowTest, ModeTogglesKeepAFramePerMode)
{
    fill(4);
    // On screen, where the user moves it and switches modes from its gear menu.
    window.showGrid();
    // Made after the panel is shown, so the count below covers only what the menu triggers.
    QSignalSpy saves(&window, &PasteboardGridWindow::saveRequested);
    EXPECT_EQ(window.gearImageName(), QStringLiteral("Gear"));

    // Normal mode keeps no frame: entering paste multiple removes "gridFrame".
    store.setObject(QStringLiteral("{{1, 2}, {300, 200}}"), QStringLiteral("gridFrame"));
    window.move(40, 50);
    menuAction(QStringLiteral("Paste Multiple"))->trigger();
    EXPECT_TRUE(preferences.pasteMultiple);
    EXPECT_FALSE(store.contains(QStringLiteral("gridFrame")));
    EXPECT_EQ(saves.size(), 1);
    EXPECT_EQ(window.gearImageName(), QStringLiteral("GearM"));
    EXPECT_TRUE(menuAction(QStringLiteral("Paste Multiple"))->isChecked());

    // Paste multiple keeps its own frame; switching to drag stores it there.
    window.move(60, 70);
    // Taken before the switch, because changing mode may give the panel another frame and the
    // stored text must match the one it is leaving.
    const QRect multipleFrame = window.geometry();
    menuAction(QStringLiteral("Drag Mode"))->trigger();
    EXPECT_TRUE(preferences.gDragMode);
    EXPECT_FALSE(preferences.pasteMultiple);
    EXPECT_EQ(store.objectForKey(QStringLiteral("gridFramePasteMultiple")).toString(),
        QStringLiteral("{{%1, %2}, {%3, %4}}")
            .arg(multipleFrame.x())
            .arg(multipleFrame.y())
            .arg(multipleFrame.width())
            .arg(multipleFrame.height()));
    EXPECT_EQ(window.gearImageName(), QStringLiteral("GearD"));

    // With the user positioning the grid, leaving drag mode for normal mode
    // restores the normal frame.
    preferences.allowMeToPositionGrid = true;
    // Entering paste multiple removed this key, so the frame to be restored has to be written
    // again first.
    store.setObject(QStringLiteral("{{150, 160}, {300, 200}}"), QStringLiteral("gridFrame"));
    menuAction(QStringLiteral("Drag Mode"))->trigger();
    EXPECT_FALSE(preferences.gDragMode);
    EXPECT_EQ(window.geometry().topLeft(), QPoint(150, 160));

    // Delete mode and Tab mark the gear; select mode excludes the others.
    window.toggleDelete();
    EXPECT_EQ(window.gearImageName(), QStringLiteral("GearTrash"));
    // Delete mode stays on while paste multiple and its Tab option are added, and the image name
    // shows all three: M, T and Trash.
    window.togglePasteMultiple();
    window.togglePasteMultipleTab();
    EXPECT_EQ(window.gearImageName(), QStringLiteral("GearMTTrash"));
    // Select mode ends paste multiple, and the gear loses the Tab and trash marks as well.
    window.toggleSelectMode();
    EXPECT_TRUE(window.selectMode());
    EXPECT_FALSE(preferences.pasteMultiple);
    EXPECT_EQ(window.gearImageName(), QStringLiteral("GearS"));
}

TEST_F(GridWindowTest, LayoutOptionsExcludeEachOther)
{
    window.toggleUseFewestRows();
    // Rows are switched on first so that this call has something to switch off.
    window.toggleUseFewestColumns();
    EXPECT_TRUE(preferences.useFewestColumns);
    EXPECT_FALSE(preferences.useFewestRows);

    // Two positioning choices made in turn: the second must win and leave near-cursor display off.
    window.gridConfigurationChanged(5);
    window.gridConfigurationChanged(6);
    EXPECT_TRUE(preferences.allowMeToPositionGrid);
    EXPECT_FALSE(preferences.displayGridNearCursor);

    window.gridConfigurationChanged(1);
    EXPECT_EQ(preferences.gridSize, 1);
    fill(1);
    // The cell size is read only after this refresh, which applies the grid size chosen above.
    window.updateGrid(true);
    EXPECT_EQ(window.grid()->cellSize(), QSizeF(74, 32));
}

TEST_F(GridWindowTest, LeavingSelectModeClearsSelections)
{
    fill(3);
    window.toggleSelectMode();
    // The selection is set on the entry in the manager's list, not on a cell. It therefore has to
    // survive the refresh, and leaving the mode must clear it in the list and mark the clipboards
    // as changed.
    manager.clipboards()[1].setSelected(true);
    window.updateGrid(true);
    EXPECT_TRUE(manager.clipboards().at(1).isSelected()) << "kept while in select mode";
    window.toggleSelectMode();
    EXPECT_FALSE(manager.clipboards().at(1).isSelected());
    EXPECT_TRUE(manager.clipboardsChanged());
}

TEST_F(GridWindowTest, SearchMarksMatchingCells)
{
    fill(3);
    // The search text "abc" sits in the middle of this item and in other letter case, so the match
    // must be a substring test that ignores case. The third entry matches through its label alone,
    // and "clip 1" matches nowhere, which leaves its highlight colour invalid.
    manager.clipboards()[0].setDisplayItem(QStringLiteral("xyzABCdef"));
    manager.clipboards()[2].setLabel(QStringLiteral("my aBc label"));
    window.searchField()->setText(QStringLiteral("abc"));
    window.updateGrid(true);
    const QList<PasteItem *> &cells = window.grid()->pasteItems();
    EXPECT_TRUE(cells.at(0)->cellHighlightColor().isValid());
    EXPECT_FALSE(cells.at(1)->cellHighlightColor().isValid());
    EXPECT_TRUE(cells.at(2)->cellHighlightColor().isValid());
}

} // namespace

// The Defaults menu's grouping switches regroup the set at once.
TEST_F(GridWindowTest, GroupingLockedClipboardsFromTheMenuRegroupsTheSet)
{
    fill(4, 3); // "clip 3" is locked, at the end
    // Grouping at the end is on beforehand, so the menu action has an opposite setting to switch
    // off.
    preferences.groupLockedEnd = true;
    // The action sits one level down, so the submenu is found first and then searched.
    QMenu *defaults = nullptr;
    for (QAction *action : window.gridMenu()->actions()) {
        if (action->menu() && action->text() == QStringLiteral("Defaults"))
            defaults = action->menu();
    }
    ASSERT_NE(defaults, nullptr);
    for (QAction *action : defaults->actions()) {
        if (action->text() == QStringLiteral("Group Locked at Start"))
            action->trigger();
    }
    EXPECT_TRUE(preferences.groupLockedStart);
    EXPECT_FALSE(preferences.groupLockedEnd);
    // There is no updateGrid before this: triggering the action must itself move "clip 3" from
    // index 3 to the front.
    EXPECT_EQ(manager.clipboards().first().displayText(), QStringLiteral("clip 3"));
}

namespace {

// The sets menu is built as its menu opens, not at every change of the sets
// (with many sets that cost seconds each time): what it lists is the sets as
// they are then.
TEST_F(GridWindowTest, TheSetsMenuListsTheSetsAsTheyAreWhenItOpens)
{
    // Saving is turned on before the store is opened, since this test reads and rewrites the sets
    // file.
    preferences.saveClipboards = true;
    manager.doSaveClipboardsOn();
    ASSERT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
    const SetsInfo *opened = manager.setsInfo();
    ASSERT_NE(opened, nullptr);
    // The manager hands out a pointer to const, so the new sets are added to a copy, which is then
    // written to the file the manager reads.
    SetsInfo info = *opened;
    info.sets.append(ClipboardSet::named(QStringLiteral("Work")));
    info.sets.append(ClipboardSet::named(QStringLiteral("Alpha")));
    ASSERT_TRUE(files.archive(info.toCbor(), manager.setsInfoPath()));
    // The store is opened a second time and has to pick up the file just written, so the
    // remembered read times are dropped first.
    files.resetLastReadTimes();
    ASSERT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);

    // Emitting aboutToShow by hand makes the menus build themselves without opening a popup. The
    // outer menu goes first, and the submenu is looked up again on each call, so no pointer from
    // an earlier opening is relied on.
    const auto openMenus = [this] {
        QMenu *menu = window.gridMenu();
        Q_EMIT menu->aboutToShow();
        for (QAction *action : menu->actions()) {
            if (action->menu() && action->text() == QStringLiteral("Clipboard Sets")) {
                Q_EMIT action->menu()->aboutToShow();
                return action->menu();
            }
        }
        ADD_FAILURE() << "no sets menu";
        // The cast gives this return the same type as the one above, which a lambda with a deduced
        // return type requires.
        return static_cast<QMenu *>(nullptr);
    };
    // Flattens a menu into one line that is easy to compare: a separator becomes "-", a checked
    // entry gets a "*" and entries are joined by "|". A current Main followed by Work reads
    // "Main*|Work".
    const auto entries = [](QMenu *menu) {
        QStringList out;
        for (QAction *action : menu->actions())
            out.append(action->isSeparator()
                    ? QStringLiteral("-")
                    : action->text() + (action->isChecked() ? QStringLiteral("*") : QString()));
        return out.join(u'|');
    };
    QMenu *sets = openMenus();
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(entries(sets),
        QStringLiteral("Main*|Work|Alpha|-|Switch to Next Set|Switch to Previous Set|-|"
                       "Edit Clipboard Sets..."));

    // The current set changes without touching the menu; the check mark has to move when the menu
    // is next opened.
    manager.ClipboardsSetsMakeCurrent(QStringLiteral("Work"), true);
    sets = openMenus();
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(entries(sets),
        QStringLiteral("Main|Work*|Alpha|-|Switch to Next Set|Switch to Previous Set|-|"
                       "Edit Clipboard Sets..."));
    // Index 2 is Alpha, after Main and Work. Triggering it shows that the entries act on the
    // manager and do not merely list the sets.
    const QList<QAction *> actions = sets->actions();
    ASSERT_GE(actions.size(), 3);
    actions.at(2)->trigger();
    EXPECT_EQ(manager.clipboardSetsCurrentName(), QStringLiteral("Alpha"));
}

} // namespace
