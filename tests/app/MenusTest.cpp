/*
 * Runs the program on a fake platform and checks what its menus, windows and script commands do to
 * the clipboards. A fixture seeds preferences and a store on disk, launches the program in front
 * of an editor and copies a few texts. A test then opens a menu, looks up an entry by its titles,
 * triggers it and lets the event loop carry it out. Results are read from the set manager, the
 * fake pasteboard, the recorded key events and the recorded dialogs. Derived fixtures add scripted
 * file and print dialogs, or restart the program on the same files.
 */
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "TestImages.h"
#include "WindowStacking.h"
#include "app/AppDelegate.h"
#include "app/EditController.h"
#include "app/GridController.h"
#include "app/InstanceCommands.h"
#include "app/NotesController.h"
#include "app/PreferencesController.h"
#include "app/SearchController.h"
#include "app/SupportController.h"
#include "app/TransferController.h"
#include "app/TrayController.h"
#include "core/functions/FunctionNames.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "help/HelpViewerHandOver.h"
#include "platform/KeyCodes.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/grid/ClipboardSetStrip.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/grid/PasteboardsGrid.h"
#include "ui/menus/EntryMenu.h"
#include "ui/notes/EditClipboardWindow.h"
#include "ui/notes/NoteWindow.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/search/SearchWindow.h"
#include "ui/transfer/ClipboardPrinter.h"

#include <QCborValue>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace quillbox;
using namespace quillbox::test;

namespace {

namespace Keys = PreferenceKeys;

// The same constants are seeded into the preferences by SetUp() and pressed by the tests. A press
// with a code that was not seeded would not reach the function under test.
constexpr int kNKeyCode = 45;
constexpr int kFKeyCode = 3;

// Replaces the dialogs by two lists of what they would have said. Both callbacks run before the
// call returns, so a test can check the outcome right after the action that raised the dialog, and
// no window has to be closed.
class RecordingDialogs final : public StartupDialogs
{
public:
    void inform(const QString &title, const QString &message, std::function<void()> accepted) override
    {
        // Title and message are kept as one string with a line break between them. Tests compare
        // against "title\nmessage", so a check with startsWith() covers the title and the opening
        // of the message together.
        shown.append(title + QLatin1Char('\n') + message);
        // Accepting at once lets the program go on as if the user had dismissed the message. The
        // function must hold a callable, because it is called without a test for emptiness.
        accepted();
    }
    void choose(const QString &title, const QString &message, const QStringList &choices,
        std::function<void(int)> chosen) override
    {
        // A question is kept with its buttons as the last line, joined by a bar, for example "Mail
        // Program|Web Mail|Cancel". A test can therefore check the order of the buttons that the
        // answer's index refers to.
        asked.append(title + QLatin1Char('\n') + message + QLatin1Char('\n') + choices.join(QLatin1Char('|')));
        // The answer is read at the moment of the question, so a test sets choice before it
        // triggers the action that asks.
        chosen(choice);
    }
    QStringList shown;
    QStringList asked;
    // The starting value is not a valid index into the choices, so a test that cares about the
    // answer sets 0, 1 or 2 itself.
    int choice = -1; ///< what choose() answers
};

/// The program on the fake platform with widgets and a tray: an editor in
/// front, the main hotkey on Ctrl+/, and "one", "two", "three" copied in that
/// order (so the menu lists "three", "two", "one").
class MenusTest : public RunningProgramTest<RecordingDialogs>
{
public:
    // Preferences and store have to be on disk before the launch, because the program reads them
    // as it starts. The three copies follow the launch, since they are captured by the running
    // program. A fatal failure in here keeps the test body from running, so the bodies can use the
    // tray controller without checking it.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(writePreferences(home.paths(), [](VXPrefs &prefs) {
            seedSavingWithGridHotKey(prefs);
            // Besides the hotkey for the grid, the tests need the one that opens a note and the
            // one that suspends capture. Both use the Ctrl flag, which the presses in the tests
            // must repeat.
            enableHotKey(prefs, Keys::HotKey::N, kNKeyCode, kCommandHotKeyFlag);
            enableHotKey(prefs, Keys::HotKey::F, kFKeyCode, kCommandHotKeyFlag);
        }));
        seedNewStore(home.paths());
        // The program gets a function rather than a fixed answer. A test can change trayAvailable
        // later and call initBasedOnPreferences() to make the program ask again.
        ASSERT_NO_FATAL_FAILURE(launchInFrontOfEditor(
            [this](AppDelegate &app) { app.setTrayAvailability([this] { return trayAvailable; }); }));
        ASSERT_NE(delegate->trayController(), nullptr);
        // The newest copy goes to the head, so index 0 is "three", 1 is "two" and 2 is "one". Many
        // tests below pass these indices as plain numbers, so changing the texts or their order
        // here breaks them.
        for (const char *text : {"one", "two", "three"})
            copy(QString::fromLatin1(text));
    }

    TrayController &tray() const { return *delegate->trayController(); }
    PasteboardGridWindow &window() const { return delegate->gridController()->window(); }

    /// Opens the tray menu as a click on the icon does, chooses the entry at
    /// \a path and waits until it has been carried out.
    bool chooseInTray(const QStringList &path)
    {
        // Opening rebuilds the list, so the entry is looked up only afterwards. An action found
        // before this call would belong to the list of an earlier opening.
        tray().menuWillOpen();
        QAction *action = tray().menu()->actionForPath(path);
        // A path that does not exist and an entry that is greyed out both give false. Callers wrap
        // the call in ASSERT_TRUE, which stops the test before it checks the effect of a choice
        // that was never made.
        if (!action || !action->isEnabled())
            return false;
        // Triggering only records the choice. Its effect comes with the next turn of the event
        // loop, so without carryOutChoice() a caller would still see the old state.
        action->trigger();
        carryOutChoice();
        return true;
    }

    /// A choice is carried out from the event loop, once the menu has closed.
    static void carryOutChoice() { QCoreApplication::processEvents(); }

    // Lists the current set in its own order, so a position in the result is also the index that
    // clipboardChosenAtIndex() takes.
    QStringList texts() const
    {
        QStringList out;
        for (const ClipboardEntry &entry : delegate->setManager().clipboards())
            out.append(entry.displayText());
        return out;
    }

    // A second application beside the editor. It lets a test tell a paste that went to the
    // application in front when the menu opened from one that went to an application seen earlier.
    const ApplicationInfo browser {QStringLiteral("org.example.Browser"), QStringLiteral("Browser"), {}, 9};
    // Read by the function that SetUp() hands to the program. A change shows only once the program
    // looks again, which the tests bring about with initBasedOnPreferences().
    bool trayAvailable = true;
};

// Four changes of the front application happen before the paste: browser, editor, the program
// itself, and back. The paste has to reach the editor, which was in front when the menu opened,
// and neither the browser under the earlier grid nor the program's own menu.
TEST_F(MenusTest, ChoosingAClipboardInTheTrayPastesItWhereTheFocusWasWhenTheMenuOpened)
{
    ASSERT_NE(tray().icon(), nullptr);
    EXPECT_TRUE(tray().icon()->isVisible());
    // The grid was last shown over the browser; the editor is in front when the menu opens.
    fake.workspace.bringToFront(browser);
    // Showing the grid over the browser leaves an older target behind. If the tray took over that
    // target instead of noting the front application itself, the text would land in the browser.
    ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag));
    ASSERT_TRUE(window().isVisible());
    fake.workspace.bringToFront(editor);

    tray().menuWillOpen();
    EXPECT_FALSE(window().isVisible()) << "opening the tray menu puts the grid away";
    // The menu itself takes the focus while it is open.
    fake.workspace.bringToFront(ourselves());
    QAction *second = tray().menu()->actionForPath({QStringLiteral("two")});
    ASSERT_NE(second, nullptr);
    // The action is triggered directly and not through chooseInTray(), so the state between the
    // choice and its execution can be checked.
    second->trigger();
    EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty()) << "nothing is pasted while the menu still holds the keyboard";
    carryOutChoice();

    EXPECT_EQ(fake.workspace.frontmostApplication(), editor);
    EXPECT_EQ(pastedText(), QStringLiteral("two"));
    EXPECT_TRUE(pastedWithCtrlV());
}

// A path of two titles names a clipboard and then a function in its submenu, while a path of one
// title names a clipboard or a command for the whole set. The steps build on each other: typing
// changes nothing, then "two" is locked, "three" is deleted, and the last command removes "one".
TEST_F(MenusTest, TrayEntriesRunTheirFunctionOnTheirOwnClipboard)
{
    ASSERT_TRUE(chooseInTray({QStringLiteral("one"), QStringLiteral("Type As Unformatted Text")}));
    // Typed text may arrive in more than one event, so the pieces are joined before the
    // comparison. Other kinds of key events are skipped.
    QString typed;
    for (const FakeKeyEvents::Event &event : fake.keyEvents.events()) {
        if (const auto *text = std::get_if<FakeKeyEvents::TypedText>(&event))
            typed += text->text;
    }
    EXPECT_EQ(typed, QStringLiteral("one"));

    ASSERT_TRUE(chooseInTray({QStringLiteral("two"), QStringLiteral("Lock")}));
    ASSERT_TRUE(chooseInTray({QStringLiteral("three"), QStringLiteral("Delete")}));
    // Only the number and the membership are checked here, so the test does not depend on where
    // locking moves a clipboard.
    EXPECT_EQ(texts().size(), 2);
    EXPECT_FALSE(texts().contains(QStringLiteral("three")));
    // Comparing two truth values checks both directions at once: "two" must be locked, and each
    // other clipboard must not be.
    for (const ClipboardEntry &entry : delegate->setManager().clipboards())
        EXPECT_EQ(entry.isLocked(), entry.displayText() == QStringLiteral("two")) << entry.displayText().toStdString();

    // A set command names no clipboard; the locked one stays.
    ASSERT_TRUE(chooseInTray({QStringLiteral("Delete Unlocked Clipboards")}));
    EXPECT_EQ(texts(), QStringList {QStringLiteral("two")});
    // With the locked "two" as the one clipboard left, there is nothing unlocked to delete and
    // nothing more to lock, so both set commands must be greyed out. The menu is opened again
    // because the entries are made at opening.
    tray().menuWillOpen();
    EXPECT_FALSE(tray().menu()->actionForPath({QStringLiteral("Delete Unlocked Clipboards")})->isEnabled());
    EXPECT_FALSE(tray().menu()->actionForPath({QStringLiteral("Lock All Clipboards")})->isEnabled());
}

// The menu lists the clipboards as they were when it opened: an entry chosen
// acts on its own clipboard wherever it is by then, and on nothing once it is gone.
TEST_F(MenusTest, TrayEntriesFollowTheirClipboardThroughChangesMadeWhileTheMenuIsOpen)
{
    tray().menuWillOpen();
    QAction *deleteTwo = tray().menu()->actionForPath({QStringLiteral("two"), QStringLiteral("Delete")});
    ASSERT_NE(deleteTwo, nullptr);
    // "two" was at index 1 when the menu opened. This copy makes the list four, three, two, one,
    // so an entry that remembered its position would now delete "three".
    copy(QStringLiteral("four"));
    deleteTwo->trigger();
    carryOutChoice();
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("four"), QStringLiteral("three"), QStringLiteral("one")}));

    tray().menuWillOpen();
    QAction *pasteOne = tray().menu()->actionForPath({QStringLiteral("one")});
    QAction *lockOne = tray().menu()->actionForPath({QStringLiteral("one"), QStringLiteral("Lock")});
    ASSERT_TRUE(pasteOne && lockOne);
    // The list is four, three, one, so index 2 is the clipboard that both held actions name. After
    // the next copy index 2 holds "three", which an entry working by position would lock and
    // paste.
    delegate->clipboardChosenAtIndex(2, QStringLiteral("Delete"));
    copy(QStringLiteral("five"));
    for (QAction *action : {lockOne, pasteOne}) {
        action->trigger();
        carryOutChoice();
    }
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("five"), QStringLiteral("four"), QStringLiteral("three")}));
    EXPECT_EQ(delegate->setManager().lockedCount(), 0);
    EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty()) << "nothing was pasted";
}

// "Make A Copy" makes another clipboard: a menu naming the copy must not
// reach the original, nor the other way round.
TEST_F(MenusTest, ACopyIsAClipboardOfItsOwn)
{
    // The copy has the same text as its original, so the text cannot tell them apart and the check
    // has to go through the identity.
    ASSERT_TRUE(chooseInTray({QStringLiteral("two"), QStringLiteral("Make A Copy")}));
    const ClipboardList &clipboards = delegate->setManager().clipboards();
    ASSERT_EQ(texts().count(QStringLiteral("two")), 2);
    // A set drops duplicates, so it is as large as the list only if no two clipboards share an
    // identity. With four clipboards and one shared identity it would hold three.
    QSet<quint64> identities;
    for (const ClipboardEntry &entry : clipboards)
        identities.insert(entry.identity());
    EXPECT_EQ(identities.size(), clipboards.size());
}

TEST_F(MenusTest, TrayOptionsChangeAndKeepTheirSettings)
{
    ASSERT_TRUE(chooseInTray({QStringLiteral("Options"), QStringLiteral("Menu Size"), QStringLiteral("Six Lines")}));
    // The preference holds a code for the choice and not the number of lines: "Six Lines" is
    // stored as 2.
    EXPECT_EQ(delegate->preferenceValues().menuSize, 2);
    ASSERT_TRUE(chooseInTray({QStringLiteral("Options"), QStringLiteral("Delete After Pasting")}));
    EXPECT_TRUE(delegate->preferenceValues().deleteMode);
    // The check marks are read after a new opening, because the menu takes the state of the
    // options when it is rebuilt.
    tray().menuWillOpen();
    EXPECT_TRUE(
        tray()
            .menu()
            ->actionForPath({QStringLiteral("Options"), QStringLiteral("Menu Size"), QStringLiteral("Six Lines")})
            ->isChecked());
    EXPECT_TRUE(
        tray().menu()->actionForPath({QStringLiteral("Options"), QStringLiteral("Delete After Pasting")})->isChecked());
    // Stored with the preferences.
    VXPrefs stored(home.paths(), {}, QString(AppDelegate::applicationId));
    // The values come from a second preferences object opened on the same paths. It shares no
    // memory with the running program, so it shows what was really stored.
    EXPECT_EQ(stored.integerForKey(QString(Keys::menuSize)), 2);
    EXPECT_TRUE(stored.boolForKey(QString(Keys::deleteMode)));
}

// A mode switched in one place shows in every control that shows it.
TEST_F(MenusTest, DeleteModeSwitchedInTheTrayShowsInTheGridsGearAndBack)
{
    // The entry is searched anew at each use, so no pointer is held across a rebuild of the gear's
    // menu. The cast on the last return is needed because a lambda's returns must all deduce the
    // same type, and a bare nullptr has a type of its own.
    const auto gearEntry = [this] {
        for (QAction *action : window().gridMenu()->actions()) {
            if (action->text() == QStringLiteral("Delete Mode"))
                return action;
        }
        return static_cast<QAction *>(nullptr);
    };
    auto *gear = window().findChild<QToolButton *>(QStringLiteral("gridPopupButton"));
    ASSERT_NE(gear, nullptr);

    ASSERT_TRUE(chooseInTray({QStringLiteral("Options"), QStringLiteral("Delete After Pasting")}));
    ASSERT_TRUE(delegate->preferenceValues().deleteMode);
    ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag));
    ASSERT_NE(gearEntry(), nullptr);
    EXPECT_TRUE(gearEntry()->isChecked());
    // The multiplication sign U+00D7 in the button's text is the mark for delete mode. It has to
    // appear and vanish together with the check mark in the menu.
    EXPECT_TRUE(gear->text().contains(QChar(0x00d7))) << gear->text().toStdString();

    // The gear's entry now turns it off, as its mark says.
    gearEntry()->trigger();
    // One trigger must turn the mode off. If the gear kept a state of its own, still at off, its
    // first click would switch the mode on again and this would fail.
    EXPECT_FALSE(delegate->preferenceValues().deleteMode);
    EXPECT_FALSE(gear->text().contains(QChar(0x00d7)));
    tray().menuWillOpen();
    EXPECT_FALSE(
        tray().menu()->actionForPath({QStringLiteral("Options"), QStringLiteral("Delete After Pasting")})->isChecked());
}

// The preferences window allows one of the two; the gear's quick toggles too,
// or a click would type while the "p" hotkey pastes unformatted.
TEST_F(MenusTest, TheGearsPasteDefaultsTypeOrPasteUnformattedNeverBoth)
{
    ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag));
    QMenu *defaults = nullptr;
    for (QAction *action : window().gridMenu()->actions()) {
        if (action->text() == QStringLiteral("Defaults"))
            defaults = action->menu();
    }
    // The submenu stays null when no entry is titled "Defaults", and the assertion stops the test
    // before the lambda below uses it.
    ASSERT_NE(defaults, nullptr);
    const auto entry = [defaults](const char *title) {
        for (QAction *action : defaults->actions()) {
            if (action->text() == QLatin1StringView(title))
                return action;
        }
        return static_cast<QAction *>(nullptr);
    };
    QAction *type = entry("Type Text by Default");
    QAction *unformatted = entry("Paste Text Unformatted by Default");
    ASSERT_TRUE(type && unformatted);
    // This is a reference to the program's live values and not a copy, so each check below sees
    // the state after the latest click.
    const PreferenceValues &values = delegate->preferenceValues();

    // Both orders are tried. Type on and then unformatted on must leave only unformatted; type on
    // again must leave only type. Each time the other entry must also lose its check mark, not
    // just its value.
    type->trigger();
    unformatted->trigger();
    EXPECT_TRUE(values.pasteTextClipboardsAsUnformattedByDefault);
    EXPECT_FALSE(values.typeTextClipboardsByDefault);
    EXPECT_FALSE(type->isChecked());
    type->trigger();
    EXPECT_TRUE(values.typeTextClipboardsByDefault);
    EXPECT_FALSE(values.pasteTextClipboardsAsUnformattedByDefault);
    EXPECT_FALSE(unformatted->isChecked());

    // A click then types, as the one default on says.
    unformatted->trigger();
    // Events and front application are set up just before the click, so what is found afterwards
    // comes from this one click on the newest clipboard.
    fake.keyEvents.clearEvents();
    fake.workspace.bringToFront(ourselves());
    QTest::mouseClick(window().grid()->cellAt(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The paste happens in the event loop after the click, so the test waits up to two seconds for
    // it. The loop below then looks for typed text, which would mean that the other default was
    // followed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pastedWithCtrlV(); }, 2000));
    for (const FakeKeyEvents::Event &event : fake.keyEvents.events())
        EXPECT_FALSE(std::holds_alternative<FakeKeyEvents::TypedText>(event)) << "pasted unformatted, not typed";
}

// What changes the list comes back to it; a paste ends the visit.
TEST_F(MenusTest, TheTrayMenuOpensAgainAfterWhatChangesItsList)
{
    // The order of the rows matters, because each one works on what the earlier rows left. "two"
    // must be locked before "Unlock" is offered, the copy of "one" leaves a second "one" after the
    // deletion, and all clipboards are unlocked again before the last row empties the set.
    const QStringList reopening[] = {
        {QStringLiteral("two"), QStringLiteral("Lock")},
        {QStringLiteral("two"), QStringLiteral("Unlock")},
        {QStringLiteral("one"), QStringLiteral("Make A Copy")},
        {QStringLiteral("one"), QStringLiteral("Delete")},
        {QStringLiteral("Lock All Clipboards")},
        {QStringLiteral("Unlock All Clipboards")},
        {QStringLiteral("Options"), QStringLiteral("Menu Size"), QStringLiteral("Three Lines")},
        {QStringLiteral("Options"), QStringLiteral("Menu Size"), QStringLiteral("One Line")},
        {QStringLiteral("Delete Unlocked Clipboards")},
    };
    for (const QStringList &path : reopening) {
        SCOPED_TRACE(path.join(QStringLiteral(" > ")).toStdString());
        // The menu is hidden first, so seeing it visible afterwards can only mean that it opened
        // again after the choice.
        tray().menu()->hide();
        ASSERT_TRUE(chooseInTray(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tray().menu()->isVisible(); }, 2000));
    }
    tray().menu()->hide();
    // The last row of the table deleted all the unlocked clipboards, so a new one is needed for
    // the paste.
    copy(QStringLiteral("four"));
    ASSERT_TRUE(chooseInTray({QStringLiteral("four"), QStringLiteral("Paste As Is")}));
    // That something does not happen cannot be waited for with a condition. The short wait gives a
    // menu that wrongly reopens the time to do so.
    QTest::qWait(50);
    EXPECT_FALSE(tray().menu()->isVisible());
    EXPECT_EQ(pastedText(), QStringLiteral("four"));
}

// A click with modifiers on a clipboard entry does what the same click does
// on its cell in the grid: the function they choose, the clipboard's menu,
// or nothing.
TEST_F(MenusTest, ModifiersOnATrayEntryActAsOnAGridCell)
{
    // The constness is cast away to change the live values without going through the preferences
    // file. Nothing is told about the change here, so the tray has to look at the shortcuts when
    // it is opened or clicked.
    auto &values = const_cast<PreferenceValues &>(delegate->preferenceValues());
    FunctionShortcuts shortcuts;
    // The Menu function is bound to the modifier that arrives from Qt as MetaModifier, and Delete
    // to Shift. Alt stays unbound, which gives the case of a click that does nothing.
    shortcuts.setShortcut(PasteFunction::Menu, FunctionShortcuts::ControlMask); // Super
    shortcuts.setShortcut(PasteFunction::Delete, FunctionShortcuts::ShiftMask);
    values.gShortcuts.clear();
    // Shortcuts are kept as a list of signed 64-bit numbers while the table delivers unsigned
    // ones, so each mask is cast on its way into the list.
    for (const quint64 mask : shortcuts.toStored())
        values.gShortcuts.append(static_cast<qint64>(mask));

    EntryMenu *menu = tray().menu();
    // Each click starts from a freshly opened menu and sends real mouse events, because triggering
    // an action would carry no modifiers. The pointer moves to the entry before the press, since a
    // QMenu acts on the entry under the mouse.
    const auto click = [this, menu](const QString &title, Qt::KeyboardModifiers modifiers) {
        menu->hide();
        menu->popup(QPoint(10, 10));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction *entry = menu->actionForPath({title});
        EXPECT_NE(entry, nullptr);
        // The expectation above only reports a missing entry; this return keeps the lines below
        // from using a null pointer.
        if (!entry)
            return;
        // Cleared after the menu has opened, so the key events seen by the caller belong to this
        // click alone.
        fake.keyEvents.clearEvents();
        const QPoint at = menu->actionGeometry(entry).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, modifiers, at);
        QTest::qWait(50);
    };

    const QString two = QStringLiteral("two");
    click(two, Qt::AltModifier);
    EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty()) << "Alt chooses no function: nothing is pasted";
    EXPECT_EQ(texts().size(), 3);

    click(two, Qt::MetaModifier);
    EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty());
    // The function menu hangs on the clipboard's own entry, so its visibility shows that the click
    // opened the submenu instead of pasting.
    QMenu *functions = menu->actionForPath({two})->menu();
    EXPECT_TRUE(functions->isVisible()) << "the Menu modifiers open the clipboard's menu";

    click(two, Qt::ShiftModifier);
    // Shift is bound to Delete, so "two" is gone and the others stay in order. The plain click
    // that follows shows that an unmodified click still pastes.
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("three"), QStringLiteral("one")}));

    click(QStringLiteral("three"), Qt::NoModifier);
    EXPECT_TRUE(pastedWithCtrlV());
    EXPECT_EQ(pastedText(), QStringLiteral("three"));
}

// The entries show what the grid's cells show: the recognition mark, the
// label in its colours; a picture's entry says what it is.
TEST_F(MenusTest, TrayEntriesShowTheGridsMarksAndLabelsAndPicturesSayWhatTheyAre)
{
    copy(QStringLiteral("555-0134"));
    // One file is one pasteboard item that holds both its URL and its path. Copying two such items
    // together makes a single clipboard, whose entry shows both paths separated by a space.
    const auto file = [](const char *path) {
        return PasteboardItem {{QString(PasteboardTypes::FileUrl), QByteArray("file:///tmp/") + path},
            {QString(PasteboardTypes::FileNames), QByteArray("/tmp/") + path}};
    };
    fake.pasteboards.general().simulateCopy({file("a.txt"), file("b.txt")});
    delegate->checkClipboard();
    fake.pasteboards.general().simulateCopy(
        {PasteboardItem {{QString(PasteboardTypes::Png), solidPng(300, 200, Qt::red)}}});
    delegate->checkClipboard();
    ClipboardList &clipboards = delegate->setManager().clipboards();
    // With the newest first the list is picture, files, number, three, two, one. Index 2 is
    // therefore the number, which must have been recognised as such, and index 3 is the "three"
    // that gets the label.
    ASSERT_EQ(clipboards.size(), 6);
    ASSERT_EQ(clipboards.at(2).matchType(), 1);
    clipboards[3].setLabel(QStringLiteral("Work"));

    EntryMenu *menu = tray().menu();
    // The menu is opened only now, so that its entries already take the label into account. It has
    // to be exposed before its entries can be located and their pixels grabbed.
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction *number = menu->actionForPath({QStringLiteral("555-0134")});
    ASSERT_NE(number, nullptr);
    EXPECT_FALSE(number->icon().isNull()) << "the number's mark";
    EXPECT_TRUE(menu->actionForPath({QStringLiteral("two")})->icon().isNull()) << "a plain text has no mark";
    QAction *picture = menu->actionForPath({QStringLiteral("Picture")});
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->icon().isNull());
    QAction *files = menu->actionForPath({QStringLiteral("/tmp/a.txt /tmp/b.txt")});
    ASSERT_NE(files, nullptr);
    EXPECT_FALSE(files->icon().isNull());

    // The title of a labelled entry is a space, the label, a space and the text, so the lookup has
    // to use exactly this form.
    QAction *labelled = menu->actionForPath({QStringLiteral(" Work three")});
    ASSERT_NE(labelled, nullptr);
    const QImage shot = menu->grab(menu->actionGeometry(labelled)).toImage();
    // Counts the pixels of the grabbed entry for which the given test holds, so one picture serves
    // for both colours.
    const auto count = [&shot](const std::function<bool(const QColor &)> &matches) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                n += matches(shot.pixelColor(x, y)) ? 1 : 0;
        }
        return n;
    };
    // Ranges are used instead of exact colours, so blended edge pixels do not decide the result. A
    // pixel of red 60, green 200 and blue 80 counts, while a light grey of 200 in all three fails
    // on red. The text needs far fewer hits than the area behind it.
    EXPECT_GT(count([](const QColor &c) { return c.green() > 170 && c.red() < 90 && c.blue() < 120; }), 30)
        << "the label's green";
    EXPECT_GT(count([](const QColor &c) { return c.blue() > 200 && c.red() < 80 && c.green() < 150; }), 3)
        << "the label's blue text";
    const QImage markShot = menu->grab(menu->actionGeometry(number)).toImage();
    int markBlue = 0;
    for (int y = 0; y < markShot.height(); ++y) {
        for (int x = 0; x < markShot.width(); ++x) {
            const QColor c = markShot.pixelColor(x, y);
            // The comparisons joined by && are evaluated first, then the choice between 1 and 0,
            // and the addition last, so a pixel adds one only if all four limits hold.
            markBlue += c.blue() > 200 && c.red() < 40 && c.green() > 90 && c.green() < 150 ? 1 : 0;
        }
    }
    EXPECT_GT(markBlue, 20) << "the blue N badge";
    menu->hide();
}

TEST_F(MenusTest, QuitInTheTraySavesEverything)
{
    ASSERT_TRUE(chooseInTray({QStringLiteral("three"), QStringLiteral("Lock")}));
    // Writes texts and locks into one string, with an asterisk after a locked clipboard, such as
    // "three*". One comparison then covers contents, order and locks.
    const auto withLocks = [](const ClipboardList &clipboards) {
        QStringList out;
        for (const ClipboardEntry &entry : clipboards)
            out.append(entry.displayText() + (entry.isLocked() ? QStringLiteral("*") : QString()));
        return out.join(QLatin1Char(','));
    };
    const QString before = withLocks(delegate->setManager().clipboards());
    // Makes sure that there is a lock to be lost. Without it, a quit that saved no locks could
    // pass the comparison unnoticed.
    ASSERT_TRUE(before.contains(QStringLiteral("three*")));
    ASSERT_TRUE(chooseInTray({QStringLiteral("Quit")}));
    // This side comes from the saved set "Main" after the quit, and the other was noted from the
    // running program before it.
    EXPECT_EQ(withLocks(delegate->setManager().savedClipboardsForName(QStringLiteral("Main"))).toStdString(),
        before.toStdString());
    EXPECT_FALSE(delegate->checkClipboardsTimer()) << "the orderly quit ran";
}

// A picture in formatted text has no text: U+FFFC stands for it in the
// clipboard's text, and nothing the user reads shows it.
TEST_F(MenusTest, TheCommandLineAndAnUnformattedPasteShowAFormattedClipboardAsTheTrayMenuDoes)
{
    PasteboardItem html;
    // The clipboard has HTML and no plain text of its own, so its text is derived from the markup
    // and the picture becomes U+FFFC there.
    html.setData(QString(PasteboardTypes::Html), QByteArrayLiteral("<p>Hello <img src=\"a.png\"> world</p>"));
    fake.pasteboards.general().simulateCopy({html});
    delegate->checkClipboard();
    ASSERT_TRUE(delegate->setManager().clipboards().first().displayText().contains(QChar(0xFFFC)));

    tray().menuWillOpen();
    QString shown;
    for (QAction *action : tray().menu()->actions()) {
        if (action->text().contains(QStringLiteral("Hello")))
            shown = action->text();
    }
    // Two spaces remain because one stood before the picture and one after it, and only the
    // placeholder between them is left out. The title found here is the reference for all the
    // answers below.
    EXPECT_EQ(shown, QStringLiteral("Hello  world"));

    InstanceCommands commands(*delegate, fake.workspace);
    // A good answer is "ok " followed by a JSON object, so the first three characters are cut off
    // before parsing. An error answer fails the expectation and then yields an empty object.
    const auto answered = [&commands](const QString &command, const QJsonObject &arguments) {
        const QByteArray line = commands.answer({command, arguments, {}});
        EXPECT_TRUE(line.startsWith("ok ")) << line.constData();
        return QJsonDocument::fromJson(line.mid(3)).object();
    };
    const QJsonObject list = answered(QString(InstanceProtocol::list), {});
    EXPECT_EQ(
        list.value(QLatin1StringView("clipboards")).toArray().at(0).toObject().value(QLatin1StringView("text")), shown);
    // Scripts count clipboards from 1, so index 1 is the one that clipboardChosenAtIndex() calls
    // 0.
    EXPECT_EQ(
        answered(QString(InstanceProtocol::read), {{QStringLiteral("index"), 1}}).value(QLatin1StringView("text")),
        shown);
    const QJsonObject found =
        answered(QString(InstanceProtocol::search), {{QStringLiteral("text"), QStringLiteral("world")}});
    EXPECT_EQ(found.value(QLatin1StringView("clipboards")).toArray().at(0).toObject().value(QLatin1StringView("text")),
        shown);

    delegate->clipboardChosenAtIndex(0, QStringLiteral("Paste As Unformatted Text"));
    EXPECT_EQ(pastedText(), shown);
}

// Scripts read types by their MIME names, and a file list as text is one
// path a line, also one kept by an earlier version with CR between paths.
TEST_F(MenusTest, TheCommandLineSpeaksMimeTypesAndAFileListIsOnePathALine)
{
    // Gives each file both representations, its URL and its path, because the answers below are
    // checked once as URLs and once as plain paths.
    const auto file = [](const char *path) {
        PasteboardItem item;
        item.setData(QString(PasteboardTypes::FileUrl), QByteArray("file://") + path);
        item.setData(QString(PasteboardTypes::FileNames), QByteArray(path));
        return item;
    };
    fake.pasteboards.general().simulateCopy({file("/tmp/a b.txt"), file("/tmp/c.txt")});
    delegate->checkClipboard();
    PasteboardItem picture;
    picture.setData(QString(PasteboardTypes::Png), solidPng(20, 10, Qt::darkRed));
    fake.pasteboards.general().simulateCopy({picture});
    delegate->checkClipboard();
    // The picture was copied last, so it is at index 0 and the file list at 1. For a script these
    // are the clipboards 1 and 2, which is why read(1) and read(2) are used below.
    ASSERT_TRUE(delegate->setManager().clipboards().at(0).displaysImage());
    ASSERT_EQ(delegate->setManager().clipboards().at(1).matchType(), -2);

    InstanceCommands commands(*delegate, fake.workspace);
    // Leaving out the type asks for the clipboard as text, and naming one asks for its raw data.
    // The whole answer line is returned, so that the wording of an error can be compared too.
    const auto read = [&commands](int index, const QString &type = {}) {
        QJsonObject arguments {{QStringLiteral("index"), index}};
        if (!type.isEmpty())
            arguments.insert(QStringLiteral("type"), type);
        return commands.answer({QString(InstanceProtocol::read), arguments, {}});
    };
    // Data travels as base64 inside the JSON answer. An answer that is no valid JSON gives an
    // empty type and no bytes, so it fails the checks of the caller instead of crashing.
    const auto data = [](const QByteArray &answer) {
        const QJsonObject object = QJsonDocument::fromJson(answer.mid(3)).object();
        return std::pair {object.value(QLatin1StringView("type")).toString(),
            QByteArray::fromBase64(object.value(QLatin1StringView("data")).toString().toLatin1())};
    };
    // In a URI list each line ends with CR and LF, the last one included. The space in the path
    // comes back as it was copied.
    const QByteArray uris("file:///tmp/a b.txt\r\nfile:///tmp/c.txt\r\n");
    // The MIME name and two platform names ask for the same data, and the answer names the MIME
    // type whichever was used.
    for (const char *asked : {"text/uri-list", "public.file-url", "NSFilenamesPboardType"}) {
        SCOPED_TRACE(asked);
        const auto [type, bytes] = data(read(2, QString::fromLatin1(asked)));
        EXPECT_EQ(type, QStringLiteral("text/uri-list"));
        EXPECT_EQ(bytes, uris);
    }
    // The spelling in capitals shows that the case of a MIME name does not matter.
    for (const char *asked : {"image/png", "IMAGE/PNG", "public.png"}) {
        const auto [type, bytes] = data(read(1, QString::fromLatin1(asked)));
        EXPECT_EQ(type, QStringLiteral("image/png")) << asked;
        EXPECT_TRUE(bytes.startsWith("\x89PNG")) << asked;
    }
    // The error repeats the number and the type as asked and lists what the clipboard has, again
    // by MIME name.
    EXPECT_EQ(read(2, QStringLiteral("text/html")),
        QByteArray("error clipboard 2 has no text/html data; it has: text/uri-list\n"));

    // As text, whether captured now or kept with CR by an earlier version.
    ClipboardEntry &files = delegate->setManager().clipboards()[1];
    const QString lines = QStringLiteral("/tmp/a b.txt\n/tmp/c.txt");
    // The order of the two rounds matters: the second one writes the text with CR into the
    // clipboard and it stays there. The first round has to see the clipboard as it was captured.
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept with CR" : "captured now");
        if (kept)
            files.setTextRepresentation(QStringLiteral("/tmp/a b.txt\r/tmp/c.txt"));
        const QJsonObject text = QJsonDocument::fromJson(read(2).mid(3)).object();
        EXPECT_EQ(text.value(QLatin1StringView("text")).toString(), lines);
        // The script answer and the paste take separate routes to the text, so both are held
        // against the same lines.
        EXPECT_EQ(PasteEngine::plainTextForItem(files), lines) << "what a paste of its text writes";
    }
}

// No opener on the desktop: the user hears what is missing, once, however
// many addresses "Go To All URLs" tries, and not again for the next one.
TEST_F(MenusTest, OpeningAnAddressWithoutAnOpenerSaysWhatIsMissingOnce)
{
    for (const char *url : {"https://example.com/one", "https://example.com/two"}) {
        fake.pasteboards.general().simulateCopyText(QString::fromLatin1(url));
        delegate->checkClipboard();
    }
    const QString missing = QStringLiteral("xdg-open is not installed.");
    fake.workspace.setUrlOpenerMissing(missing);
    // Dialogs shown earlier stay in the list, so the test counts from here on.
    const qsizetype before = dialogs.shown.size();
    // Index -1 stands for no particular clipboard, as the function acts on the whole set. With the
    // call after it, three addresses fail to open, yet a single message may result.
    delegate->clipboardChosenAtIndex(-1, QString(FunctionNames::GoToAllUrls));
    delegate->clipboardChosenAtIndex(0, QString(FunctionNames::GoToUrl));
    ASSERT_EQ(dialogs.shown.size(), before + 1);
    EXPECT_EQ(dialogs.shown.last(),
        QStringLiteral("Cannot Open Addresses\nQuillbox could not open the address: xdg-open is not installed."));

    // Once it is there, addresses open.
    fake.workspace.setUrlOpenerMissing({});
    // The newest copy is at index 0, so the second address opens. It has to be the only one in the
    // list, which also shows that the failed attempts were not counted as opened.
    delegate->clipboardChosenAtIndex(0, QString(FunctionNames::GoToUrl));
    EXPECT_EQ(fake.workspace.openedUrls(), QList<QUrl> {QUrl(QStringLiteral("https://example.com/two"))});
}

// While a window of ours holds the keyboard the hotkeys rest; a script's
// show or paste waits too, instead of covering the window with the grid or
// pasting into it. Reading the clipboards still works.
// A set whose every place holds a locked clipboard has no room for another:
// a script's add and an import say so and fail, and the set stays as it was.
TEST_F(MenusTest, AddingOrImportingIntoASetFullOfLockedClipboardsFailsAndSaysWhy)
{
    // Three clipboards with a limit of three leave no free place, and once all are locked none can
    // make way for a new one.
    const_cast<PreferenceValues &>(delegate->preferenceValues()).saveCount = 3;
    delegate->clipboardChosenAtIndex(-1, QStringLiteral("Lock All Clipboards"));
    ASSERT_EQ(delegate->setManager().lockedCount(), 3);
    const QStringList before = texts();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("note.txt"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("from a file");
    written.close();

    InstanceCommands commands(*delegate, fake.workspace);
    const QByteArray added =
        commands.answer({QString(InstanceProtocol::add), {{QStringLiteral("text"), QStringLiteral("bmV3")}}, {}});
    // The answer must give the reason and name the set, so that whoever runs the script knows what
    // to unlock.
    EXPECT_TRUE(added.startsWith("error the clipboard was not added: every clipboard of the set \"Main\" is locked"))
        << added.constData();
    const QByteArray imported =
        commands.answer({QString(InstanceProtocol::importFile), {{QStringLiteral("path"), file}}, {}});
    EXPECT_TRUE(imported.startsWith("error ")) << imported.constData();
    EXPECT_EQ(texts(), before);

    // Opened from a file manager, the file is refused with the reason.
    dialogs.shown.clear();
    // Opening a file has no caller to send an answer to, so the same refusal has to come as a
    // dialog. The list was emptied just before, so exactly one message is expected.
    delegate->openFile(file);
    EXPECT_EQ(texts(), before);
    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join(u'|').toStdString();
    EXPECT_TRUE(dialogs.shown.first().contains(QStringLiteral("every clipboard of the set \"Main\" is locked")))
        << dialogs.shown.first().toStdString();
}

TEST_F(MenusTest, ShowAndPasteOfAScriptWaitForTheWindowThatHoldsTheKeyboard)
{
    const QByteArray refused("error A window of Quillbox is open (a note, the clipboard editor, the search or a file "
                             "chooser); the command can run once it is closed.\n");
    // Each row knows how to open and how to close its window, so one loop can run the same checks
    // on both.
    struct Window
    {
        const char *name;
        std::function<void()> open;
        std::function<void()> close;
    };
    const Window windows[] = {
        {"the note window", [this] { delegate->notesController()->displayEnterNoteDialog(); },
            [this] { delegate->notesController()->window().reject(); }},
        {"the search", [this] { delegate->searchController()->displayHotkeySearchDialog(); },
            [this] { delegate->searchController()->window().reject(); }},
    };
    InstanceCommands commands(*delegate, fake.workspace);
    for (const Window &window : windows) {
        SCOPED_TRACE(window.name);
        window.open();
        // This is the state that makes the commands wait. If the window did not set it, the
        // refusals below would have another cause or not come at all.
        ASSERT_TRUE(delegate->pasteEngine()->runningModal());
        // A paste first puts the clipboard on the pasteboard, so an unchanged count shows that it
        // was refused before anything was written.
        const qint64 changes = fake.pasteboards.general().changeCount();
        EXPECT_EQ(commands.answer({QString(InstanceProtocol::show), {}, {}}), refused);
        EXPECT_EQ(commands.answer({QString(InstanceProtocol::paste), {{QStringLiteral("index"), 1}}, {}}), refused);
        // The loop variable hides the fixture's method of the same name, so the grid has to be
        // reached through this.
        EXPECT_FALSE(this->window().isVisible());
        EXPECT_EQ(fake.pasteboards.general().changeCount(), changes) << "nothing was pasted";
        EXPECT_TRUE(commands.answer({QString(InstanceProtocol::list), {}, {}}).startsWith("ok "));
        window.close();
        ASSERT_FALSE(delegate->pasteEngine()->runningModal());
    }
    // The same command that was refused works once the windows are closed, so the refusal leaves
    // nothing behind.
    EXPECT_EQ(commands.answer({QString(InstanceProtocol::show), {}, {}}), QByteArray("ok The clipboards are shown.\n"));
    EXPECT_TRUE(window().isVisible());
}

// Copies are not taken while capture is suspended: the icon blinks and the
// grid's title says so until the same hotkey resumes it.
TEST_F(MenusTest, SuspendedCaptureBlinksTheTrayIconAndShowsInTheGridsTitle)
{
    ASSERT_NE(tray().icon(), nullptr);
    // The icon is drawn to a picture of fixed size, because two pictures can be compared pixel by
    // pixel and two icons cannot.
    const auto iconImage = [this] { return tray().icon()->icon().pixmap(32, 32).toImage(); };
    // Joins the texts of the labels that would show if the grid were on screen. Visibility is
    // asked relative to the window, so the function also works while the grid is hidden.
    const auto title = [this] {
        QStringList texts;
        for (const QLabel *label : window().findChildren<QLabel *>()) {
            if (label->isVisibleTo(&window()))
                texts.append(label->text());
        }
        return texts.join(QLatin1Char('|'));
    };
    const QImage capturing = iconImage();

    ASSERT_TRUE(fake.hotKeys.press(kFKeyCode, kCommandHotKeyFlag));
    ASSERT_TRUE(delegate->setManager().suspendSaving());
    const QImage suspended = iconImage();
    EXPECT_NE(suspended, capturing);
    EXPECT_TRUE(tray().icon()->toolTip().contains(QStringLiteral("suspended")));
    // Blinking is proved by two changes: away from the first suspended picture and back to it. The
    // check between them makes sure that neither phase looks like the icon of normal capture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return iconImage() != suspended; }, 2000));
    EXPECT_NE(iconImage(), capturing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return iconImage() == suspended; }, 2000));
    ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag));
    EXPECT_TRUE(title().contains(QStringLiteral("capture suspended"))) << title().toStdString();
    copy(QStringLiteral("not taken"));
    EXPECT_EQ(texts().size(), 3);

    ASSERT_TRUE(fake.hotKeys.press(kFKeyCode, kCommandHotKeyFlag));
    ASSERT_FALSE(delegate->setManager().suspendSaving());
    EXPECT_EQ(iconImage(), capturing);
    // Gives a blink that had not been stopped the time to change the icon again.
    QTest::qWait(600);
    EXPECT_EQ(iconImage(), capturing) << "the blinking stopped";
    EXPECT_FALSE(title().contains(QStringLiteral("suspended"))) << title().toStdString();

    // Resumed after a suspension in which nothing was copied, the next copy is taken.
    ASSERT_TRUE(fake.hotKeys.press(kFKeyCode, kCommandHotKeyFlag));
    ASSERT_TRUE(fake.hotKeys.press(kFKeyCode, kCommandHotKeyFlag));
    ASSERT_FALSE(delegate->setManager().suspendSaving());
    copy(QStringLiteral("taken"));
    EXPECT_EQ(texts().first(), QStringLiteral("taken"));
}

// With the icon switched off, the suspend hotkey still needs it to show
// what it did: it appears with the actions menu.
TEST_F(MenusTest, TheSuspendHotKeyKeepsAnIconWithTheActionsMenu)
{
    // The preference is changed in the store and then applied with initBasedOnPreferences(), since
    // writing it alone does not touch the running tray.
    delegate->prefs()->setBool(false, QString(Keys::menuBarIcon));
    ASSERT_TRUE(delegate->initBasedOnPreferences());
    ASSERT_NE(tray().icon(), nullptr);
    tray().menuWillOpen();
    QStringList titles;
    for (const QAction *action : tray().menu()->actions())
        titles.append(action->text());
    EXPECT_TRUE(titles.contains(QStringLiteral("Display Clipboard Grid"))) << titles.join(u'|').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Quit")));
    EXPECT_FALSE(titles.contains(QStringLiteral("two"))) << "no clipboards in the actions menu";
    ASSERT_TRUE(chooseInTray({QStringLiteral("Display Clipboard Grid")}));
    EXPECT_TRUE(window().isVisible());

    // With the suspend hotkey off as well, nothing needs the icon any more, so it has to go.
    delegate->prefs()->setBool(false, QString(Keys::hotKeyEnableKey(Keys::HotKey::F)));
    ASSERT_TRUE(delegate->initBasedOnPreferences());
    EXPECT_EQ(tray().icon(), nullptr);
}

TEST_F(MenusTest, WithoutATrayTheUserIsToldOnceAndNoIconPretends)
{
    trayAvailable = false;
    dialogs.shown.clear();
    // Applying the preferences twice shows that the message is not repeated each time the program
    // finds no tray.
    ASSERT_TRUE(delegate->initBasedOnPreferences());
    ASSERT_TRUE(delegate->initBasedOnPreferences());
    EXPECT_EQ(tray().icon(), nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().contains(QStringLiteral("no tray"))) << dialogs.shown.first().toStdString();
    EXPECT_TRUE(dialogs.shown.first().contains(QStringLiteral("Press Ctrl+/ to show your clipboards")))
        << dialogs.shown.first().toStdString();

    // A tray that shows up later gets the icon.
    trayAvailable = true;
    ASSERT_TRUE(delegate->initBasedOnPreferences());
    ASSERT_NE(tray().icon(), nullptr);
    // The count is still one: the arrival of the tray is not announced.
    EXPECT_EQ(dialogs.shown.size(), 1);
}

// --- The grid's cell menu --------------------------------------------------------------------

TEST_F(MenusTest, TheGridCellMenuRunsItsFunctionOnThatClipboard)
{
    ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag));
    // Cells count from 0 in the order of the list, so this is "two". Its neighbours must be the
    // ones left after the deletion.
    PasteItem *cell = window().grid()->cellAt(1);
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EntryMenu *menu = delegate->gridController()->cellMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->text());
    // Compares the whole menu as one string, so a missing, added or moved entry fails here. The
    // ellipses belong to the titles, and a lookup by path has to include them.
    EXPECT_EQ(titles.join(QLatin1Char('|')).toStdString(),
        "Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Make A "
        "Copy|Edit...|Lock|Delete|Print...|Export...");

    QAction *remove = menu->actionForPath({QStringLiteral("Delete")});
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    const QStringList left {QStringLiteral("three"), QStringLiteral("one")};
    // The function runs from the event loop after the menu has closed, so the test waits for the
    // result instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts() == left; }, 2000)) << texts().join(u'|').toStdString();
}

TEST_F(MenusTest, TheMenuModifiersWithAClickOrADigitOpenThatCellsMenu)
{
    auto &values = const_cast<PreferenceValues &>(delegate->preferenceValues());
    // The list is emptied first, because appending to it would leave the current shortcuts in
    // force beside those of this table.
    values.gShortcuts.clear();
    for (const quint64 mask : FunctionShortcuts::formerDefaults().toStored())
        values.gShortcuts.append(static_cast<qint64>(mask));
    // The grid is told of the new shortcuts explicitly, as the values were changed behind the
    // program's back.
    delegate->gridController()->applyPreferences();
    // "Menu" is Super in this table; both open the third cell's menu.
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"click",
            [this] {
                QTest::mouseClick(window().grid()->cellAt(2), Qt::LeftButton, Qt::MetaModifier, QPoint(20, 20));
            }},
        {"digit 3", [this] { QTest::keyClick(&window(), Qt::Key_3, Qt::MetaModifier); }},
    };
    // Each round shows the grid anew and reads the text of the third clipboard again, so it does
    // not depend on what the earlier round did to the list.
    for (const auto &[how, open] : ways) {
        ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag)) << how;
        const QString third = texts().at(2);
        fake.keyEvents.clearEvents();
        open();
        EntryMenu *menu = delegate->gridController()->cellMenu();
        ASSERT_NE(menu, nullptr) << how;
        EXPECT_TRUE(menu->isVisible()) << how;
        EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty()) << how << ": the menu opened and nothing was pasted";
        QAction *paste = menu->actionForPath({QStringLiteral("Paste As Unformatted Text")});
        ASSERT_NE(paste, nullptr) << how;
        // An open menu holds the focus for the program itself. The paste has to give it back to
        // the editor before the keys are sent.
        fake.workspace.bringToFront(ourselves());
        paste->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pastedWithCtrlV(); }, 2000)) << how;
        EXPECT_EQ(pastedText(), third) << how;
        menu->hide();
    }
}

TEST_F(MenusTest, InSelectModeTheCellMenuOnlySaysThatFunctionsActOnTheSelection)
{
    ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag));
    window().toggleSelectMode();
    // The entries are asked for directly, without opening the menu. A single disabled one means
    // that no function can be chosen for one cell while a selection is being made.
    const QList<MenuEntry> entries = delegate->gridController()->cellMenuEntries(0);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().title, QStringLiteral("(Can operate only on selected clipboards.)"));
    EXPECT_FALSE(entries.first().enabled);
    // The tray's submenus are not the grid's: they keep their functions.
    tray().menuWillOpen();
    EXPECT_NE(tray().menu()->actionForPath({QStringLiteral("two"), QStringLiteral("Delete")}), nullptr);
}

} // namespace

namespace {

TEST_F(MenusTest, SeveralLinesShowAsSeveralLinesAndALockedClipboardWithAPadlock)
{
    QStringList lines;
    // Seven lines are one more than the menu size chosen below, so the last one has to be cut off.
    for (int i = 1; i <= 7; ++i)
        lines.append(QStringLiteral("line %1 of a clipboard of several lines").arg(i));
    fake.pasteboards.general().simulateCopyText(lines.join(QLatin1Char('\n')));
    delegate->checkClipboard();
    ASSERT_TRUE(chooseInTray({QStringLiteral("two"), QStringLiteral("Lock")}));
    ASSERT_TRUE(chooseInTray({QStringLiteral("Options"), QStringLiteral("Menu Size"), QStringLiteral("Six Lines")}));

    // Opening rebuilds the menu, as a click on the icon does.
    EntryMenu *menu = tray().menu();
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The entry's title is the first six lines with their line breaks. A seventh line in the
    // title, or spaces in place of the breaks, would make the lookup fail.
    const QString sixLines = lines.mid(0, 6).join(QLatin1Char('\n'));
    QAction *entry = menu->actionForPath({sixLines});
    ASSERT_NE(entry, nullptr);
    const QFontMetrics metrics(menu->font());
    // The height shows that the lines are drawn below each other. The width is checked against
    // half of the six lines put side by side: a menu as wide as one line takes about a sixth of
    // that and passes.
    EXPECT_GE(menu->actionGeometry(entry).height(), 6 * metrics.lineSpacing());
    EXPECT_LT(menu->width(), metrics.horizontalAdvance(lines.mid(0, 6).join(QLatin1Char(' '))) / 2)
        << "as wide as the longest line, not as the lines side by side";

    QAction *locked = menu->actionForPath({QStringLiteral("two")});
    ASSERT_NE(locked, nullptr);
    // The padlock has to be an icon, and the unlocked "three" shows that the icon means the lock
    // and is not given to each entry.
    EXPECT_FALSE(locked->isCheckable()) << "no check box that looks like an option";
    EXPECT_FALSE(locked->icon().isNull());
    EXPECT_TRUE(menu->actionForPath({QStringLiteral("three")})->icon().isNull());
    menu->hide();
}

} // namespace

// --- A second start handing over ----------------------------------------------------------------

TEST_F(MenusTest, ASecondStartOpensTheTrayMenuOrWithoutATrayThePreferences)
{
    // The return value says where the second start was sent, and the menu itself appears later
    // from the event loop, so its visibility is waited for.
    EXPECT_EQ(delegate->anotherStartHandedOver(), AppDelegate::HandOver::TrayMenu);
    ASSERT_TRUE(QTest::qWaitFor([this] { return tray().menu()->isVisible(); }));
    EXPECT_FALSE(window().isVisible());
    EXPECT_NE(tray().menu()->actionForPath({QStringLiteral("three")}), nullptr) << "the menu lists no clipboards";
    tray().menu()->close();

    // Taking the tray away and applying the preferences leaves no menu to open, so the preferences
    // window has to serve.
    trayAvailable = false;
    ASSERT_TRUE(delegate->initBasedOnPreferences());
    EXPECT_EQ(delegate->anotherStartHandedOver(), AppDelegate::HandOver::Preferences);
    ASSERT_NE(delegate->preferencesController(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([this] { return delegate->preferencesController()->window()->isVisible(); }));
    EXPECT_FALSE(delegate->isRunning()) << "the program runs on while its preferences are open";
    // A start while the window is open brings it forward again.
    EXPECT_EQ(delegate->anotherStartHandedOver(), AppDelegate::HandOver::Preferences);
    // Closing the window sets the program running again, which the check before showed to be
    // stopped while the window was open.
    ASSERT_TRUE(delegate->preferencesController()->close());
    EXPECT_TRUE(delegate->isRunning());

    // After an orderly quit the program can no longer take over a start, and it has to say so
    // instead of opening a window.
    delegate->quit();
    EXPECT_EQ(delegate->anotherStartHandedOver(), AppDelegate::HandOver::NotRunning);
}

TEST_F(MenusTest, HelpInTheTrayAndTheGridsHelpButtonOpenTheViewerAtTheirPages)
{
    // Reads the settings file anew at each call, so it shows the anchor written by the latest
    // request for help.
    const auto anchorHandedOver = [this] {
        return QSettings(HelpViewerHandOver::settingsFile(home.paths().configHome), QSettings::IniFormat)
            .value(QString(HelpViewerHandOver::Anchor))
            .toString();
    };
    ASSERT_TRUE(chooseInTray({TrayMenu::kHelp}));
    ASSERT_EQ(fake.workspace.launchedApplications().size(), 1);
    EXPECT_TRUE(fake.workspace.launchedApplications().last().endsWith(QStringLiteral("/quillbox-help")));
    EXPECT_EQ(anchorHandedOver(), QStringLiteral("tray-menu"));

    delegate->pasteEngine()->showClipboards();
    ASSERT_TRUE(window().setStrip()->helpButton()->isVisible()) << "with one set too";
    window().setStrip()->helpButton()->click();
    // The second request launches the viewer again and only changes the anchor. A viewer that is
    // already open learns the new page from the file.
    EXPECT_EQ(fake.workspace.launchedApplications().size(), 2);
    EXPECT_EQ(anchorHandedOver(), QStringLiteral("grid"));
}

TEST_F(MenusTest, TheDebuggingReportGoesToTheClipboardOrTheMailProgram)
{
    // A clipboard capture leaves out, so the ignored-clipboards log has an entry.
    PasteboardItem passing;
    passing.setData(QString(PasteboardTypes::PlainText), QByteArrayLiteral("one-time code"));
    // The transient mark makes capture leave this copy out. Its text must then not turn up in the
    // report, although the log about ignored clipboards mentions the case.
    passing.setData(QString(PasteboardTypes::Transient), QByteArrayLiteral("1"));
    fake.pasteboards.general().simulateCopy({passing});
    delegate->checkClipboard();
    const QStringList before = texts();

    // The answer has to be set before the menu entry is chosen, because the question is answered
    // in the moment it is asked.
    dialogs.choice = 1; // "Web Mail"
    ASSERT_TRUE(chooseInTray({TrayMenu::kEmailTheAuthor}));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(dialogs.asked.last().startsWith(QStringLiteral("Debugging Information\nThis function produces")));
    EXPECT_TRUE(dialogs.asked.last().endsWith(QStringLiteral("\nMail Program|Web Mail|Cancel")));
    // No address of the build's that reaches nobody: the user chooses where the report goes.
    const QString address = SupportController::supportAddress();
    EXPECT_NE(address, QStringLiteral("support@example.org"));
    // The address may be empty in a build. The question then has to say that the user chooses the
    // recipient, and otherwise it has to name the address.
    EXPECT_TRUE(dialogs.asked.last().contains(address.isEmpty() ? QStringLiteral("you choose") : address))
        << dialogs.asked.last().toStdString();
    const auto items = fake.pasteboards.general().readItems(std::chrono::milliseconds {100});
    ASSERT_TRUE(items && items->size() == 1) << "exactly one item, the report";
    const QString report = QString::fromUtf8(items->first().data(QString(PasteboardTypes::PlainText)));
    EXPECT_TRUE(
        report.contains(QStringLiteral("--------------------------   Preferences   --------------------------")));
    EXPECT_TRUE(report.contains(QStringLiteral("\"saveClipboards\": true")));
    EXPECT_TRUE(report.contains(QStringLiteral("Ignore Clipboards Info (Most Recent First)")));
    // Two texts are looked for: one that capture ignored and one that is kept in the set. Neither
    // may be part of a report that leaves the machine.
    EXPECT_FALSE(report.contains(QStringLiteral("one-time code"))) << "no clipboard contents";
    EXPECT_FALSE(report.contains(QStringLiteral("three"))) << "no clipboard contents";
    EXPECT_TRUE(dialogs.shown.last().startsWith(QStringLiteral("Debugging Information\nThe debugging information is on "
                                                               "your clipboard.  Please paste it into an email to ")));
    // The report lies on the pasteboard like a copy by any other program. This check would take it
    // into the set if the program did not recognise its own writing.
    delegate->checkClipboard();
    EXPECT_EQ(texts(), before) << "the report is not kept as a clipboard";

    dialogs.choice = 0; // "Mail Program"
    ASSERT_TRUE(chooseInTray({TrayMenu::kEmailTheAuthor}));
    ASSERT_EQ(fake.workspace.openedUrls().size(), 1);
    const QUrl mail = fake.workspace.openedUrls().last();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), SupportController::supportAddress());

    dialogs.choice = 2; // "Cancel"
    // Counts the messages before the cancelled request, which must add none. The same number then
    // serves for the failed mail program, which must add exactly one.
    const int shown = static_cast<int>(dialogs.shown.size());
    ASSERT_TRUE(chooseInTray({TrayMenu::kEmailTheAuthor}));
    EXPECT_EQ(fake.workspace.openedUrls().size(), 1);
    EXPECT_EQ(dialogs.shown.size(), shown);

    // No mail program to open: the report is on the clipboard, and the user hears why.
    fake.workspace.refuseUrls(true);
    // Replaces the report left from the first part. Without this the old one would still be on the
    // pasteboard and the check below would pass even if nothing had been written.
    fake.pasteboards.general().simulateCopyText(QStringLiteral("before the report"));
    dialogs.choice = 0; // "Mail Program"
    ASSERT_TRUE(chooseInTray({TrayMenu::kEmailTheAuthor}));
    ASSERT_EQ(dialogs.shown.size(), shown + 1);
    EXPECT_TRUE(dialogs.shown.last().startsWith(
        QStringLiteral("Debugging Information\nNo mail program could be opened.  The debugging information is on "
                       "your clipboard.")))
        << dialogs.shown.last().toStdString();
    const auto fallback = fake.pasteboards.general().readItems(std::chrono::milliseconds {100});
    ASSERT_TRUE(fallback && fallback->size() == 1);
    // Only the opening is compared, because the two reports were made at different moments and
    // need not agree in full.
    EXPECT_EQ(QString::fromUtf8(fallback->first().data(QString(PasteboardTypes::PlainText))).left(40), report.left(40));
}

// --- Notes and editing ------------------------------------------------------------------------

TEST_F(MenusTest, TheNoteHotKeyOpensTheNoteWindowAndSaveAndPastePastesTheNoteWhereTheFocusWas)
{
    // The window object exists before it is first shown and is used again for later notes, so the
    // reference can be taken before the hotkey is pressed.
    NoteWindow &note = delegate->notesController()->window();
    ASSERT_TRUE(fake.hotKeys.press(kNKeyCode, kCommandHotKeyFlag));
    ASSERT_TRUE(note.isVisible());
    EXPECT_EQ(note.focusWidget(), note.noteField());
    EXPECT_TRUE(delegate->pasteEngine()->runningModal()) << "the hotkeys rest while the note is written";
    EXPECT_FALSE(note.saveAndPasteButton()->isEnabled()) << "an empty note saves nothing";

    note.noteField()->setPlainText(QStringLiteral("call Ann at 5"));
    note.labelField()->setText(QStringLiteral("todo"));
    // While the user writes, the program itself is in front. The paste has to bring the editor
    // back first, which the check of the front application confirms.
    fake.workspace.bringToFront(ourselves());
    note.saveAndPasteButton()->click();
    EXPECT_FALSE(note.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return pastedWithCtrlV(); }));

    EXPECT_EQ(fake.workspace.frontmostApplication(), editor);
    EXPECT_EQ(pastedText(), QStringLiteral("call Ann at 5"));
    // The paste put the note on the pasteboard, where capture could mistake it for a new copy. The
    // check runs here so that a second entry would show in the list.
    delegate->checkClipboard();
    // Notes start locked, and locked clipboards are grouped at the end.
    EXPECT_EQ(texts(),
        (QStringList {
            QStringLiteral("three"), QStringLiteral("two"), QStringLiteral("one"), QStringLiteral("call Ann at 5")}))
        << "the note is saved once, and its paste is not saved again";
    EXPECT_EQ(delegate->setManager().clipboards().at(3).label(), QStringLiteral("todo"));
    EXPECT_TRUE(delegate->setManager().clipboards().at(3).isLocked());
    EXPECT_FALSE(delegate->pasteEngine()->runningModal());
    EXPECT_TRUE(note.noteField()->toPlainText().isEmpty()) << "the window keeps nothing of the note";
}

TEST_F(MenusTest, NewNoteInTheTrayOpensTheNoteWindowAndEscapeSavesNothingAndGivesTheFocusBack)
{
    NoteWindow &note = delegate->notesController()->window();
    ASSERT_TRUE(chooseInTray({QStringLiteral("New Note...")}));
    ASSERT_TRUE(note.isVisible());
    EXPECT_FALSE(note.setChooserShown()) << "one set: nothing to choose";
    note.noteField()->setPlainText(QStringLiteral("never mind"));
    fake.workspace.bringToFront(ourselves());
    // Escape has to drop the text, give the focus back to the editor and end the state in which
    // the hotkeys rest.
    QTest::keyClick(&note, Qt::Key_Escape);

    EXPECT_FALSE(note.isVisible());
    EXPECT_EQ(fake.workspace.frontmostApplication(), editor);
    EXPECT_EQ(texts().size(), 3);
    EXPECT_FALSE(delegate->pasteEngine()->runningModal());

    // The grid's gear menu opens it too, and the grid stays up behind it.
    ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag));
    ASSERT_TRUE(window().isVisible());
    QAction *newNote = nullptr;
    for (QAction *action : window().gridMenu()->actions()) {
        if (action->text() == QStringLiteral("New Note..."))
            newNote = action;
    }
    ASSERT_NE(newNote, nullptr);
    newNote->trigger();
    EXPECT_TRUE(note.isVisible());
    EXPECT_TRUE(window().isVisible());
    // Giving up a note that was started from the grid must not close the grid behind it.
    note.reject();
    EXPECT_TRUE(window().isVisible());
}

TEST_F(MenusTest, AGeneratedPasswordBecomesALockedNote)
{
    NoteWindow &note = delegate->notesController()->window();
    delegate->notesController()->displayEnterNoteDialog();
    // The lock is switched off first, so finding it on afterwards can only come from generating
    // the password.
    note.lockedSwitch()->setChecked(false);
    // The entry is found by its data and not by its row. A value of 0 or less would mean the
    // resting entry or no match, and the chooser has to return to row 0 after use.
    const int sixteen = note.passwordChooser()->findData(116);
    ASSERT_GT(sixteen, 0);
    // QComboBox sends activated only for a choice by the user and not for one made in code, so the
    // test sends it itself.
    Q_EMIT note.passwordChooser()->activated(sixteen);
    EXPECT_EQ(note.noteField()->toPlainText().size(), 16);
    EXPECT_TRUE(note.isLocked());
    EXPECT_EQ(note.passwordChooser()->currentIndex(), 0);

    const QString password = note.noteField()->toPlainText();
    note.saveButton()->click();
    // The locked note goes behind the three unlocked clipboards, to index 3. value() gives an
    // empty text if the list is shorter, which fails the comparison instead of reading past the
    // end.
    ASSERT_EQ(texts().value(3), password);
    EXPECT_TRUE(delegate->setManager().clipboards().at(3).isLocked());
}

TEST_F(MenusTest, APasswordForASetWithNoUnlockedPlaceToSpareIsSavedUnlockedAndTheUserTold)
{
    // Three of the four places are locked. The note can have the last one, but locking it as well
    // would leave no place for the next copy, so it has to be saved without its lock.
    const_cast<PreferenceValues &>(delegate->preferenceValues()).saveCount = 4;
    delegate->clipboardChosenAtIndex(-1, QStringLiteral("Lock All Clipboards"));
    ASSERT_EQ(delegate->setManager().lockedCount(), 3);

    NoteWindow &note = delegate->notesController()->window();
    delegate->notesController()->displayEnterNoteDialog();
    Q_EMIT note.passwordChooser()->activated(note.passwordChooser()->findData(116));
    ASSERT_TRUE(note.isLocked());
    const QString password = note.noteField()->toPlainText();
    note.saveButton()->click();

    const ClipboardList &clipboards = delegate->setManager().clipboards();
    // The password is found by its text, because this test does not want to rely on the position
    // that an unlocked clipboard gets beside locked ones.
    const auto saved = std::find_if(clipboards.cbegin(), clipboards.cend(),
        [&password](const ClipboardEntry &entry) { return entry.displayText() == password; });
    ASSERT_NE(saved, clipboards.cend());
    EXPECT_FALSE(saved->isLocked());
    EXPECT_EQ(delegate->setManager().lockedCount(), 3);
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.shown.last().startsWith(QStringLiteral("The note was not locked\nEvery other clipboard of "
                                                               "the set \"Main\" is locked")))
        << dialogs.shown.last().toStdString();
}

// A set whose every place is locked has no room for the note: one alert
// says so (not a second one blaming the clipboard or a setting), and the
// note comes back in the window, to be saved once a place is free.
TEST_F(MenusTest, ANoteForASetFullOfLockedClipboardsIsToldOnceAndKeptByTheWindow)
{
    ClipboardSetManager &sets = delegate->setManager();
    const_cast<PreferenceValues &>(delegate->preferenceValues()).saveCount = 3;
    // The loop takes references, so the clipboards of the set itself are locked and not copies of
    // them. Grouping follows as a step of its own.
    for (ClipboardEntry &record : sets.clipboards())
        sets.lockClipboard(record);
    sets.groupLockedClipboards();
    ASSERT_EQ(sets.lockedCount(), 3);
    // The messages are counted from here, and the number is used again at the end to show that the
    // successful save adds none.
    const int shown = static_cast<int>(dialogs.shown.size());

    NoteWindow &note = delegate->notesController()->window();
    delegate->notesController()->displayEnterNoteDialog();
    note.noteField()->setPlainText(QStringLiteral("no room for me"));
    note.labelField()->setText(QStringLiteral("todo"));
    note.lockedSwitch()->setChecked(false);
    note.saveButton()->click();

    EXPECT_EQ(texts(), (QStringList {QStringLiteral("three"), QStringLiteral("two"), QStringLiteral("one")}));
    ASSERT_EQ(dialogs.shown.size(), shown + 1) << dialogs.shown.join(u'|').toStdString();
    EXPECT_TRUE(dialogs.shown.last().startsWith(QStringLiteral(
        "Clipboards full of locked clipboards.\nClipboard not saved: every clipboard of the set \"Main\" is locked")))
        << dialogs.shown.last().toStdString();
    EXPECT_FALSE(note.isVisible());
    EXPECT_FALSE(delegate->pasteEngine()->runningModal());

    // A place is freed; the window brings the note back as it was, once.
    sets.unlockClipboard(sets.clipboards()[0]);
    sets.groupLockedClipboards();
    delegate->notesController()->displayEnterNoteDialog();
    EXPECT_EQ(note.noteField()->toPlainText(), QStringLiteral("no room for me"));
    EXPECT_EQ(note.labelField()->text(), QStringLiteral("todo"));
    // The lock switch is part of what comes back. A new note would start locked, so finding it off
    // shows that the earlier state was restored.
    EXPECT_FALSE(note.isLocked());
    note.saveButton()->click();
    EXPECT_EQ(texts().first(), QStringLiteral("no room for me"));
    EXPECT_EQ(sets.clipboards().first().label(), QStringLiteral("todo"));
    EXPECT_EQ(dialogs.shown.size(), shown + 1);
    // The third opening must find an empty field, because the text was handed back once and has
    // been saved since.
    delegate->notesController()->displayEnterNoteDialog();
    EXPECT_TRUE(note.noteField()->toPlainText().isEmpty());
    note.reject();
}

/// The program with the sets "Main", "Work" and "Passwords", started again
/// as often as a test asks.
class NoteSetTest : public RunningProgramTest<RecordingDialogs>
{
public:
    // The sets are written to disk once, and start() is a method of its own so that a test can
    // launch again on the files the earlier run left.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            writePreferences(home.paths(), [](VXPrefs &prefs) { seedSavingWithGridHotKey(prefs); }));
        ASSERT_NO_FATAL_FAILURE(seedSets(home.paths(), {QStringLiteral("Work"), QStringLiteral("Passwords")}));
        start();
    }
    void start()
    {
        // The old program has to be gone before a new one opens the same files. No quit is called
        // here, so a bare start() acts as a restart after a sudden end; a test that wants the
        // orderly way calls quit() first.
        delegate.reset();
        ASSERT_NO_FATAL_FAILURE(
            launchInFrontOfEditor([](AppDelegate &app) { app.setTrayAvailability([] { return true; }); }));
    }
    NoteWindow &note() const { return delegate->notesController()->window(); }
    TrayController &tray() const { return *delegate->trayController(); }
    /// Chooses \a name (empty: "Current Set") in the open window's set chooser, as a click does.
    void chooseSet(const QString &name) const
    {
        const int row = note().setChooser()->findData(name);
        // findData() returns -1 for a set that is not offered, and the assertion keeps that from
        // being used as a row. Callers have to wrap the method in ASSERT_NO_FATAL_FAILURE for this
        // to stop them too.
        ASSERT_GE(row, 0);
        // Both steps are needed: setting the row changes what the chooser shows, and the signal
        // tells the program that the user chose it.
        note().setChooser()->setCurrentIndex(row);
        Q_EMIT note().setChooser()->activated(row);
    }
    // The current set is read from the running program and other sets from what was saved, so a
    // recent change to the current one is seen before it has been written.
    QStringList savedTexts(const QString &set) const
    {
        QStringList out;
        ClipboardSetManager &sets = delegate->setManager();
        for (const ClipboardEntry &entry :
            set == sets.clipboardSetsCurrentName() ? sets.clipboards() : sets.savedClipboardsForName(set))
            out.append(entry.displayText());
        return out;
    }
};

TEST_F(NoteSetTest, TheSetChosenForNotesOutlivesARestartAndAPasswordsSetIsForThatNoteOnly)
{
    // Chosen, and the program ends without an orderly quit.
    delegate->notesController()->displayEnterNoteDialog();
    ASSERT_TRUE(note().setChooserShown());
    ASSERT_NO_FATAL_FAILURE(chooseSet(QStringLiteral("Work")));
    note().reject();
    ASSERT_NO_FATAL_FAILURE(start());
    delegate->notesController()->displayEnterNoteDialog();
    EXPECT_EQ(note().chosenSet(), QStringLiteral("Work"));

    // "Current Set" is a choice of its own, not "Main".
    ASSERT_NO_FATAL_FAILURE(chooseSet(QString()));
    note().reject();
    // The current set is saved before the switch, so what it holds is not lost when "Work" takes
    // its place.
    delegate->setManager().saveCurrentClipboardSet();
    delegate->setManager().ClipboardsSetsMakeCurrent(QStringLiteral("Work"), true);
    delegate->notesController()->displayEnterNoteDialog();
    note().setNoteText(QStringLiteral("into the current set"));
    note().saveButton()->click();
    // A generated password goes to "Passwords", and the choice stays.
    delegate->notesController()->displayEnterNoteDialog();
    Q_EMIT note().passwordChooser()->activated(note().passwordChooser()->findData(116));
    // The chooser moves to "Passwords" for this one note. The choice stored for later notes must
    // remain the current set, which the check after the restart shows.
    EXPECT_EQ(note().chosenSet(), QStringLiteral("Passwords"));
    const QString password = note().noteText();
    note().saveButton()->click();
    EXPECT_EQ(savedTexts(QStringLiteral("Passwords")), QStringList {password});

    delegate->quit();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(delegate->setManager().clipboardSetsCurrentName(), QStringLiteral("Work"));
    delegate->notesController()->displayEnterNoteDialog();
    // An empty name means the current set. Had the choice been stored as the name of the set
    // current at that time, notes would go to "Main" now, and the last check would find them
    // there.
    EXPECT_TRUE(note().chosenSet().isEmpty()) << note().chosenSet().toStdString();
    note().setNoteText(QStringLiteral("after the restart"));
    note().saveButton()->click();
    EXPECT_TRUE(savedTexts(QStringLiteral("Work")).contains(QStringLiteral("after the restart")));
    EXPECT_TRUE(savedTexts(QStringLiteral("Work")).contains(QStringLiteral("into the current set")));
    EXPECT_TRUE(savedTexts(QStringLiteral("Main")).isEmpty());
}

// Entries and windows that outlive a turn of the event loop name their set
// too: once another set is current they change nothing, in either set.
TEST_F(NoteSetTest, TheTrayMenuAndTheEditorActOnNothingOnceAnotherSetIsCurrent)
{
    ClipboardSetManager &sets = delegate->setManager();
    for (const char *text : {"a", "b"})
        copy(QString::fromLatin1(text));
    tray().menuWillOpen();
    EntryMenu &menu = *tray().menu();
    // The three actions stand for three kinds: a command for the whole set, a function of one
    // clipboard, and a command in the submenu that carries the set's name. All are taken while
    // "Main" is current.
    const QList<QAction *> actions {menu.actionForPath({QStringLiteral("Delete All Clipboards")}),
        menu.actionForPath({QStringLiteral("b"), QStringLiteral("Delete")}),
        menu.actionForPath({TrayMenu::currentSetTitle(QStringLiteral("Main")), QStringLiteral("Lock Clipboard Set")})};
    ASSERT_FALSE(actions.contains(nullptr));
    EditClipboardWindow &edit = delegate->editController()->window();
    delegate->clipboardChosenAtIndex(0, QStringLiteral("Edit..."));
    ASSERT_TRUE(edit.isVisible());
    // The editor now holds a change to "b" of the set "Main" that has not been accepted yet.
    edit.textField()->setPlainText(QStringLiteral("edited"));

    sets.saveCurrentClipboardSet();
    sets.ClipboardsSetsMakeCurrent(QStringLiteral("Work"), true);
    // The new set gets a clipboard of its own. Without one, a deletion that hit the wrong set
    // would leave no trace.
    copy(QStringLiteral("w"));
    const QStringList work = savedTexts(QStringLiteral("Work"));
    ASSERT_TRUE(work.contains(QStringLiteral("w")));
    for (QAction *action : actions) {
        action->trigger();
        QCoreApplication::processEvents();
    }
    // Accepting the edit now must not write into "Work", whose first clipboard sits at the index
    // that the edited one had.
    edit.okButton()->click();

    EXPECT_EQ(savedTexts(QStringLiteral("Work")), work);
    EXPECT_FALSE(sets.currentClipboardSetIsLocked());
    // "Main" is read from what was saved, so writes still under way have to finish first. It must
    // hold both texts, with "b" unedited.
    sets.waitForSaves();
    EXPECT_EQ(savedTexts(QStringLiteral("Main")), (QStringList {QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(MenusTest, EditInAFunctionMenuOpensTheEditorAndItsOkChangesThatClipboard)
{
    ASSERT_TRUE(chooseInTray({QStringLiteral("two"), QStringLiteral("Edit...")}));
    EditClipboardWindow &edit = delegate->editController()->window();
    ASSERT_TRUE(edit.isVisible());
    EXPECT_EQ(edit.textField()->toPlainText(), QStringLiteral("two"));
    EXPECT_FALSE(edit.setChooserShown());
    EXPECT_EQ(edit.focusWidget(), edit.textField());

    edit.textField()->setPlainText(QStringLiteral("2"));
    edit.labelField()->setText(QStringLiteral("number"));
    fake.workspace.bringToFront(ourselves());
    // Return in the label field has to act like the Ok button.
    QTest::keyClick(edit.labelField(), Qt::Key_Return);

    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(fake.workspace.frontmostApplication(), editor);
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("three"), QStringLiteral("2"), QStringLiteral("one")}));
    // An edit keeps the clipboard's place, so it is still at index 1 and did not move to the head
    // like a new copy.
    const ClipboardEntry &edited = delegate->setManager().clipboards().at(1);
    EXPECT_EQ(edited.label(), QStringLiteral("number"));
    // The recognition ran again on the new text: "2" is a number, which "two" was not.
    EXPECT_EQ(edited.matchType(), 1);

    // It pastes as edited.
    delegate->clipboardChosenAtIndex(1, QStringLiteral("Paste"));
    EXPECT_EQ(pastedText(), QStringLiteral("2"));
    EXPECT_TRUE(pastedWithCtrlV());
}

// The editor's text field reads line ends, no-break spaces and line and
// paragraph separators back in forms of its own: a text the user left alone
// must stay exactly as copied, formatting, recognition and bytes.
TEST_F(MenusTest, EditingOnlyTheLabelLeavesTheClipboardAsCopied)
{
    const auto plain = [](const QString &text) {
        PasteboardItem item;
        item.setData(QString(PasteboardTypes::PlainText), text.toUtf8());
        return item;
    };
    // This clipboard has its text twice, plain and as HTML. An editor that wrote back its own
    // reading of the text would drop or contradict the formatted form.
    PasteboardItem formatted = plain(QStringLiteral("Hello\u00A0world\r\nagain"));
    formatted.setData(QString(PasteboardTypes::Html), QByteArrayLiteral("<b>Hello&nbsp;world</b><br>again"));
    const struct
    {
        const char *name;
        PasteboardItem item;
        QString text;
    } cases[] = {
        {"CRLF and CR line ends", plain(QStringLiteral("first\r\nsecond\rthird")),
            QStringLiteral("first\r\nsecond\rthird")},
        {"no-break space and separators", plain(QStringLiteral("a\u00A0b\u2028c\u2029d")),
            QStringLiteral("a\u00A0b\u2028c\u2029d")},
        {"formatted text", formatted, QStringLiteral("Hello\u00A0world\r\nagain")},
    };
    EditClipboardWindow &edit = delegate->editController()->window();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake.pasteboards.general().simulateCopy({c.item});
        delegate->checkClipboard();
        // Taken as a copy and not a reference, since the entry in the set is about to be changed
        // and would otherwise be compared with itself.
        const ClipboardEntry before = delegate->setManager().clipboards().first();
        ASSERT_FALSE(before.displayOnlyAsUnformatted());

        delegate->clipboardChosenAtIndex(0, QStringLiteral("Edit..."));
        ASSERT_TRUE(edit.isVisible());
        // Only the label is touched. The text field holds its own reading, in which for example CR
        // and LF have become one line break, so the program has to tell this from a change made by
        // the user.
        edit.labelField()->setText(QStringLiteral("labelled"));
        edit.okButton()->click();
        ASSERT_FALSE(edit.isVisible());

        const ClipboardEntry &after = delegate->setManager().clipboards().first();
        EXPECT_EQ(after.label(), QStringLiteral("labelled"));
        EXPECT_TRUE(after.displayItem() == before.displayItem()) << after.displayText().toStdString();
        EXPECT_EQ(after.displayOnlyAsUnformatted(), false);
        EXPECT_EQ(after.matchType(), before.matchType());
        EXPECT_EQ(after.textRepresentation(), before.textRepresentation());

        delegate->clipboardChosenAtIndex(0, QStringLiteral("Paste"));
        // The last check goes through the paste, so it also covers what other programs receive and
        // not just what the set holds.
        EXPECT_EQ(pastedText(), c.text) << "pasted as copied";
    }
}

TEST_F(MenusTest, TheHotKeysRestUntilTheLastOfTheNoteWindowAndTheEditorHasClosed)
{
    NoteWindow &note = delegate->notesController()->window();
    EditClipboardWindow &edit = delegate->editController()->window();
    delegate->notesController()->displayEnterNoteDialog();
    delegate->clipboardChosenAtIndex(0, QStringLiteral("Edit..."));
    ASSERT_TRUE(note.isVisible());
    ASSERT_TRUE(edit.isVisible());

    // Closing the first of two open windows must not end the resting state. A plain flag that each
    // window clears on closing would fail here.
    note.reject();
    EXPECT_TRUE(delegate->pasteEngine()->runningModal()) << "the editor is still open";
    // Either result counts as resting: the press is not accepted, or it is accepted and opens no
    // window.
    EXPECT_FALSE(fake.hotKeys.press(kNKeyCode, kCommandHotKeyFlag) && note.isVisible());
    edit.reject();
    EXPECT_FALSE(delegate->pasteEngine()->runningModal());
    ASSERT_TRUE(fake.hotKeys.press(kNKeyCode, kCommandHotKeyFlag));
    EXPECT_TRUE(note.isVisible());
}

TEST_F(MenusTest, SaveAndPasteOverTheGridPastesWhereTheFocusWasAndTheGridComesBack)
{
    ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag));
    ASSERT_TRUE(window().isVisible());
    NoteWindow &note = delegate->notesController()->window();
    delegate->notesController()->displayEnterNoteDialog();
    note.noteField()->setPlainText(QStringLiteral("over the grid"));
    // The grid stays on screen during the paste, so the keyboard has to go to the editor and the
    // grid must not be taken for closed. Both its window and the engine's record of it are checked
    // at the end.
    note.saveAndPasteButton()->click();
    EXPECT_TRUE(window().isVisible()) << "the grid stays up while the note is pasted";
    ASSERT_TRUE(QTest::qWaitFor([this] { return pastedWithCtrlV(); }));
    EXPECT_EQ(pastedText(), QStringLiteral("over the grid"));
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(delegate->pasteEngine()->gridDisplayed());
    EXPECT_FALSE(delegate->pasteEngine()->runningModal());
}

namespace {

// --- Export, import and print ----------------------------------------------------------------

/// What a poppler tool prints for \a arguments; empty when it fails.
QByteArray poppler(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that is missing, takes longer than thirty seconds or reports failure gives an empty
    // result. Callers then fail on their own checks of the output.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// Puts scripted functions in place of the file chooser and the print dialog. A test sets what is
// chosen and what happens while the dialog is open, and the program's own export and print code
// does the rest.
class TransferMenusTest : public MenusTest
{
public:
    void SetUp() override
    {
        // The base has to go first, because it launches the program whose transfer controller
        // receives the hooks.
        MenusTest::SetUp();
        TransferController::Hooks hooks;
        // Notes the formats and the name that the program proposes, then plays the time the dialog
        // is open. The choice is read only after that, so whileDialogOpen may still change it.
        hooks.chooseExportFile = [this](const QList<ExportFormat> &formats, const QString &name, QWidget *parent) {
            offered = formats;
            suggested = name;
            // The file chooser holds the focus while it is open.
            fake.workspace.bringToFront(ourselves());
            whileDialogOpen(parent);
            return chosen;
        };
        hooks.print = [this](QPrinter &printer, const PrintContent &content, QWidget *parent) {
            fake.workspace.bringToFront(ourselves());
            whileDialogOpen(parent);
            // Printing goes to a PDF file that the tests can measure. The output is set before the
            // printer is prepared, and preparing and printing are done by the same functions the
            // program uses.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            ClipboardPrinter::preparePrinter(printer, content);
            return ClipboardPrinter::print(printer, content);
        };
        delegate->transferController()->setHooks(hooks);
    }
    /// The printed page as a picture of \a dpi.
    QImage printedPage(int dpi) const
    {
        // With -singlefile the tool writes one page under the given prefix plus ".png" and adds no
        // page number. If it fails there is no such file, and the returned picture is null.
        const QString prefix = folder.filePath(QStringLiteral("page"));
        poppler(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                prefix});
        return QImage(prefix + QStringLiteral(".png"));
    }

    // Must stay declared before the path below it, since members are initialised in this order and
    // the path is built from the folder.
    QTemporaryDir folder;
    QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    std::optional<ExportFileDialog::Choice> chosen;
    QList<ExportFormat> offered;
    QString suggested;
    /// Runs as the dialog would, over \a parent.
    std::function<void(QWidget *parent)> whileDialogOpen = [](QWidget *) {};
};

// The file chooser and the print dialog are windows of ours: opened from the
// grid's cell menu they take the keyboard from the grid, which must not close
// for it. "Export..." closes the grid first, as a paste does, unless the grid
// stays on screen for the next paste.
TEST_F(TransferMenusTest, TheGridComesBackAfterThePrintDialogOrTheFileChooserItKept)
{
    const struct
    {
        const char *function;
        bool pasteMultiple;
        bool gridKept;
    } cases[] = {
        {"Print...", false, true},
        {"Print...", true, true},
        {"Export...", false, false},
        {"Export...", true, true},
    };
    chosen = ExportFileDialog::Choice {folder.filePath(QStringLiteral("two.txt")), ExportFormat::Text};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.function) + (c.pasteMultiple ? " in paste-multiple mode" : ""));
        // The mode is changed in the live values for each row, and the editor is brought to the
        // front again so that each round starts with the same focus.
        const_cast<PreferenceValues &>(delegate->preferenceValues()).pasteMultiple = c.pasteMultiple;
        fake.workspace.bringToFront(editor);
        ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::mouseClick(window().grid()->cellAt(1), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        QAction *entry = delegate->gridController()->cellMenu()->actionForPath({QString::fromLatin1(c.function)});
        ASSERT_NE(entry, nullptr);

        bool dialogShown = false;
        bool gridShownMeanwhile = false;
        bool dialogInFront = false;
        QWidget *over = nullptr;
        whileDialogOpen = [&](QWidget *parent) {
            over = parent;
            // Nothing activates it here: the program must bring it forward.
            QDialog dialog(parent);
            // The timer fires inside the event loop of exec() below, so the checks run while the
            // dialog is really open. Rejecting it there ends exec(); without that the test would
            // hang.
            QTimer::singleShot(0, &dialog, [&] {
                dialogShown = QTest::qWaitForWindowActive(&dialog);
                gridShownMeanwhile = window().isVisible();
                // With the grid closed there is nothing the dialog could be behind, so the
                // stacking is looked at only while both are on screen.
                dialogInFront =
                    !gridShownMeanwhile || QTest::qWaitFor([&] { return stackedAbove(dialog, window()); }, 2000);
                dialog.reject();
            });
            dialog.exec();
        };
        entry->trigger();
        // The entry's function runs from the event loop, so nothing has happened yet when
        // trigger() returns. One more turn of the loop lets the program finish after the dialog
        // has closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogShown; }));
        QCoreApplication::processEvents();

        EXPECT_EQ(gridShownMeanwhile, c.gridKept);
        // Over the grid, which stays above other windows, or it opens behind it.
        EXPECT_EQ(over, c.gridKept ? &window() : nullptr);
        EXPECT_TRUE(dialogInFront) << "the dialog is behind the grid";
        EXPECT_EQ(window().isVisible(), c.gridKept);
        EXPECT_EQ(delegate->pasteEngine()->gridDisplayed(), c.gridKept);
        if (c.gridKept)
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window())) << "the grid has the keyboard again";
        else
            EXPECT_EQ(fake.workspace.frontmostApplication(), editor) << "the focus went back to the editor";
        EXPECT_FALSE(delegate->pasteEngine()->runningModal());
        EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty()) << "nothing was pasted";
        // Closes the grid where it was kept, so that the hotkey in the next round shows it again
        // instead of meeting an open one.
        delegate->gridController()->closeGridGivingFocusBack();
    }
}

TEST_F(TransferMenusTest, ExportWritesTheChosenFileAndOpeningItMakesTheSameClipboard)
{
    // Saving and waiting for the writes moves the clipboard's items from memory to their file. The
    // export then has to load them first, which an export straight after the copy would not show.
    delegate->save();
    delegate->setManager().waitForSaves();
    ASSERT_FALSE(delegate->setManager().clipboards().first().items()) << "the items live in their file";
    const QString path = folder.filePath(QStringLiteral("three.qbe"));
    chosen = ExportFileDialog::Choice {path, ExportFormat::Clipboard};

    ASSERT_TRUE(chooseInTray({QStringLiteral("three"), QStringLiteral("Export...")}));
    EXPECT_EQ(offered, (QList<ExportFormat> {ExportFormat::Clipboard, ExportFormat::Text}));
    EXPECT_EQ(suggested, QStringLiteral("three"));
    EXPECT_EQ(fake.workspace.frontmostApplication(), editor) << "the focus went back to the editor";
    EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty()) << "nothing was pasted";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<ClipboardEntry> written = ClipboardEntry::fromCbor(QCborValue::fromCbor(file.readAll()));
    ASSERT_TRUE(written);
    // The exported clipboard must carry its items itself. A path into the program's store would be
    // useless on another machine or after the clipboard is deleted.
    EXPECT_FALSE(written->itemsPath());
    ASSERT_TRUE(written->items());
    EXPECT_EQ(written->items()->asTypeMap().first().data(PasteboardTypes::PlainText), QByteArray("three"));

    // Opening the file with Quillbox puts the same clipboard at the head.
    ClipboardSetManager &sets = delegate->setManager();
    // The original is removed first, so that the clipboard found at the head afterwards can only
    // come from the file.
    delegate->clipboardChosenAtIndex(0, QStringLiteral("Delete"));
    ASSERT_EQ(texts(), (QStringList {QStringLiteral("two"), QStringLiteral("one")}));
    delegate->openFile(path);
    ASSERT_EQ(texts(), (QStringList {QStringLiteral("three"), QStringLiteral("two"), QStringLiteral("one")}));
    // Works on a copy, so loading the items for the comparison does not change the entry in the
    // set.
    ClipboardEntry imported = sets.clipboards().first();
    ASSERT_TRUE(sets.files().getItemsFromPathIfNeeded(imported));
    EXPECT_EQ(imported.items(), written->items());
    EXPECT_EQ(imported.matchType(), written->matchType());

    // A file that is not one tells the user and changes nothing.
    const QString broken = folder.filePath(QStringLiteral("broken.qbe"));
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("not a clipboard");
    brokenFile.close();
    dialogs.shown.clear();
    delegate->openFile(broken);
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The message names the file without its folder. The space before the title is part of the
    // text the program shows.
    EXPECT_TRUE(dialogs.shown.first().startsWith(QStringLiteral(" Cannot import clipboard\nbroken.qbe: ")))
        << dialogs.shown.first().toStdString();
    EXPECT_EQ(texts().size(), 3);
}

// An export writes what the user sees and pastes, and the file is the
// user's document, made as their other files are.
TEST_F(TransferMenusTest, AnEditedClipboardExportsItsEditedTextAsADocumentOfTheUsersOwn)
{
    PasteboardItem formatted;
    formatted.setData(QString(PasteboardTypes::PlainText), QByteArrayLiteral("Hello world"));
    // The HTML form still holds the words from before the edit, so the export must neither offer
    // it as a format nor take its text from it.
    formatted.setData(QString(PasteboardTypes::Html), QByteArrayLiteral("<b>Hello</b> world"));
    fake.pasteboards.general().simulateCopy({formatted});
    delegate->checkClipboard();
    EditClipboardWindow &edit = delegate->editController()->window();
    delegate->clipboardChosenAtIndex(0, QStringLiteral("Edit..."));
    ASSERT_TRUE(edit.isVisible());
    edit.textField()->setPlainText(QStringLiteral("Goodbye world"));
    edit.okButton()->click();
    ASSERT_EQ(texts().first(), QStringLiteral("Goodbye world"));

    const QString path = folder.filePath(QStringLiteral("edited.txt"));
    chosen = ExportFileDialog::Choice {path, ExportFormat::Text};
    // A new file asks for 0666, and a umask of 027 takes away group write and all rights of
    // others, which leaves 0640. The old umask is restored before the next assertion, since it
    // applies to the whole process and a failing test would leave it changed.
    const mode_t umask = ::umask(027);
    const bool chosenInTray = chooseInTray({QStringLiteral("Goodbye world"), QStringLiteral("Export...")});
    ::umask(umask);
    ASSERT_TRUE(chosenInTray);
    EXPECT_EQ(offered, (QList<ExportFormat> {ExportFormat::Clipboard, ExportFormat::Text}))
        << "its HTML still holds the words from before the edit";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("Goodbye world"));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask keeps the nine permission bits, because st_mode also holds the type of the file.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the umask's permissions, not a private file's";

    // A file replaced keeps the permissions its owner gave it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
    // The second export writes over the first one. The mode was set to 0664 in between, which
    // differs from the 0640 of the first export, so a file created anew with that mode would be
    // noticed.
    ASSERT_TRUE(chooseInTray({QStringLiteral("Goodbye world"), QStringLiteral("Export...")}));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0664u);
}

// The file chooser lets the program run: a clipboard deleted meanwhile is
// not written from the copy taken before.
TEST_F(TransferMenusTest, AClipboardDeletedWhileItsFileIsChosenIsNotExported)
{
    const QString path = folder.filePath(QStringLiteral("two.txt"));
    chosen = ExportFileDialog::Choice {path, ExportFormat::Text};
    whileDialogOpen = [this](QWidget *) {
        // Index 1 is "two", the clipboard being exported. After the deletion and the new copy the
        // list is four, three, one, so index 1 is now "three", which an export by position would
        // write instead.
        delegate->clipboardChosenAtIndex(1, QStringLiteral("Delete"));
        copy(QStringLiteral("four"));
    };
    dialogs.shown.clear();
    ASSERT_TRUE(chooseInTray({QStringLiteral("two"), QStringLiteral("Export...")}));
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("four"), QStringLiteral("three"), QStringLiteral("one")}));
    // The path was chosen, but no file may appear there, and the single message gives the deletion
    // as the reason.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().startsWith(QStringLiteral("Cannot export clipboard\nThe clipboard was deleted")))
        << dialogs.shown.first().toStdString();
}

TEST_F(TransferMenusTest, TextPrintsWithinOneInchMarginsOnAsManyPagesAsItTakes)
{
    ASSERT_TRUE(chooseInTray({QStringLiteral("two"), QStringLiteral("Print...")}));
    EXPECT_EQ(fake.workspace.frontmostApplication(), editor) << "the focus went back to the editor";
    EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty()) << "printing pastes nothing";
    // -bbox gives each word's box in points from the page's top left corner.
    const QByteArray boxes = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Takes the left and upper edge from the tag of the word "two". The pattern does not run past
    // the end of a tag, so the numbers belong to this word.
    const QRegularExpressionMatch word =
        QRegularExpression(QStringLiteral(R"re(xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>two<)re"))
            .match(QString::fromUtf8(boxes));
    ASSERT_TRUE(word.hasMatch()) << boxes.constData();
    // 72 points are one inch. The left edge may differ by 2 points and the upper one by 6, so a
    // word starting between 66 and 78 points from the top passes.
    EXPECT_NEAR(word.captured(1).toDouble(), 72.0, 2.0);
    EXPECT_NEAR(word.captured(2).toDouble(), 72.0, 6.0);

    QStringList lines;
    // With one inch margins 150 lines are too many for one page, so the text has to flow on.
    for (int i = 1; i <= 150; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    fake.pasteboards.general().simulateCopyText(lines.join(QLatin1Char('\n')));
    delegate->checkClipboard();
    delegate->clipboardChosenAtIndex(0, QStringLiteral("Print..."));
    const QString text = QString::fromUtf8(poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    EXPECT_TRUE(text.contains(QStringLiteral("line 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("line 150")));
    // pdftotext ends each page with a form feed, so two of them mean two pages.
    EXPECT_GE(text.count(QLatin1Char('\f')), 2) << "more than one page";
}

TEST_F(TransferMenusTest, APicturePrintsCentredWithoutMargins)
{
    // Wider than the page: it is scaled to the page's width, edge to edge.
    fake.pasteboards.general().simulateCopy(
        {PasteboardItem {{QString(PasteboardTypes::Png), solidPng(3000, 600, Qt::red)}}});
    delegate->checkClipboard();
    ASSERT_TRUE(delegate->setManager().clipboards().first().displaysImage());
    delegate->clipboardChosenAtIndex(0, QStringLiteral("Print..."));

    // The picture is five times as wide as it is high. On a page 250 pixels wide it would be 250
    // by 50, which reaches both sides at half height and leaves the top and bottom white.
    const QImage page = printedPage(30);
    ASSERT_FALSE(page.isNull());
    const auto isRed = [&page](int x, int y) {
        const QColor c = page.pixelColor(x, y);
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    const int middle = page.height() / 2;
    // The samples lie one pixel inside the edge, so a blended outermost column does not matter. A
    // margin of one inch would be 30 pixels wide at this resolution and could not be missed.
    EXPECT_TRUE(isRed(1, middle)) << "no left margin";
    EXPECT_TRUE(isRed(page.width() - 2, middle)) << "no right margin";
    EXPECT_TRUE(isRed(page.width() / 2, middle));
    EXPECT_FALSE(isRed(page.width() / 2, 2)) << "centred: blank above";
    EXPECT_FALSE(isRed(page.width() / 2, page.height() - 3)) << "centred: blank below";
}

} // namespace
