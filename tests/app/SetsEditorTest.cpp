/*
 * Runs the program on the fake platform and checks that edits to clipboard sets and application
 * rules reach the store, the preferences and later copies. The fixture writes preferences and a
 * store to disk, launches the app on them and makes one browser copy, so a test begins with text
 * in Work. Tests then act through menus, table models or real widgets, and read results back from
 * the set manager and the preferences. Order matters: seeding comes before launch, and the sets
 * editor must have been opened before editor() or table() is used, since both dereference its
 * window.
 */
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "app/AppDelegate.h"
#include "app/ApplicationRulesController.h"
#include "app/GridController.h"
#include "app/NotesController.h"
#include "app/PreferencesController.h"
#include "app/SetsEditorController.h"
#include "app/TrayController.h"
#include "core/preferences/ApplicationBundle.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/lists/ListTable.h"
#include "ui/lists/ListTableModel.h"
#include "ui/menus/EntryMenu.h"
#include "ui/notes/NoteWindow.h"
#include "ui/rules/ApplicationRulesTable.h"
#include "ui/sets/SetsEditorWindow.h"

#include <QCborArray>
#include <QCborMap>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::test;

namespace {

namespace Keys = PreferenceKeys;

// Stands in for the startup dialogs: a message is recorded and accepted at once, so code waiting
// for the user's answer carries on within the same call.
class RecordingDialogs final : public StartupDialogs
{
public:
    void inform(const QString &, const QString &message, std::function<void()> accepted) override
    {
        // Recorded before the callback runs, so a callback that raises a further message leaves
        // the list in the order of showing.
        shown.append(message);
        accepted();
    }
    QStringList shown;
};

// Builds a rule as it is stored under exclusionApplicationArray. A set of 1 goes with a setName;
// when the named set is deleted, the tests expect set to fall to 0 and setName to vanish.
QCborMap ruleSendingTo(const QString &windowClass, const QString &set)
{
    return QCborMap {{QStringLiteral("appIcon"), QStringLiteral("appIcon")},
        {QStringLiteral("appPath"), ApplicationBundle::windowClassPath(windowClass)}, {QStringLiteral("ignore"), 0},
        {QStringLiteral("paste"), 0}, {QStringLiteral("set"), 1}, {QStringLiteral("setName"), set}};
}

/// Collects the item views' complaints about editors while it lives.
class EditorWarnings
{
public:
    // Qt takes a plain function as its handler, so the previous one is kept in a static. Only one
    // instance may live at a time: a second would save handle() as its own predecessor, and
    // handle() would then call itself without end.
    EditorWarnings() { s_previous = qInstallMessageHandler(&EditorWarnings::handle); }
    ~EditorWarnings() { qInstallMessageHandler(s_previous); }
    EditorWarnings(const EditorWarnings &) = delete;
    EditorWarnings &operator=(const EditorWarnings &) = delete;
    // The list is static and outlives the instance, so a test clears it before counting on it
    // being empty.
    static QStringList &seen()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Qt's item views use this wording when commitData or closeEditor is called with an editor
        // they don't know. Other messages are not collected, and both kinds are passed on to the
        // previous handler.
        if (message.contains(QStringLiteral("does not belong to this view")))
            seen().append(message);
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

/// The program on the fake platform with widgets and a tray, the sets Main,
/// Work and Old, and rules that send the browser's copies to Work and the
/// terminal's to Old.
class SetsEditorTest : public RunningProgramTest<RecordingDialogs>
{
public:
    void SetUp() override
    {
        // A fatal assertion inside a helper or lambda returns from that function alone; this
        // wrapper makes SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(writePreferences(home.paths(), [this](VXPrefs &prefs) {
            prefs.setBool(true, QString(Keys::saveClipboards));
            // Tests read the rules by position: the browser's is at index 0, the terminal's at
            // index 1.
            prefs.setObject(QCborArray {ruleSendingTo(browser.bundleIdentifier, QStringLiteral("Work")),
                                ruleSendingTo(terminal.bundleIdentifier, QStringLiteral("Old"))},
                QString(Keys::exclusionApplicationArray));
        }));
        ASSERT_NO_FATAL_FAILURE(withNewStore(home.paths(), [](ClipboardSetManager &manager) {
            ASSERT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
            // This order becomes the editor's row order, which tests use as bare numbers: Main 0,
            // Work 1, Old 2.
            manager.applyEditedSets({EditedSet {ClipboardSet::named(QStringLiteral("Main")), QStringLiteral("Main")},
                EditedSet {ClipboardSet::named(QStringLiteral("Work"))},
                EditedSet {ClipboardSet::named(QStringLiteral("Old"))}});
        }));
        // Reports a tray whatever the desktop offers, because openFromTray dereferences the tray
        // controller.
        launch([](AppDelegate &app) { app.setTrayAvailability([] { return true; }); });
        ASSERT_TRUE(delegate->isRunning());
        ASSERT_NE(delegate->setsEditor(), nullptr);
        // The browser's rule files this text under Work, which gives the tests content to follow
        // through a rename, a cancel or a duplicate.
        copyIn(browser, QStringLiteral("from the browser"));
    }

    // Makes a copy as if the user worked in the given application. The application comes to the
    // front before the check, since its rule decides where the text goes. checkClipboard is called
    // directly, so callers can read the sets right afterwards.
    void copyIn(const ApplicationInfo &application, const QString &text)
    {
        fake.workspace.bringToFront(application);
        fake.pasteboards.general().simulateCopyText(text);
        delegate->checkClipboard();
    }

    QStringList setNames() const
    {
        QStringList names;
        for (const ClipboardSet &set : delegate->setManager().gClipboardSets())
            names.append(set.name);
        return names;
    }

    // Lists a set's texts with the latest copy first. The current set is read from the live list
    // and another set from its saved one, so the answer holds whichever set a rule has just made
    // current.
    QStringList textsOf(const QString &set) const
    {
        ClipboardSetManager &sets = delegate->setManager();
        const ClipboardList list =
            set == sets.clipboardSetsCurrentName() ? sets.clipboards() : sets.savedClipboardsForName(set);
        QStringList out;
        for (const ClipboardEntry &entry : list)
            out.append(entry.displayText());
        return out;
    }

    SetsEditorWindow &editor() const { return *delegate->setsEditor()->window(); }
    ListTableModel &table() const { return *editor().table()->model(); }
    // Finds a row by its name in the raw entries, giving the first match, or -1 when there is
    // none. Tests look rows up again after an edit because adding, deleting and dragging shift
    // them.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < table().rowCount(); ++row) {
            if (table().entries().at(row).toMap().value(QStringLiteral("Name")).toString() == name)
                return row;
        }
        return -1;
    }

    // Opens the editor the way a user would from the tray. False means that the menu has no such
    // action or that no visible window came of it.
    bool openFromTray()
    {
        TrayController &tray = *delegate->trayController();
        // Tells the controller that the menu is opening before the path is looked up. The submenu
        // is titled after the current set, so the path has to be built from that name at this
        // moment.
        tray.menuWillOpen();
        const QString current = delegate->setManager().clipboardSetsCurrentName();
        QAction *action =
            tray.menu()->actionForPath({TrayMenu::currentSetTitle(current), QStringLiteral("Edit Clipboard Sets...")});
        if (!action)
            return false;
        action->trigger();
        QCoreApplication::processEvents();
        // The window pointer is tested first because editor() dereferences it.
        return delegate->setsEditor()->window() && editor().isVisible();
    }

    // The editor has no seeded rule, unlike the browser and the terminal; the preferences test
    // adds one for it.
    const ApplicationInfo editorApp {QStringLiteral("Editor"), QStringLiteral("Editor"), {}, 7};
    const ApplicationInfo browser {QStringLiteral("Browser"), QStringLiteral("Browser"), {}, 9};
    const ApplicationInfo terminal {QStringLiteral("Terminal"), QStringLiteral("Terminal"), {}, 11};
};

// Makes a rename, an addition and a deletion in one session and accepts them together, then
// follows the effects into the store, the rules, the set chosen for notes and new copies.
TEST_F(SetsEditorTest, RenamingAddingAndDeletingReachTheStoreTheRulesAndCapture)
{
    ASSERT_EQ(textsOf(QStringLiteral("Work")), QStringList {QStringLiteral("from the browser")});
    NoteWindow &note = delegate->notesController()->window();
    delegate->notesController()->displayEnterNoteDialog();
    const int work = note.setChooser()->findData(QStringLiteral("Work"));
    // findData gives -1 for a missing set, and 0 would be the chooser's first entry, which is not
    // Work.
    ASSERT_GT(work, 0);
    note.setChooser()->setCurrentIndex(work);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand.
    Q_EMIT note.setChooser()->activated(work);
    // Rejecting drops the note, yet the chosen set stays remembered: the checks below expect it in
    // the preferences under its new name.
    note.reject();
    ASSERT_TRUE(openFromTray());

    EXPECT_TRUE(table().setCellValue(rowOf(QStringLiteral("Work")), 0, QStringLiteral("Projects")));
    const int added = table().addEntryToTable();
    EXPECT_TRUE(table().setCellValue(added, 0, QStringLiteral("Notes")));
    table().setSelectedRows({rowOf(QStringLiteral("Old"))});
    table().deleteSelectedEntries();
    editor().accept();

    EXPECT_EQ(setNames(), QStringList({QStringLiteral("Main"), QStringLiteral("Projects"), QStringLiteral("Notes")}));
    // The text came along with the rename, so Projects is the old Work and not a fresh set of that
    // name.
    EXPECT_EQ(textsOf(QStringLiteral("Projects")), QStringList {QStringLiteral("from the browser")});
    // The deleted set's rule lost its set, and the user heard of it once.
    EXPECT_EQ(dialogs.shown, QStringList {SetsEditorController::kRulesLostSet});
    const QCborArray rules = delegate->prefs()->objectForKey(QString(Keys::exclusionApplicationArray)).toArray();
    EXPECT_EQ(rules.at(0).toMap().value(QStringLiteral("setName")).toString(), QStringLiteral("Projects"));
    EXPECT_FALSE(rules.at(1).toMap().contains(QStringLiteral("setName")));
    EXPECT_EQ(rules.at(1).toMap().value(QStringLiteral("set")).toInteger(), 0);
    // The set chosen for notes is remembered under its new name.
    EXPECT_EQ(delegate->prefs()->objectForKey(QString(Keys::noteClipboardSetsCurrentName)).toString(),
        QStringLiteral("Projects"));
    delegate->notesController()->displayEnterNoteDialog();
    EXPECT_EQ(note.chosenSet(), QStringLiteral("Projects"));
    note.reject();

    // The renamed set still receives the browser's copies.
    copyIn(browser, QStringLiteral("again from the browser"));
    EXPECT_EQ(textsOf(QStringLiteral("Projects")).value(0), QStringLiteral("again from the browser"));
    // The terminal's rule lost its set: its copy goes back to the set the user was in.
    copyIn(terminal, QStringLiteral("from the terminal"));
    // The browser's copy just before had made Projects current, so finding Main here shows a
    // switch back rather than a set that never changed.
    EXPECT_EQ(delegate->setManager().clipboardSetsCurrentName(), QStringLiteral("Main"));
    EXPECT_EQ(textsOf(QStringLiteral("Main")).value(0), QStringLiteral("from the terminal"));
}

// Opens the editor from the grid's menu, tries the edits that "Main" at row 0 must refuse, then
// makes permitted edits and rejects the window. The store must come out as it went in, even though
// the table had lost Old and gained two rows.
TEST_F(SetsEditorTest, MainCannotChangeAndCancelKeepsEverything)
{
    QMenu *setsMenu = nullptr;
    for (QAction *action : delegate->gridController()->window().gridMenu()->actions()) {
        if (action->menu() && action->text() == QStringLiteral("Clipboard Sets"))
            setsMenu = action->menu();
    }
    ASSERT_NE(setsMenu, nullptr);
    QAction *edit = setsMenu->actions().last();
    ASSERT_EQ(edit->text(), QStringLiteral("Edit Clipboard Sets..."));
    edit->trigger();
    ASSERT_TRUE(editor().isVisible());

    // Pairs an edit of row 0 with the error it must leave behind: column 0 holds the name, column
    // 1 takes a boolean.
    struct Refusal
    {
        int column;
        QCborValue value;
        QString error;
    };
    for (const Refusal &refusal : {Refusal {0, QStringLiteral("Primary"), SetsEditorDelegate::kMainRenamed},
             Refusal {1, true, SetsEditorDelegate::kMainLocked}}) {
        EXPECT_FALSE(table().setCellValue(0, refusal.column, refusal.value));
        EXPECT_EQ(table().errorText(), refusal.error);
    }
    // A name of one space counts as blank, on an ordinary set too.
    EXPECT_FALSE(table().setCellValue(1, 0, QStringLiteral(" ")));
    EXPECT_EQ(table().errorText(), SetsEditorDelegate::kBlankName);
    // "Main" and another set selected: the other goes, "Main" stays with the error.
    table().setSelectedRows({0, 2});
    table().deleteSelectedEntries();
    EXPECT_EQ(table().errorText(), SetsEditorDelegate::kMainDeleted);
    // Three rows less Old leaves Main at 0 and Work at 1; the drops below build on these
    // positions.
    EXPECT_EQ(table().rowCount(), 2);

    // Dragging: "Main" neither moves nor lets a set above it, a drop onto a row is refused.
    EXPECT_EQ(table().mimeData({table().index(0, 0)}), nullptr);
    // mimeData hands over a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<QMimeData> dragged(table().mimeData({table().index(1, 0)}));
    ASSERT_NE(dragged, nullptr);
    // Row 0 with no parent means a place above "Main". The next call passes -1, -1 and a valid
    // parent, which is how Qt reports a drop onto an item instead of between rows.
    EXPECT_FALSE(table().dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_FALSE(table().dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, table().index(1, 0)));
    // The target row is counted before the dragged row is taken out: 2 is the end of the two-row
    // table, and once Work leaves row 1 it lands at 1 again.
    EXPECT_TRUE(table().dropMimeData(dragged.get(), Qt::MoveAction, 2, 0, {}));
    EXPECT_EQ(rowOf(QStringLiteral("Work")), 1); // dropped onto its own place
    table().addEntryToTable();
    table().setCellValue(2, 0, QStringLiteral("Later"));
    dragged.reset(table().mimeData({table().index(2, 0)}));
    // The rows are Main, Work, Later; dropping Later before row 1 gives Main, Later, Work. Work is
    // therefore at row 2 when it is selected below, and its copy follows at row 3.
    EXPECT_TRUE(table().dropMimeData(dragged.get(), Qt::MoveAction, 1, 0, {}));
    EXPECT_EQ(rowOf(QStringLiteral("Later")), 1);

    table().setSelectedRows({2});
    EXPECT_TRUE(editor().duplicateButton()->isEnabled());
    editor().duplicateButton()->click();
    EXPECT_EQ(rowOf(QStringLiteral("Work copy")), 3);
    editor().reject();

    EXPECT_EQ(setNames(), QStringList({QStringLiteral("Main"), QStringLiteral("Work"), QStringLiteral("Old")}));
    EXPECT_EQ(textsOf(QStringLiteral("Work")), QStringList {QStringLiteral("from the browser")});
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Edits the rules through the preferences window's table, then closes the window and makes copies
// to see the rules applied. Rows stand as browser 0, terminal 1 and, once added, editor 2.
TEST_F(SetsEditorTest, ApplicationRulesInThePreferencesWindowTakeEffectWhenItCloses)
{
    delegate->displayPreferences();
    ApplicationRulesController *rules = delegate->applicationRules();
    ASSERT_NE(rules, nullptr);
    ASSERT_NE(rules->table(), nullptr);
    // Replaces the picking of applications with a fixed answer holding one new path and one
    // already listed.
    rules->setChooser([] {
        return QStringList {ApplicationBundle::windowClassPath(QStringLiteral("Editor")),
            ApplicationBundle::windowClassPath(QStringLiteral("Browser"))};
    });
    ListTableModel &table = *rules->table()->table()->model();
    ASSERT_EQ(table.rowCount(), 2);

    // The browser is listed already: the editor is added, and the message names the browser.
    EXPECT_EQ(table.addEntryToTable(), -1);
    // One of the two chosen paths was new, so 2 rows become 3, even though the call returned -1
    // because of the duplicate.
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.errorText(), QStringLiteral("Error: \"Browser\" is already in the application list."));
    constexpr int kIgnoreColumn = 2;
    constexpr int kSetColumn = 4;
    EXPECT_TRUE(table.setCellValue(2, kIgnoreColumn, 2));
    // "Not Specified" takes the set away: the terminal's copies stay where they are.
    EXPECT_TRUE(table.setCellValue(1, kSetColumn, 0));
    EXPECT_FALSE(table.entries().at(1).toMap().contains(QStringLiteral("setName")));
    // Its own set for the browser: "Old" stands third in the set pop-up, after "Not Specified".
    EXPECT_TRUE(table.setCellValue(0, kSetColumn, 3));
    // The choices run Not Specified 0, Main 1, Work 2, Old 3, so a pop-up index is the set's
    // position in the store plus one.
    EXPECT_EQ(table.entries().at(0).toMap().value(QStringLiteral("setName")).toString(), QStringLiteral("Old"));
    // Each change is in the file at once.
    VXPrefs reread(home.paths(), {}, QString(AppDelegate::applicationId));
    // A second VXPrefs on the same paths reads what was written, not what the running program
    // holds in memory: two seeded rules and the editor's.
    EXPECT_EQ(reread.objectForKey(QString(Keys::exclusionApplicationArray)).toArray().size(), 3);

    ASSERT_TRUE(delegate->preferencesController()->close());
    ASSERT_TRUE(delegate->isRunning());
    copyIn(editorApp, QStringLiteral("not to be kept"));
    EXPECT_FALSE(textsOf(delegate->setManager().clipboardSetsCurrentName()).contains(QStringLiteral("not to be kept")));
    copyIn(browser, QStringLiteral("for the old set"));
    EXPECT_EQ(delegate->setManager().clipboardSetsCurrentName(), QStringLiteral("Old"));
    EXPECT_EQ(textsOf(QStringLiteral("Old")).value(0), QStringLiteral("for the old set"));
}

// The rules' pop-up columns fit their widest choice before there is a row
// to measure: the first rule added shows "Not Specified" whole.
TEST_F(SetsEditorTest, TheFirstRuleAddedShowsItsChoicesWhole)
{
    // Emptied before the window opens, so the table is built without rows and its widths cannot
    // come from their contents.
    delegate->prefs()->setObject(QCborArray {}, QString(Keys::exclusionApplicationArray));
    delegate->displayPreferences();
    ApplicationRulesController *rules = delegate->applicationRules();
    ASSERT_NE(rules, nullptr);
    ASSERT_NE(rules->table(), nullptr);
    ListTable &table = *rules->table()->table();
    ASSERT_EQ(table.model()->rowCount(), 0);
    rules->setChooser([] { return QStringList {ApplicationBundle::windowClassPath(QStringLiteral("Editor"))}; });
    table.model()->addEntryToTable();
    ASSERT_EQ(table.model()->rowCount(), 1);

    const QFontMetrics metrics(table.view()->font());
    const QHeaderView *header = table.view()->horizontalHeader();
    const QList<ListTableColumn> &columns = table.model()->columns();
    for (int column = 0; column < columns.size(); ++column) {
        // Columns without choices skip this loop, so the check covers the pop-up columns alone.
        for (const QString &choice : columns.at(column).choices) {
            // The text and the cell's margins on both sides.
            EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(choice) + 8)
                << qPrintable(columns.at(column).title) << ": " << qPrintable(choice);
        }
    }
}

} // namespace

// Works with real clicks and keys instead of model calls, so that the view's own editors open,
// commit and close. The model may add or remove rows during that, and the view must still
// recognise the editor it is finishing.
TEST_F(SetsEditorTest, NamesTypedIntoTheTableAreCommittedByTheirOwnEditor)
{
    ASSERT_TRUE(openFromTray());
    QTableView *view = editor().table()->view();
    EditorWarnings warnings;
    EditorWarnings::seen().clear();
    // Types into the editor open at the view's current index and ends it with the given key. An
    // editor must already be open there: the Add button opens one for a new row, and otherwise the
    // caller sets the current index and calls edit().
    const auto typeInto = [view](const QString &text, Qt::Key end) {
        auto *field = qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex()));
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, end);
        // QPointer turns null when the view deletes the field, so the wait can ask about it
        // without touching a destroyed object. The wait runs the event loop, where deferred
        // deletion takes place, for up to five seconds.
        const QPointer<QLineEdit> open(field);
        ASSERT_TRUE(QTest::qWaitFor(
            [&open] {
                const QLineEdit *still = open.data();
                return still == nullptr || !still->isVisible();
            },
            5000));
    };

    // A new set named by hand.
    QTest::mouseClick(editor().table()->addButton(), Qt::LeftButton);
    typeInto(QStringLiteral("Notes"), Qt::Key_Return);
    // A blank row left behind goes while another set's name is being committed.
    QTest::mouseClick(editor().table()->addButton(), Qt::LeftButton);
    typeInto(QString(), Qt::Key_Escape);
    const QModelIndex work = table().index(rowOf(QStringLiteral("Work")), 0);
    view->setCurrentIndex(work);
    view->edit(work);
    typeInto(QStringLiteral("Projects"), Qt::Key_Return);

    EXPECT_TRUE(EditorWarnings::seen().isEmpty()) << qPrintable(EditorWarnings::seen().join(u'\n'));
    // Return and Escape were meant for the name field; had the window taken either, it would have
    // closed by now.
    ASSERT_TRUE(editor().isVisible());
    editor().accept();
    EXPECT_EQ(setNames(),
        QStringList(
            {QStringLiteral("Main"), QStringLiteral("Projects"), QStringLiteral("Old"), QStringLiteral("Notes")}));
}

// Duplicating leaves nothing selected, on screen as in the table: a row still
// shown selected while Delete and Duplicate are off looked stuck.
TEST_F(SetsEditorTest, ADuplicateLeavesNoRowSelectedOnScreen)
{
    ASSERT_TRUE(openFromTray());
    QTableView *view = editor().table()->view();
    view->selectRow(rowOf(QStringLiteral("Work")));
    // The click path is view to model here: selecting a row on screen must show up in the model's
    // own list, which is kept apart from the view's selection.
    ASSERT_EQ(table().selectedRows(), QList<int> {rowOf(QStringLiteral("Work"))});
    ASSERT_TRUE(editor().duplicateButton()->isEnabled());

    QTest::mouseClick(editor().duplicateButton(), Qt::LeftButton);
    ASSERT_GE(rowOf(QStringLiteral("Work copy")), 0);
    // Both selections are checked, since clearing the model's list alone would leave the row
    // highlighted on screen.
    EXPECT_TRUE(table().selectedRows().isEmpty());
    EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty()) << "a row is still shown selected";
    EXPECT_FALSE(editor().duplicateButton()->isEnabled());
    EXPECT_FALSE(editor().table()->deleteButton()->isEnabled());

    // The next click selects as ever.
    view->selectRow(rowOf(QStringLiteral("Work copy")));
    EXPECT_EQ(table().selectedRows(), QList<int> {rowOf(QStringLiteral("Work copy"))});
    EXPECT_TRUE(editor().table()->deleteButton()->isEnabled());
}

// The other columns keep the width their contents need, and the name column takes the rest, both
// as opened and after the window is widened.
TEST_F(SetsEditorTest, TheNameColumnTakesTheWidthTheOthersLeave)
{
    ASSERT_TRUE(openFromTray());
    QTableView *view = editor().table()->view();
    QHeaderView *header = view->horizontalHeader();
    const auto others = [header] {
        QList<int> widths;
        for (int column = 1; column < header->count(); ++column)
            widths.append(header->sectionSize(column));
        return widths;
    };
    // Checks the layout at one moment; the label appears in any failure, telling the opened state
    // from the widened one. Pending events are processed first so that a resize has reached the
    // header.
    const auto checkFits = [&](const char *when) {
        SCOPED_TRACE(when);
        QCoreApplication::processEvents();
        int othersWidth = 0;
        for (int column = 1; column < header->count(); ++column) {
            // Each other column shows its title and its widest cell whole.
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
            // The cast is needed because QTableView redeclares sizeHintForColumn as protected,
            // while it is public in QAbstractItemView.
            EXPECT_GE(header->sectionSize(column), static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column))
                << column;
            othersWidth += header->sectionSize(column);
        }
        // The widths add up to the viewport exactly, so there is neither an empty strip on the
        // right nor a need to scroll sideways.
        EXPECT_EQ(header->sectionSize(0) + othersWidth, view->viewport()->width());
        EXPECT_GT(header->sectionSize(0), header->sectionSize(2)); // wider than the widest other column
    };

    checkFits("as opened");
    const QList<int> before = others();
    const int nameBefore = header->sectionSize(0);
    editor().resize(editor().width() + 200, editor().height());
    checkFits("widened");
    EXPECT_EQ(others(), before);
    // All 200 added pixels go to the name column, as the others kept their widths.
    EXPECT_EQ(header->sectionSize(0), nameBefore + 200);
}
