/*
 * Drives the clipboard grid in the running program on the fake platform, from hotkey press to
 * paste, and checks what the window shows against what the store holds. The tests go through a
 * shared fixture whose launch step writes preferences, prepares a store on disk and only then
 * starts the program, so a seed must be finished before that start. After it, tests act through
 * hotkey presses, synthetic key, mouse and drop events and triggered menu actions, then compare
 * the displayed cells, the current set and the saved lists. Several tests change the live
 * preference values directly and refresh the grid themselves. Parameterised fixtures repeat one
 * scenario over saved frames, ways of switching sets and drop targets.
 */
#include "NoDialogs.h"
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "TestImages.h"
#include "WindowStacking.h"
#include "app/AppDelegate.h"
#include "app/GridController.h"
#include "app/SetsEditorController.h"
#include "app/TrayController.h"
#include "core/functions/FunctionNames.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/functions/PasteFunction.h"
#include "core/grid/GridGeometry.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/MatchType.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/DeleteConfirmationDialog.h"
#include "ui/grid/ClipboardSetStrip.h"
#include "ui/grid/GridTrashTarget.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridSearchField.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/grid/PasteboardsGrid.h"
#include "ui/menus/EntryMenu.h"
#include "ui/menus/TrayMenu.h"

#include <QApplication>
#include <QCborArray>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace quillbox;
using namespace quillbox::test;

namespace {

namespace Keys = PreferenceKeys;

/// The program on the fake platform with widgets, started on a store and
/// preferences the test prepares: saving on, the main hotkey on Command-/,
/// the default function modifiers, as a first run leaves them.
class GridRunningProgramTest : public RunningProgramTest<NoDialogs>
{
public:
    using PrefsSeed = std::function<void(VXPrefs &)>;
    using StoreSeed = std::function<void(ClipboardSetManager &)>;

    // Runs in a fixed order: preferences, store, program. The program reads both when it starts,
    // so anything seeded later would not be seen. All three arguments may be left empty, and
    // prepare is handed on to launchInFrontOfEditor() to set up the delegate.
    void launch(const PrefsSeed &seedPrefs = {}, const StoreSeed &seedStore = {},
        const std::function<void(AppDelegate &)> &prepare = {})
    {
        ASSERT_NO_FATAL_FAILURE(writePreferences(home.paths(), [&](VXPrefs &prefs) {
            // The common preferences go in first so that a test's own seed can override single
            // values.
            seedRunningProgramPreferences(prefs);
            if (seedPrefs)
                seedPrefs(prefs);
        }));
        // Called without a seed too. The callback then returns before openStore(), and the program
        // starts on the store as withNewStore() prepared it.
        withNewStore(home.paths(), [&](ClipboardSetManager &store) {
            if (!seedStore)
                return;
            ASSERT_EQ(store.openStore(), ClipboardSetManager::OpenResult::Opened);
            seedStore(store);
            // Saves started by the seed may still be running. Waiting here puts them on disk
            // before the program opens the same store.
            store.waitForSaves();
        });
        ASSERT_NO_FATAL_FAILURE(launchInFrontOfEditor(prepare));
        ASSERT_NE(delegate->gridController(), nullptr);
    }

    bool pressHotKey() { return fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag); }
    PasteboardGridWindow &window() const { return delegate->gridController()->window(); }
    // The accessor is const, so the cast writes straight into the values the running program uses,
    // past the preferences file. Nothing announces such a change: a test has to call
    // updateGrid(true) or bring the grid up afterwards to see its effect.
    PreferenceValues &values() const { return const_cast<PreferenceValues &>(delegate->preferenceValues()); }
    ClipboardSetManager &sets() const { return delegate->setManager(); }

    // Reduces entries to their display texts, in list order, so that one comparison checks both
    // which clipboards are there and how they are arranged.
    static QStringList texts(const QList<ClipboardEntry> &list)
    {
        QStringList out;
        for (const ClipboardEntry &entry : list)
            out.append(entry.displayText());
        return out;
    }
};

// The help line offers the right click, which opens the cell's function
// menu, and names only the default modifiers, which window managers leave
// to applications.
TEST_F(GridRunningProgramTest, TheHelpLineOffersOnlyWhatTheGridDoes)
{
    launch();
    for (const char *text : {"one", "two"})
        copy(QString::fromLatin1(text));
    // The newest copy stands first, so index 1 is "one". Locking it gives the locked-only mode
    // below a cell 0 to right-click.
    sets().clipboards()[1].setLocked(true);

    struct Mode
    {
        const char *name;
        bool drag;
        int show;
        const char *prefix;
    };
    // Rearranging is offered only in the drag mode that shows all clipboards. With locked ones
    // only, the cells are a part of the set and the prefix drops back to pasting.
    const Mode modes[] = {
        {"normal", false, PasteboardGridWindow::ShowAll, "CLICK\u00a0to\u00a0Paste"},
        {"drag, all shown", true, PasteboardGridWindow::ShowAll, "DRAG\u00a0to\u00a0Paste\u00a0or\u00a0Rearrange"},
        {"drag, locked only", true, PasteboardGridWindow::ShowLockedOnly, "DRAG\u00a0to\u00a0Paste"},
    };
    // Words inside a hint are joined by no-break spaces and each hint ends in a plain space, so a
    // wrapped line can break between hints but not within one. The comparison is exact, so both
    // kinds of space matter.
    const QString gap = QStringLiteral("\u00a0\u00a0 ");
    const QString modifiers = QStringLiteral("\u00a0Paste\u00a0Separate:Ctrl\u00a0 "
                                             "\u00a0Paste\u00a0Together:Shift\u00a0 "
                                             "\u00a0Delete:Ctrl+Shift\u00a0 ");
    for (const Mode &mode : modes) {
        SCOPED_TRACE(mode.name);
        values().gDragMode = mode.drag;
        values().pasteMultipleShowTag = mode.show;
        // From the second round on the grid is still up, and a press need not be taken then.
        // Either a taken press or a displayed grid will do.
        ASSERT_TRUE(pressHotKey() || window().gridDisplayed());
        // The mode was changed behind the window's back, so the grid has to be rebuilt before its
        // help text is read.
        window().updateGrid(true);
        EXPECT_EQ(window().helpText(),
            QString::fromUtf8(mode.prefix) + gap + QStringLiteral("RIGHT\u00a0CLICK\u00a0for\u00a0menu") + gap +
                QStringLiteral("KEY\u00a0MODIFIERS:") + modifiers);

        QTest::mouseClick(window().grid()->cellAt(0), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        EntryMenu *menu = delegate->gridController()->cellMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        // An open popup takes the mouse input, so it has to go before the next round clicks a
        // cell.
        menu->hide();
    }
}

// Delivers enter, move and drop to \a target at \a pos, as the window
// system would during a drag; answers the drop's result.
Qt::DropAction dropOn(QWidget *target, QPoint pos, const QMimeData *mime)
{
    // Both actions are offered, so the target decides between copying and moving, and the returned
    // action tells which it took.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that refuses the enter is sent no move or drop. Refusal at any of the three stages
    // comes back as IgnoreAction, so a caller has one value to test.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // A drop event carries a proposed action from its construction on, even when nobody accepts
    // it. Without the isAccepted() check an ignored drop would look like a successful one.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Sends the event straight to the widget, without a search for the child under the pointer. The
// argument button is the one that changed and buttons is the state after the event: a press is
// Left with Left held, a move is none with Left held, a release is Left with none held.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// One saved panel frame: the preference key it is stored under, the text of the frame as origin
// and size, and the mode that makes the program use that key. The name becomes part of the test's
// name.
struct SavedFrame
{
    const char *name;
    const char *key;
    const char *frame;
    bool pasteMultiple;
    bool onScreen; ///< the frame meets the 1280 x 800 screen
};

class SavedGridFrameTest : public GridRunningProgramTest, public ::testing::WithParamInterface<SavedFrame>
{
protected:
    // Opens a new VXPrefs on the program's paths instead of asking the running program, so the
    // answer comes from what was written and not from the program's own values.
    QCborValue storedFrame() const
    {
        return VXPrefs(home.paths(), {}, QString(AppDelegate::applicationId))
            .objectForKey(QString::fromLatin1(GetParam().key));
    }
};

// The panel starts on the frame saved for its mode, and saving before it was
// ever shown keeps that frame, also one for a screen that is away now.
TEST_P(SavedGridFrameTest, TheSavedFrameIsWhereThePanelStartsAndIsNotOverwritten)
{
    const SavedFrame &saved = GetParam();
    const QString frame = QString::fromLatin1(saved.frame);
    launch([&](VXPrefs &prefs) {
        // The two switches are set to opposite values so that exactly one mode is on. For
        // "positioned" the user places the grid and paste-multiple is off, which goes with the key
        // "gridFrame".
        prefs.setBool(!saved.pasteMultiple, QString(Keys::allowMeToPositionGrid));
        prefs.setBool(saved.pasteMultiple, QString(Keys::pasteMultiple));
        prefs.setObject(frame, QString::fromLatin1(saved.key));
    });
    // The texts in the table are well-formed, so the parsed result is dereferenced without a
    // check. "{{300, 200}, {407, 250}}" gives the top left corner (300, 200).
    const QPoint topLeft = GridGeometry::rectFromString(frame)->topLeft();
    if (saved.onScreen) {
        EXPECT_EQ(window().geometry().topLeft(), topLeft);
    }

    // Has to come before the hotkey press. Once the grid has been shown, the panel may stand
    // somewhere else than the saved frame, and the save would no longer test the untouched case.
    delegate->save();
    EXPECT_EQ(storedFrame().toString(), frame);

    copy(QStringLiteral("one"));
    ASSERT_TRUE(pressHotKey());
    if (saved.onScreen) {
        EXPECT_EQ(window().geometry().topLeft(), topLeft) << "showing the grid moved it off its frame";
    } else {
        // The frame at x 5000 lies to the right of a screen 1280 wide, so showing the grid must
        // bring the panel back. QRect::contains() asks for the whole panel to be inside, not just
        // a corner. Where on the screen it lands is left open.
        EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(window().geometry())) << "the panel is on no screen";
    }
}

// The last argument turns each case's name into the suffix of its test name. GoogleTest takes only
// letters, digits and underscores there, and the names must differ within the suite.
INSTANTIATE_TEST_SUITE_P(Frames, SavedGridFrameTest,
    ::testing::Values(SavedFrame {"positioned", "gridFrame", "{{300, 200}, {407, 250}}", false, true},
        SavedFrame {"pasteMultiple", "gridFramePasteMultiple", "{{260, 180}, {407, 250}}", true, true},
        SavedFrame {"onAScreenThatIsAway", "gridFrame", "{{5000, 100}, {407, 250}}", false, false}),
    [](const ::testing::TestParamInfo<SavedFrame> &p) { return std::string(p.param.name); });

// "hello big world" is several words; a set written by an older table, or by
// another program, may say plain text.
constexpr MatchType kStaleType = MatchType::PlainText;
// The code that a new classification of the words must give. As it differs from the stale code
// written to disk, a list that was loaded without being classified shows up at once.
constexpr MatchType kFreshType = MatchType::MultipleWords;
const QString kWords = QStringLiteral("hello big world");

// Builds an entry that is complete except for its outdated code: display text and plain-text item
// hold the same words, while the match type is set by hand to the stale value.
ClipboardEntry staleWords()
{
    ClipboardEntry entry {kWords};
    PasteboardItem item;
    item.setData(QString(PasteboardTypes::PlainText), kWords.toUtf8());
    entry.setItems(ClipboardItems(QList<ClipboardItem> {item}));
    entry.setMatchType(toInt(kStaleType));
    return entry;
}

/// The code of the words in \a list; -100 when they are not in it.
qint64 codeOfWords(const ClipboardList &list)
{
    // Stops at the first match, so when the words are in the list twice it is the entry nearest
    // the front that counts.
    for (const ClipboardEntry &entry : list) {
        if (entry.displayText() == kWords)
            return entry.matchType();
    }
    return -100;
}

// One way for a list to become current. The function does the switching itself and returns the
// code it found, so the test body is the same for each case.
struct SetSwitch
{
    const char *name;
    /// Makes the set holding the stale words current in its own way and
    /// answers the code the words have then.
    std::function<qint64(GridRunningProgramTest &)> codeAfter;
};

// The strip under the title bar: help always, the sets only when there are
// several, in the order of the sets list; a set's button makes it current.
TEST_F(GridRunningProgramTest, TheSetStripOffersHelpAndChoosesAmongSeveralSets)
{
    launch();
    ASSERT_TRUE(pressHotKey());
    EXPECT_TRUE(window().setStrip()->shownSets().isEmpty()) << "one set: no set buttons";
    EXPECT_TRUE(window().setStrip()->helpButton()->isVisible());
    // The first program has to end before the second launch() writes new preferences and a new
    // store into the same home directory.
    delegate->quit();

    launch({}, [](ClipboardSetManager &store) {
        const SetsInfo *opened = store.setsInfo();
        ASSERT_NE(opened, nullptr);
        // The manager hands out its sets information as const, so a copy is extended and archived
        // to the sets file. The program started afterwards reads it from there.
        SetsInfo info = *opened;
        info.sets.append(ClipboardSet::named(QStringLiteral("Work")));
        info.sets.append(ClipboardSet::named(QStringLiteral("Alpha")));
        ASSERT_TRUE(store.files().archive(info.toCbor(), store.setsInfoPath()));
    });
    copy(QStringLiteral("in main"));
    ASSERT_TRUE(pressHotKey());
    ClipboardSetStrip &strip = *window().setStrip();
    EXPECT_EQ(
        strip.shownSets(), (QStringList {QStringLiteral("Main"), QStringLiteral("Work"), QStringLiteral("Alpha")}));
    QToolButton *main = nullptr;
    QToolButton *work = nullptr;
    // Buttons are recognised by their text, as the strip gives no access by set name. Both
    // pointers stay null when a button is missing, which the assertion after the loop catches.
    for (QToolButton *button : strip.findChildren<QToolButton *>()) {
        if (button->text() == QStringLiteral("Main"))
            main = button;
        else if (button->text() == QStringLiteral("Work"))
            work = button;
    }
    ASSERT_TRUE(main && work && main->isVisible() && work->isVisible());
    EXPECT_TRUE(main->isChecked());

    // A click on the button of the set that is already current must not act as a toggle: Main
    // stays current and keeps showing its clipboard.
    main->click();
    EXPECT_EQ(sets().clipboardSetsCurrentName(), QStringLiteral("Main"));
    EXPECT_EQ(texts(window().clipboardsDisplayed()), QStringList {QStringLiteral("in main")});

    work->click();
    EXPECT_EQ(sets().clipboardSetsCurrentName(), QStringLiteral("Work"));
    EXPECT_TRUE(window().clipboardsDisplayed().isEmpty());
    EXPECT_TRUE(work->isChecked());
}

// A grid of a few clipboards is narrower than the buttons of several sets:
// the panel widens so that no button is cut or lies on another.
TEST_F(GridRunningProgramTest, TheBarsOfANarrowGridKeepEveryButtonWhole)
{
    launch({}, [](ClipboardSetManager &store) {
        const SetsInfo *opened = store.setsInfo();
        ASSERT_NE(opened, nullptr);
        SetsInfo info = *opened;
        // Three long names next to "Main" make four buttons, while the single clipboard copied
        // below keeps the grid itself narrow. The strip's needs then decide the window's width.
        for (const char *name : {"Household", "Office Work", "Holidays"})
            info.sets.append(ClipboardSet::named(QString::fromLatin1(name)));
        ASSERT_TRUE(store.files().archive(info.toCbor(), store.setsInfoPath()));
    });
    copy(QStringLiteral("one"));
    ASSERT_TRUE(pressHotKey());

    ClipboardSetStrip &strip = *window().setStrip();
    ASSERT_EQ(strip.shownSets().size(), 4);
    EXPECT_GE(window().width(), strip.minimumSizeHint().width());
    int previousRight = -1;
    QList<QToolButton *> buttons = strip.findChildren<QToolButton *>();
    // findChildren() answers in the order of the object tree, not of the screen. The overlap check
    // compares each button with the one to its left, so they are sorted by x first.
    std::sort(buttons.begin(), buttons.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    for (QToolButton *button : std::as_const(buttons)) {
        if (!button->isVisible())
            continue;
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
        // QRect::right() is the last column inside the rectangle. A button at x 0 with width 40
        // ends at 39, so a neighbour at 40 passes and one at 39 overlaps. The start value -1 lets
        // the first button stand at 0.
        EXPECT_GT(button->x(), previousRight) << button->text().toStdString();
        EXPECT_LE(button->geometry().right(), strip.width()) << button->text().toStdString();
        previousRight = button->geometry().right();
    }
    const QRect grid = window().findChild<PasteboardsGrid *>()->geometry();
    EXPECT_GE(grid.left(), 0);
    EXPECT_LE(grid.right(), window().width());
}

// Each set brings back its own search text in the grid's field, also an empty one.
TEST_F(GridRunningProgramTest, TheSearchFieldShowsTheTextOfTheSetMadeCurrent)
{
    launch({}, [](ClipboardSetManager &store) {
        const SetsInfo *opened = store.setsInfo();
        ASSERT_NE(opened, nullptr);
        SetsInfo info = *opened;
        ClipboardSet side = ClipboardSet::named(QStringLiteral("Side"));
        // Side starts with a search text and Main without one, so going there and back checks both
        // that the field is filled and that it is cleared.
        side.searchField = QStringLiteral("invoice");
        info.sets.append(side);
        ASSERT_TRUE(store.files().archive(info.toCbor(), store.setsInfoPath()));
    });
    copy(QStringLiteral("one"));
    ASSERT_TRUE(pressHotKey());
    auto *chooser = window().findChild<QComboBox *>(QStringLiteral("titleBarSetsPopup"));
    ASSERT_NE(chooser, nullptr);
    // QComboBox emits activated() for a choice by the user and not for a change made in code, so
    // the signal is emitted by hand. An ASSERT in here leaves only the lambda; the calling test
    // goes on.
    const auto choose = [&](const QString &name) {
        const int at = chooser->findText(name);
        ASSERT_GE(at, 0) << name.toStdString();
        Q_EMIT chooser->activated(at);
        ASSERT_EQ(sets().clipboardSetsCurrentName(), name);
    };
    choose(QStringLiteral("Side"));
    EXPECT_EQ(window().searchField()->text(), QStringLiteral("invoice"));
    choose(QStringLiteral("Main"));
    EXPECT_EQ(window().searchField()->text(), QString()) << "Main shows the search text of Side";

    // What was typed in a set comes back with it.
    window().searchField()->setText(QStringLiteral("one"));
    // The field and the text kept with the set are set separately, so what follows tests the
    // bringing back of the text and not the path from typing to the set.
    sets().setSearchFieldText(QStringLiteral("one"));
    choose(QStringLiteral("Side"));
    choose(QStringLiteral("Main"));
    EXPECT_EQ(window().searchField()->text(), QStringLiteral("one"));
}

class MatchTypesOnSetSwitchTest : public GridRunningProgramTest, public ::testing::WithParamInterface<SetSwitch>
{
};

// Every way a list becomes current classifies its text again.
TEST_P(MatchTypesOnSetSwitchTest, TheListThatBecomesCurrentIsClassifiedAgain)
{
    launch({}, [](ClipboardSetManager &store) {
        const SetsInfo *opened = store.setsInfo();
        ASSERT_NE(opened, nullptr);
        SetsInfo info = *opened;
        info.sets.append(ClipboardSet::named(QStringLiteral("Side")));
        ASSERT_TRUE(store.files().archive(info.toCbor(), store.setsInfoPath()));
        // Both sets get the stale words on disk, so whichever list a case makes current, the words
        // in it begin with the outdated code.
        for (const char *name : {"Main", "Side"}) {
            ClipboardList list {staleWords()};
            store.writeClipboards(list, store.filePathForClipboardSet(QString::fromLatin1(name)));
        }
    });
    copy(QStringLiteral("one"));
    ASSERT_EQ(sets().clipboardSetsCurrentName(), QStringLiteral("Main"));
    EXPECT_EQ(GetParam().codeAfter(*this), toInt(kFreshType));
}

// The four cases differ in where the list comes from: start-up needs no further step because the
// launch made Main current, the chooser switches to Side, the injection works on Side's saved
// list, and the last case has Main changed on disk while the program runs.
INSTANTIATE_TEST_SUITE_P(Switches, MatchTypesOnSetSwitchTest,
    ::testing::Values(
        SetSwitch {"startUp",
            [](GridRunningProgramTest &program) -> qint64 { return codeOfWords(program.sets().clipboards()); }},
        SetSwitch {"gridSetChooser",
            [](GridRunningProgramTest &program) -> qint64 {
                EXPECT_TRUE(program.pressHotKey());
                auto *chooser = program.window().findChild<QComboBox *>(QStringLiteral("titleBarSetsPopup"));
                // GoogleTest's ASSERT macros need a function returning void, and these lambdas
                // return a number. The missing chooser or set is therefore handled by hand, with a
                // recorded failure and the "not found" value.
                const int side = chooser ? chooser->findText(QStringLiteral("Side")) : -1;
                if (side < 0) {
                    ADD_FAILURE() << "the grid offers no set \"Side\"";
                    return -100;
                }
                Q_EMIT chooser->activated(side);
                EXPECT_EQ(program.sets().clipboardSetsCurrentName(), QStringLiteral("Side"));
                return codeOfWords(program.sets().clipboards());
            }},
        SetSwitch {"injection",
            [](GridRunningProgramTest &program) -> qint64 {
                program.sets().injectPasteboardIntoSetNamed(QStringLiteral("Side"), false, QString());
                // The result is read from Side's saved list, so the saves have to be done before
                // it is looked up.
                program.sets().waitForSaves();
                return codeOfWords(program.sets().savedClipboardsForName(QStringLiteral("Side")));
            }},
        SetSwitch {"reloadAfterAnotherProgramWrote",
            [](GridRunningProgramTest &program) -> qint64 {
                // Another program on the same store puts the words into "Main";
                // the grid reads the list again when it comes up.
                ClipboardList main = program.sets().savedClipboardsForName(QStringLiteral("Main"));
                // Put in front on purpose: codeOfWords() takes the first match, which is then this
                // newly written stale entry and not words that were in Main before.
                main.prepend(staleWords());
                const QString folder = program.sets().filePathForClipboardSet(QStringLiteral("Main"));
                withStore(program.home.paths(),
                    [&](ClipboardSetManager &other, StoreFiles &) { other.writeClipboards(main, folder); });
                QFile metadata(folder + QStringLiteral("/metadata"));
                // QFile can set a file time only while the file is open. ReadWrite is used because
                // WriteOnly alone would empty the file.
                EXPECT_TRUE(metadata.open(QIODevice::ReadWrite));
                // Five seconds ahead makes the file clearly newer than what the program wrote
                // itself, also where file times are too coarse to tell two quick writes apart.
                metadata.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
                metadata.close();
                EXPECT_TRUE(program.pressHotKey());
                return codeOfWords(program.sets().clipboards());
            }}),
    [](const ::testing::TestParamInfo<SetSwitch> &p) { return std::string(p.param.name); });

// Where the dragged clipboard is let go and what the set must hold then. With savedAtOnce the test
// also looks at the saved list.
struct DragEnd
{
    const char *name;
    bool onTrash; ///< else after the last cell
    QStringList after; ///< the set once the drop is done
    bool savedAtOnce;
};

class DragAcrossARefreshTest : public GridRunningProgramTest, public ::testing::WithParamInterface<DragEnd>
{
};

// "three" is dragged; while the drag runs "four" is copied and the grid,
// which stays on screen in drag mode, refreshes: "three" moves to the second
// cell. The drop still acts on "three", and a rearrangement is saved.
TEST_P(DragAcrossARefreshTest, TheDropActsOnTheClipboardThatWasDragged)
{
    const DragEnd &end = GetParam();
    launch();
    for (const char *text : {"one", "two", "three"})
        copy(QString::fromLatin1(text));
    values().gDragMode = true;
    values().pasteMultipleShowTag = PasteboardGridWindow::ShowAll;
    ASSERT_TRUE(pressHotKey());
    PasteboardsGrid *grid = window().grid();
    ASSERT_EQ(texts(window().clipboardsDisplayed()).join(QLatin1Char(',')), QStringLiteral("three,two,one"));

    // Runs inside the drag's own event loop.
    bool dropped = false;
    // Has to be queued before the mouse events below. The move starts the drag, and that call does
    // not return until the drag ends, so code after it would be too late to copy or drop anything.
    QTimer::singleShot(0, grid, [&] {
        copy(QStringLiteral("four"));
        EXPECT_EQ(texts(window().clipboardsDisplayed()).join(QLatin1Char(',')), QStringLiteral("four,three,two,one"))
            << "the grid did not refresh during the drag";
        auto *drag = grid->findChild<QDrag *>();
        // An EXPECT and a null check instead of an ASSERT, because an early return would skip
        // QDrag::cancel() and leave the drag's loop running.
        EXPECT_NE(drag, nullptr) << "no drag runs";
        if (drag != nullptr) {
            QWidget *target = grid;
            QPoint at;
            if (end.onTrash) {
                target = grid->trashTarget();
                at = target->rect().center();
            } else {
                // After the refresh there are four cells, and cell 3 is the last. The point lies a
                // quarter of the width in from the right edge: for a cell from x 300 with width
                // 100, right() is 399 and the drop is at 374, past the middle, which places the
                // clipboard after that cell.
                const QRect last = grid->cellAt(3)->geometry();
                at = QPoint(last.right() - last.width() / 4, last.center().y());
            }
            dropped = dropOn(target, at, drag->mimeData()) != Qt::IgnoreAction;
        }
        // Ends the drag's event loop. Without it the mouse move that started the drag would not
        // return.
        QDrag::cancel();
    });
    const QPoint start = grid->cellAt(0)->geometry().center();
    sendMouse(grid, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Thirty pixels is beyond Qt's default drag distance of ten, so the press turns into a drag.
    // The whole drag, including the timer's work above, runs inside this call.
    sendMouse(grid, QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(grid, QEvent::MouseButtonRelease, start + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(dropped) << "the drop was refused";

    EXPECT_EQ(texts(sets().clipboards()), end.after);
    if (end.savedAtOnce) {
        // Nothing here asks for a save; the test merely waits for one. The saved order can match
        // only if the drop itself started the saving.
        sets().waitForSaves();
        EXPECT_EQ(texts(sets().savedClipboardsForName(QStringLiteral("Main"))), end.after)
            << "the new order is not saved";
    }
}

// Both results follow from "four, three, two, one", the order during the drag. Taking "three" away
// leaves "four, two, one", and moving it to the end adds it after "one". A drop that still went by
// the cell number 0 of the drag's start would act on "four" instead.
INSTANTIATE_TEST_SUITE_P(Drops, DragAcrossARefreshTest,
    ::testing::Values(
        DragEnd {"onTheTrash", true, {QStringLiteral("four"), QStringLiteral("two"), QStringLiteral("one")}, false},
        DragEnd {"afterTheLastCell", false,
            {QStringLiteral("four"), QStringLiteral("two"), QStringLiteral("one"), QStringLiteral("three")}, true}),
    [](const ::testing::TestParamInfo<DragEnd> &p) { return std::string(p.param.name); });

} // namespace

namespace {

/// The action titled \a title in \a menu, or nullptr.
QAction *actionTitled(const QMenu *menu, const QString &title)
{
    // Compares the full text, including trailing dots, and looks at this menu's own actions only.
    // Entries of a submenu are found by passing that submenu.
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

/// The gear menu's sets submenu, filled as when it opens.
QMenu *setsMenuOf(const PasteboardGridWindow &window)
{
    // The signals are emitted by hand because no menu is opened on screen. The gear menu goes
    // first, since its sets entry leads to the submenu that is filled next. Answers nullptr when
    // there is no such entry.
    Q_EMIT window.gridMenu()->aboutToShow();
    QAction *sets = actionTitled(window.gridMenu(), QStringLiteral("Clipboard Sets"));
    QMenu *menu = sets ? sets->menu() : nullptr;
    if (menu)
        Q_EMIT menu->aboutToShow();
    return menu;
}

/// Adds the sets \a names after "Main" to an open store.
void addSets(ClipboardSetManager &store, const QStringList &names)
{
    // Changes the sets file, not the manager's own information, so it belongs in a store seed that
    // runs before the program reads the file. The names keep their order, which next and previous
    // set rely on.
    const SetsInfo *opened = store.setsInfo();
    ASSERT_NE(opened, nullptr);
    SetsInfo info = *opened;
    for (const QString &name : names)
        info.sets.append(ClipboardSet::named(name));
    ASSERT_TRUE(store.files().archive(info.toCbor(), store.setsInfoPath()));
}

// The commands on the whole set are in the gear menu, enabled as in the tray
// menu, and act on the set; Quit is there for desktops without a tray.
TEST_F(GridRunningProgramTest, TheGearMenuHoldsTheWholeSetCommandsAndQuit)
{
    launch();
    for (const char *text : {"one", "two", "https://example.org/"})
        copy(QString::fromLatin1(text));
    // The order is the URL, "two", "one", so "two" is locked. With one locked, two unlocked and
    // one URL, each of the five commands has something to work on.
    sets().clipboards()[1].setLocked(true);
    // Locking an entry directly does not go through the manager, so its count of locked clipboards
    // is brought up to date here.
    sets().recountLockedClipboards();
    ASSERT_TRUE(pressHotKey());

    struct Case
    {
        const char *name;
        bool pasteMultiple;
        int show;
        bool enabled[5]; ///< delete all, delete unlocked, lock all, unlock all, go to all URLs
    };
    const Case cases[] = {
        {"normal", false, PasteboardGridWindow::ShowAll, {true, true, true, true, true}},
        {"paste multiple, all shown", true, PasteboardGridWindow::ShowAll, {true, true, true, true, true}},
        // The cells are part of the set: the commands would act on clipboards not shown.
        {"paste multiple, locked only", true, PasteboardGridWindow::ShowLockedOnly,
            {false, false, false, false, false}},
    };
    // Must stay in the order of Case::enabled, because the loop pairs the two by index.
    const QString titles[] = {QStringLiteral("Delete All Clipboards"), QStringLiteral("Delete Unlocked Clipboards"),
        QStringLiteral("Lock All Clipboards"), QStringLiteral("Unlock All Clipboards"),
        QStringLiteral("Go To All URLs")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        values().pasteMultiple = c.pasteMultiple;
        values().pasteMultipleShowTag = c.show;
        window().updateGrid(true);
        QMenu *menu = window().gridMenu();
        Q_EMIT menu->aboutToShow();
        for (int i = 0; i < 5; ++i) {
            QAction *action = actionTitled(menu, titles[i]);
            ASSERT_NE(action, nullptr) << titles[i].toStdString();
            EXPECT_EQ(action->isEnabled(), c.enabled[i]) << titles[i].toStdString();
        }
        EXPECT_NE(actionTitled(menu, QStringLiteral("Quit")), nullptr);
    }
    // The last case left the commands disabled, and a disabled QAction ignores trigger(). Back to
    // the normal mode before one is used.
    values().pasteMultiple = false;
    values().pasteMultipleShowTag = PasteboardGridWindow::ShowAll;
    window().updateGrid(true);

    // Every clipboard locked: nothing is left to lock, and unlocked none to delete.
    actionTitled(window().gridMenu(), titles[2])->trigger();
    // The command may do its work after trigger() has returned, so the test waits for the count
    // instead of reading it once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sets().lockedCount() == 3; }, 2000));
    EXPECT_TRUE(std::all_of(sets().clipboards().cbegin(), sets().clipboards().cend(),
        [](const ClipboardEntry &e) { return e.isLocked(); }));
    Q_EMIT window().gridMenu()->aboutToShow();
    EXPECT_FALSE(actionTitled(window().gridMenu(), titles[1])->isEnabled());
    EXPECT_FALSE(actionTitled(window().gridMenu(), titles[2])->isEnabled());

    actionTitled(window().gridMenu(), QStringLiteral("Quit"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate->isRunning(); }, 2000)) << "Quit did not end the program";
}

// The next and previous set are a key and a menu entry away in the grid.
TEST_F(GridRunningProgramTest, CtrlPageDownAndUpAndTheSetsMenuSwitchToTheNextAndPreviousSet)
{
    launch(
        {},
        [](ClipboardSetManager &store) {
            addSets(store, {QStringLiteral("Work"), QStringLiteral("Alpha")});
        },
        [](AppDelegate &app) { app.setTrayAvailability([] { return true; }); });
    copy(QStringLiteral("in main"));
    ASSERT_TRUE(pressHotKey());
    const auto current = [this] { return sets().clipboardSetsCurrentName(); };

    QTest::keyClick(window().grid(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(current(), QStringLiteral("Work"));
    // The set switched to takes the clipboard at once (so "in main" again).
    EXPECT_EQ(texts(window().clipboardsDisplayed()), texts(sets().clipboards())) << "the grid still shows Main";
    // The order is Main, Work, Alpha. From Work the first Page Up gives Main and the second wraps
    // round to Alpha.
    QTest::keyClick(window().grid(), Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(window().grid(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(current(), QStringLiteral("Alpha")) << "before the first set comes the last";

    QMenu *setsMenu = setsMenuOf(window());
    ASSERT_NE(setsMenu, nullptr);
    QAction *next = actionTitled(setsMenu, QStringLiteral("Switch to Next Set"));
    QAction *previous = actionTitled(setsMenu, QStringLiteral("Switch to Previous Set"));
    ASSERT_TRUE(next && previous);
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    next->trigger();
    EXPECT_EQ(current(), QStringLiteral("Main"));
    EXPECT_EQ(texts(window().clipboardsDisplayed()), QStringList {QStringLiteral("in main")});
    // The sets menu is filled when it opens, so after a switch the action is looked up again
    // instead of using the pointer from before.
    previous = actionTitled(setsMenuOf(window()), QStringLiteral("Switch to Previous Set"));
    ASSERT_NE(previous, nullptr);
    previous->trigger();
    EXPECT_EQ(current(), QStringLiteral("Alpha"));

    // The tray's sets menu has them too.
    ASSERT_NE(delegate->trayController(), nullptr);
    TrayController &tray = *delegate->trayController();
    // Alpha is current when the loop begins, so "next" wraps to Main and "previous" goes back to
    // Alpha. The second step depends on the first having worked.
    for (const auto &[entry, after] : {std::pair {"Switch to Next Set", "Main"}, {"Switch to Previous Set", "Alpha"}}) {
        tray.menuWillOpen();
        ASSERT_NE(tray.menu(), nullptr);
        QAction *action =
            tray.menu()->actionForPath({TrayMenu::currentSetTitle(current()), QString::fromLatin1(entry)});
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return current() == QString::fromLatin1(after); }, 2000)) << entry;
        EXPECT_TRUE(QTest::qWaitFor([&] { return tray.menu()->isVisible(); }, 2000))
            << "the tray menu did not open again for the next step";
        // The tray menu opens again after a switch. It is hidden so that the next round starts
        // from a closed menu, as the first did.
        tray.menu()->hide();
    }
}

// The arrow keys move a visible choice across the cells; Return pastes it as
// a click with the same modifiers would; a letter starts a search.
TEST_F(GridRunningProgramTest, TheKeyboardReachesEveryCell)
{
    launch([](VXPrefs &prefs) {
        // Shift locks, so Return's modifiers show in the set.
        FunctionShortcuts table;
        table.setShortcut(PasteFunction::Lock, FunctionShortcuts::ShiftMask);
        QCborArray stored;
        // CBOR integers are signed 64-bit values in Qt, hence the cast of the unsigned masks.
        for (const quint64 mask : table.toStored())
            stored.append(static_cast<qint64>(mask));
        prefs.setObject(stored, QString(Keys::shortcuts));
    });
    // More than nine: the digits reach only the first nine.
    for (int i = 1; i <= 12; ++i)
        copy(QStringLiteral("clip %1").arg(i));
    ASSERT_TRUE(pressHotKey());
    PasteboardsGrid *grid = window().grid();
    ASSERT_EQ(window().clipboardsDisplayed().size(), 12);
    const int columns = grid->numberOfColumns();
    const int rows = grid->numberOfRows();
    ASSERT_GE(rows, 2);
    ASSERT_GE(columns, 2);
    // Rows and columns depend on the layout the grid chose, so expected places are asked of the
    // grid instead of being written as fixed numbers.
    const auto at = [&](int row, int column) { return grid->indexForRow(row, column); };
    const auto key = [&](Qt::Key k) { QTest::keyClick(grid, k); };

    EXPECT_EQ(grid->keyboardIndex(), -1);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->keyboardIndex(), 0) << "the first arrow shows the first cell";
    EXPECT_TRUE(grid->cellAt(0)->keyboardCurrent());
    key(Qt::Key_Right);
    EXPECT_EQ(grid->keyboardIndex(), at(0, 1));
    EXPECT_FALSE(grid->cellAt(0)->keyboardCurrent()) << "two cells show the keyboard's place";
    // From row 0, column 1, Down leads to row 1, column 1. The first Left reaches column 0, and
    // the second must stay there and not go on to the end of the row above. Up then returns to the
    // first cell.
    key(Qt::Key_Down);
    EXPECT_EQ(grid->keyboardIndex(), at(1, 1));
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(grid->keyboardIndex(), at(1, 0)) << "the left edge stops it";
    key(Qt::Key_Up);
    EXPECT_EQ(grid->keyboardIndex(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(grid->keyboardIndex(), 11);
    key(Qt::Key_Home);
    EXPECT_EQ(grid->keyboardIndex(), 0);
    key(Qt::Key_PageDown);
    const int bottom = grid->keyboardIndex();
    EXPECT_EQ(bottom % (grid->useFewestColumns() ? rows : columns), 0) << "Page Down left the first column";
    EXPECT_GT(bottom, 0);
    // A further Down must have nowhere to go. If Page Down had stopped short of the column's end,
    // the index would move here.
    key(Qt::Key_Down);
    EXPECT_EQ(grid->keyboardIndex(), bottom) << "Page Down did not reach the column's last cell";
    key(Qt::Key_PageUp);
    EXPECT_EQ(grid->keyboardIndex(), 0);

    // The last cell, out of the digits' reach: Shift+Return locks it, Return pastes it.
    key(Qt::Key_End);
    const QString last = window().clipboardsDisplayed().at(11).displayText();
    QTest::keyClick(grid, Qt::Key_Return, Qt::ShiftModifier);
    // Looked up in the set by its text, which is unique among the copies, so the check does not
    // depend on where the entry stands after being locked.
    const auto lockedOne = std::find_if(sets().clipboards().cbegin(), sets().clipboards().cend(),
        [&](const ClipboardEntry &e) { return e.displayText() == last; });
    ASSERT_NE(lockedOne, sets().clipboards().cend());
    EXPECT_TRUE(lockedOne->isLocked()) << "Return did not apply its modifiers' function";
    EXPECT_TRUE(window().gridDisplayed());

    const int lastIndex = static_cast<int>(window().clipboardsDisplayed().size()) - 1;
    // Locking may have refreshed the grid, so the last cell is chosen again and its text read
    // again before Return pastes it.
    grid->setKeyboardIndex(lastIndex);
    const QString chosen = window().clipboardsDisplayed().at(lastIndex).displayText();
    // Drops the key strokes recorded so far, so that the Ctrl+V found below belongs to this paste.
    fake.keyEvents.clearEvents();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(window().gridDisplayed());
    EXPECT_EQ(pastedText(), chosen);
    EXPECT_TRUE(pastedWithCtrlV());

    // A letter goes into the search field, which marks the matches.
    fake.workspace.bringToFront(editor);
    ASSERT_TRUE(pressHotKey());
    QTest::keyClick(window().grid(), Qt::Key_C);
    EXPECT_EQ(window().focusWidget(), window().searchField());
    EXPECT_EQ(window().searchField()->text(), QStringLiteral("c"));
    EXPECT_TRUE(window().gridDisplayed()) << "typing pasted or closed the grid";
}

// Cells that fit the clipboards to the screen show the picture the clipboard
// holds, not the small stored thumbnail.
TEST_F(GridRunningProgramTest, TheLargestCellsShowThePictureOfTheItems)
{
    launch();
    PasteboardItem item;
    item.setData(QString(PasteboardTypes::Png), solidPng(1200, 900, Qt::darkCyan));
    fake.pasteboards.general().simulateCopy({item});
    delegate->checkClipboard();
    ASSERT_EQ(sets().clipboards().size(), 1);
    // For a picture the display item holds encoded image bytes, which is the small stored
    // thumbnail. std::get would throw if the entry had been taken for text.
    const QImage thumbnail = QImage::fromData(std::get<QByteArray>(sets().clipboards().at(0).displayItem()));
    ASSERT_FALSE(thumbnail.isNull());
    ASSERT_LE(thumbnail.width(), 160);

    // The small size checks the opposite: there the cell keeps the thumbnail unchanged, so the
    // large picture is not used for each size.
    for (const int size : {2, 10}) {
        SCOPED_TRACE(size);
        window().gridConfigurationChanged(size);
        ASSERT_TRUE(pressHotKey() || window().gridDisplayed());
        window().updateGrid(true);
        const PasteItem *cell = window().grid()->cellAt(0);
        if (size == 10) {
            EXPECT_GT(cell->cellImage().width(), thumbnail.width()) << "the cell shows the thumbnail";
        } else {
            EXPECT_EQ(cell->cellImage().size(), thumbnail.size());
        }
    }
}

} // namespace

namespace {

// The sets editor opened from the gear menu comes up over the grid, which
// stays up behind it and has the keyboard again once it closes.
TEST_F(GridRunningProgramTest, TheSetsEditorOfTheGearMenuLeavesTheGridUpAndGivesItTheKeyboardBack)
{
    launch({}, [](ClipboardSetManager &store) { addSets(store, {QStringLiteral("Work")}); });
    copy(QStringLiteral("one"));
    ASSERT_TRUE(pressHotKey());
    // The grid must really have the keyboard first; otherwise getting it back at the end would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QMenu *setsMenu = setsMenuOf(window());
    ASSERT_NE(setsMenu, nullptr);
    QAction *edit = actionTitled(setsMenu, QStringLiteral("Edit Clipboard Sets..."));
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    QDialog *setsEditor = delegate->setsEditor()->window();
    ASSERT_NE(setsEditor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(setsEditor));
    // Lets the grid handle its loss of activation before it is checked. A close in answer to that
    // could otherwise come after the checks and go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().isVisible()) << "the grid closed when the editor took the keyboard";
    EXPECT_TRUE(window().gridDisplayed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(*setsEditor, window()); }, 2000))
        << "the editor is behind the grid";

    setsEditor->reject();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window())) << "the grid did not get the keyboard back";
    EXPECT_TRUE(window().gridDisplayed());
    // The paste engine's modal state must end with the editor, not just the window.
    EXPECT_FALSE(delegate->pasteEngine()->runningModal());
}

} // namespace

namespace {

/// Answers Yes, keeping the window the question was to open over.
class ConfirmationOverWindow final : public DeleteConfirmationDialog
{
public:
    bool deleteConfirmedForClipboards(const QString &, QWidget *parent) override
    {
        // Stays null until a question is asked, and the counter beside it tells how often that
        // happened, so a test can wait for the question and then see which window it belongs to.
        over = parent;
        ++asked;
        return true;
    }
    QWidget *over = nullptr;
    int asked = 0;
};

// The whole-set commands of the gear menu ask over the grid, which stays up
// and has the keyboard again once answered.
TEST_F(GridRunningProgramTest, TheGearMenusDeleteConfirmationOpensOverTheGrid)
{
    ConfirmationOverWindow confirmation;
    launch({}, {}, [&](AppDelegate &app) { app.setDeleteConfirmationDialog(&confirmation); });
    for (const char *text : {"one", "two"})
        copy(QString::fromLatin1(text));
    // Index 0 is "two", the newer copy. Deleting the unlocked clipboards must therefore remove
    // "one" and leave "two".
    sets().clipboards()[0].setLocked(true);
    sets().recountLockedClipboards();
    // Without this switch the command need not ask at all, and the recorded window would stay
    // null.
    values().confirmDeleteUnlocked = true;
    ASSERT_TRUE(pressHotKey());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));

    QAction *deleteUnlocked = actionTitled(window().gridMenu(), QStringLiteral("Delete Unlocked Clipboards"));
    ASSERT_NE(deleteUnlocked, nullptr);
    Q_EMIT window().gridMenu()->aboutToShow();
    ASSERT_TRUE(deleteUnlocked->isEnabled());
    deleteUnlocked->trigger();
    // The question comes after trigger() has returned, from the event loop. Once the wait sees it
    // answered, the handler that asked has run to its end, so the set can be compared right away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmation.asked == 1; }, 2000));
    EXPECT_EQ(confirmation.over, &window()) << "the question opens behind the grid";
    EXPECT_EQ(texts(sets().clipboards()), QStringList {QStringLiteral("two")});
    EXPECT_TRUE(window().gridDisplayed());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
}

} // namespace
