/*
 * Drives the clipboard search from hotkey to result: a term typed into the dialog finds a
 * clipboard in the current set or another, which is then pasted, exported, printed, or shown in
 * the grid. Answers arrive through the event loop, so tests wait for found() before using it,
 * except the one that presses Return early on purpose. The paste engine's runningModal() tells
 * whether the dialog still holds the program, and the fake workspace which application is in
 * front. The tests share the two sets SetUp() builds and start with "Main" current.
 */
#include "app/SearchController.h"

#include "NoDialogs.h"
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "WindowStacking.h"
#include "app/AppDelegate.h"
#include "app/GridController.h"
#include "app/TransferController.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/search/ClipboardSearch.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridSearchField.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/grid/PasteboardsGrid.h"
#include "ui/menus/EntryMenu.h"
#include "ui/search/SearchWindow.h"
#include "ui/transfer/ClipboardPrinter.h"
#include "ui/transfer/PrintContent.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace quillbox;
using namespace quillbox::test;

namespace {

namespace Keys = PreferenceKeys;

// SetUp() stores this code for the search hotkey and searchFor() presses it, so both have to use
// the same one.
constexpr int kSKeyCode = 1;

/// Keeps every left edge \a window moves to, while it lives.
class ShakeWatch final : public QObject
{
public:
    // Both arguments are kept by reference and must outlive the watch. The list therefore has to
    // be declared before it.
    ShakeWatch(QWidget &window, QList<int> &xs)
        : m_window(window)
        , m_xs(xs)
    {
        window.installEventFilter(this);
    }
    ~ShakeWatch() override { m_window.removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A move event arrives after the window has taken its new position, so x() is already the
        // new left edge.
        if (watched == &m_window && event->type() == QEvent::Move)
            m_xs.append(m_window.x());
        // False lets the event go on to the window, which is watched and not held up.
        return false;
    }

private:
    QWidget &m_window;
    QList<int> &m_xs;
};

/// The program on the fake platform with widgets, the search hotkey on
/// Command-S, and two sets: "Main" with "alpha report" and "delta", "Work"
/// with "beta invoice" and "gamma". An editor is in front.
class SearchControllerTest : public RunningProgramTest<NoDialogs>
{
public:
    void SetUp() override
    {
        // The hotkey and the second set are put on disk before the launch, so the program starts
        // with them.
        ASSERT_NO_FATAL_FAILURE(writePreferences(home.paths(), [](VXPrefs &prefs) {
            prefs.setBool(true, QString(Keys::saveClipboards));
            enableHotKey(prefs, Keys::HotKey::S, kSKeyCode, kCommandHotKeyFlag);
        }));
        ASSERT_NO_FATAL_FAILURE(seedSets(home.paths(), {QStringLiteral("Work")}));
        ASSERT_NO_FATAL_FAILURE(launchInFrontOfEditor());
        ASSERT_NE(delegate->searchController(), nullptr);
        ClipboardSetManager &sets = delegate->setManager();
        copy(QStringLiteral("alpha report"));
        // Each set is saved before another becomes current, so its clipboards are in the store
        // when a search looks there from the other set.
        sets.saveCurrentClipboardSet();
        sets.ClipboardsSetsMakeCurrent(QStringLiteral("Work"), false);
        copy(QStringLiteral("beta invoice"));
        copy(QStringLiteral("gamma"));
        sets.saveCurrentClipboardSet();
        // Back to "Main", so that "Work" is the other set in every test. "delta" is then added to
        // the current set, without a save of its own here.
        sets.ClipboardsSetsMakeCurrent(QStringLiteral("Main"), false);
        copy(QStringLiteral("delta"));
    }

    SearchWindow &window() const { return delegate->searchController()->window(); }
    /// Opens the dialog with the hotkey and types \a text into it.
    void searchFor(const QString &text)
    {
        // Succeeds only if the running program registered the hotkey from the seeded preferences.
        ASSERT_TRUE(fake.hotKeys.press(kSKeyCode, kCommandHotKeyFlag));
        ASSERT_TRUE(window().isVisible());
        // Puts this program in front of the editor. Without it, the later checks that the editor
        // is in front again would hold even if nothing had given the focus back.
        fake.workspace.bringToFront(ourselves());
        QTest::keyClicks(window().searchTerm(), text);
    }
};

TEST_F(SearchControllerTest, TheHotkeyOpensTheDialogTypingFindsInAnotherSetAndReturnPastesIntoTheEditor)
{
    // Typed in capitals while the clipboard reads "beta invoice", so the search must ignore case.
    searchFor(QStringLiteral("INVOICE"));
    EXPECT_TRUE(delegate->pasteEngine()->runningModal());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().found().has_value(); }, 5000));
    // "Main" is current, so this hit comes from a set the user has not opened.
    EXPECT_EQ(window().found()->setName, QStringLiteral("Work"));
    EXPECT_EQ(window().found()->clipboard.displayText(), QStringLiteral("beta invoice"));
    EXPECT_EQ(window().findChild<QLabel *>(QStringLiteral("searchFoundSet"))->text(), QStringLiteral("Work"));
    // The search functions only: no editing, moving or deleting of a clipboard elsewhere.
    for (const MenuEntry &entry : delegate->searchController()->functionMenuEntries())
        EXPECT_TRUE(entry.title.startsWith(QStringLiteral("Paste")) || entry.title.startsWith(QStringLiteral("Type")) ||
            entry.title == QStringLiteral("Print...") || entry.title == QStringLiteral("Export..."))
            << qPrintable(entry.title);

    QTest::keyClick(window().searchTerm(), Qt::Key_Return);
    EXPECT_FALSE(window().isVisible());
    // Pasting takes all of these: the dialog goes, the editor is in front again, the text is on
    // the clipboard and key strokes are sent.
    EXPECT_EQ(fake.workspace.frontmostApplication().bundleIdentifier, editor.bundleIdentifier);
    EXPECT_EQ(pastedText(), QStringLiteral("beta invoice"));
    EXPECT_FALSE(fake.keyEvents.keyStrokes().isEmpty());
    EXPECT_FALSE(delegate->pasteEngine()->runningModal());
    // The current set stays where it was.
    EXPECT_EQ(delegate->setManager().clipboardSetsCurrentName(), QStringLiteral("Main"));
}

TEST_F(SearchControllerTest, ReturnBeforeTheAnswerPastesWhatTheSearchFinds)
{
    searchFor(QStringLiteral("report"));
    // The answer comes through the event loop, which has not run since the typing.
    ASSERT_FALSE(window().found().has_value());
    // Return is remembered until the search has answered. The wait below runs the event loop that
    // delivers the answer, and the paste follows from it.
    QTest::keyClick(window().searchTerm(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pastedText() == QStringLiteral("alpha report"); }, 5000));
    EXPECT_FALSE(window().isVisible());
}

TEST_F(SearchControllerTest, AFunctionOfTheMenuFromTheKeyboardPastesTheClipboardFound)
{
    searchFor(QStringLiteral("invoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().found().has_value(); }, 5000));
    // Shift+F10 is the keyboard's way to a context menu. The menu is read right after, so the key
    // press must have created it.
    QTest::keyClick(window().searchTerm(), Qt::Key_F10, Qt::ShiftModifier);
    EntryMenu *menu = delegate->searchController()->functionMenu();
    ASSERT_NE(menu, nullptr);
    QAction *unformatted = menu->actionForPath({QStringLiteral("Paste As Unformatted Text")});
    ASSERT_NE(unformatted, nullptr);
    unformatted->trigger();
    // Choosing from the menu closes the dialog through the event loop, unlike Return, so the
    // checks have to wait for it to go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 5000));
    EXPECT_EQ(pastedText(), QStringLiteral("beta invoice"));
    EXPECT_EQ(fake.workspace.frontmostApplication().bundleIdentifier, editor.bundleIdentifier);
}

// The dialog shows a clipboard found earlier: one deleted while it is open,
// in the current set or in another, is pasted no more.
TEST_F(SearchControllerTest, AClipboardFoundAndDeletedMeanwhileIsNotPasted)
{
    ClipboardSetManager &sets = delegate->setManager();
    // Deletes from a set that need not be current. For "Work" it saves "Main", switches, deletes,
    // saves and switches back; for "Main" both switches are skipped. Either way the set that was
    // current is current again.
    const auto deleteIn = [&sets](const QString &set, const QString &text) {
        const QString current = sets.clipboardSetsCurrentName();
        if (set != current) {
            sets.saveCurrentClipboardSet();
            sets.ClipboardsSetsMakeCurrent(set, false);
        }
        const ClipboardList &clipboards = sets.clipboards();
        // The size is read on each turn, so the loop ends properly after a deletion has shortened
        // the list.
        for (qsizetype i = 0; i < clipboards.size(); ++i) {
            if (clipboards.at(i).displayText() == text)
                sets.deleteClipboard(static_cast<int>(i));
        }
        sets.saveCurrentClipboardSet();
        // Saving may still be going on when saveCurrentClipboardSet() returns. Waiting makes sure
        // the deletion has reached the store before Return is pressed.
        sets.waitForSaves();
        if (set != current)
            sets.ClipboardsSetsMakeCurrent(current, false);
    };
    for (const auto &[set, text] : {std::pair {QStringLiteral("Main"), QStringLiteral("delta")},
             std::pair {QStringLiteral("Work"), QStringLiteral("beta invoice")}}) {
        SCOPED_TRACE(set.toStdString());
        searchFor(text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().found().has_value(); }, 5000));
        ASSERT_EQ(window().found()->clipboard.displayText(), text);
        // A paste of another clipboard puts it on the clipboard: a paste of
        // the one found would put it back.
        fake.pasteboards.general().simulateCopyText(QStringLiteral("elsewhere"));
        deleteIn(set, text);
        // The dialog still holds its copy of the deleted clipboard. Return has to find out that
        // the original is gone, close the dialog and leave the clipboard alone.
        QTest::keyClick(window().searchTerm(), Qt::Key_Return);
        EXPECT_FALSE(window().isVisible());
        EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty()) << "nothing was pasted";
        EXPECT_EQ(pastedText(), QStringLiteral("elsewhere"));
        EXPECT_FALSE(delegate->pasteEngine()->runningModal());
    }
}

// The clipboard found lives in "Work" while "Main" is current: its items
// are read from its own set's folder, and the current set stays.
TEST_F(SearchControllerTest, ExportAndPrintOfTheMenuActOnTheClipboardFoundInAnotherSet)
{
    TransferController *transfer = delegate->transferController();
    ASSERT_NE(transfer, nullptr);
    const QString exportPath = home.filePath(QStringLiteral("found.txt"));
    const QString pdfPath = home.filePath(QStringLiteral("found.pdf"));
    QString printed;
    TransferController::Hooks hooks;
    // Takes the place of the file dialog and answers at once with a path under home. It also
    // checks what the dialog would have offered: the text format, and a name taken from the
    // clipboard's text.
    hooks.chooseExportFile = [&](const QList<ExportFormat> &formats, const QString &name, QWidget *) {
        EXPECT_TRUE(formats.contains(ExportFormat::Text));
        EXPECT_EQ(name, QStringLiteral("beta invoice"));
        return std::optional<ExportFileDialog::Choice>({exportPath, ExportFormat::Text});
    };
    // Replaces only the print dialog. The page goes through the real ClipboardPrinter into a PDF
    // file, so no printer is needed.
    hooks.print = [&](QPrinter &printer, const PrintContent &content, QWidget *) {
        printed = content.text;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return ClipboardPrinter::print(printer, content);
    };
    transfer->setHooks(hooks);

    // Each function gets a search of its own, because using one closes the dialog.
    for (const QString &function : {QStringLiteral("Export..."), QStringLiteral("Print...")}) {
        SCOPED_TRACE(qPrintable(function));
        searchFor(QStringLiteral("invoice"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().found().has_value(); }, 5000));
        QTest::keyClick(window().searchTerm(), Qt::Key_F10, Qt::ShiftModifier);
        QAction *action = delegate->searchController()->functionMenu()->actionForPath({function});
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 5000));
        EXPECT_FALSE(delegate->pasteEngine()->runningModal());
        EXPECT_EQ(fake.workspace.frontmostApplication().bundleIdentifier, editor.bundleIdentifier);
    }

    QFile exported(exportPath);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // The bytes are compared whole, so a line end or a mark added by the export would fail here.
    EXPECT_EQ(exported.readAll(), QByteArray("beta invoice"));
    EXPECT_EQ(printed, QStringLiteral("beta invoice"));
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // PDF files begin with these characters, which shows that a document was written and not just
    // a file created.
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    EXPECT_EQ(delegate->setManager().clipboardSetsCurrentName(), QStringLiteral("Main"));
}

TEST_F(SearchControllerTest, EscapeGivesTheFocusBackAndPastesNothing)
{
    searchFor(QStringLiteral("nowhere"));
    // "nowhere" is in none of the four clipboards. Waiting for the label makes sure the search has
    // finished before Escape is pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().notFoundLabel()->isVisibleTo(&window()); }, 5000));
    // Escape is judged by the difference: the number of key strokes must be the same before and
    // after.
    const qsizetype strokes = fake.keyEvents.keyStrokes().size();
    QTest::keyClick(window().searchTerm(), Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(fake.workspace.frontmostApplication().bundleIdentifier, editor.bundleIdentifier);
    EXPECT_EQ(fake.keyEvents.keyStrokes().size(), strokes);
    EXPECT_FALSE(delegate->pasteEngine()->runningModal());
}

TEST_F(SearchControllerTest, ShowInGridMakesTheSetCurrentAndShowsTheGridASecondLater)
{
    searchFor(QStringLiteral("gamma"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().found().has_value(); }, 5000));
    QTest::mouseClick(window().findChild<QPushButton *>(QStringLiteral("showInGridButton")), Qt::LeftButton);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(delegate->setManager().clipboardSetsCurrentName(), QStringLiteral("Work"));
    PasteboardGridWindow &grid = delegate->gridController()->window();
    // The set changes at once but the grid comes later, so it must not be up yet; the next line
    // waits for it.
    EXPECT_FALSE(grid.gridDisplayed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.gridDisplayed(); }, 5000));

    // The found clipboard's cell blinks (blank, shown, ...) and ends shown;
    // no other cell does.
    const QList<ClipboardEntry> &shown = grid.clipboardsDisplayed();
    const auto found = std::find_if(shown.cbegin(), shown.cend(),
        [](const ClipboardEntry &e) { return e.displayText() == QStringLiteral("gamma"); });
    ASSERT_NE(found, shown.cend());
    // Cells are in the order of the clipboards displayed, so the position in the list is also the
    // number of the cell.
    const PasteItem *target = grid.grid()->cellAt(static_cast<int>(found - shown.cbegin()));
    // Any cell but the found one serves: the first, or the second when the found clipboard is
    // itself first. "Work" has two clipboards, so cell 1 exists.
    const PasteItem *other = grid.grid()->cellAt(found == shown.cbegin() ? 1 : 0);
    int changes = 0;
    bool wasBlank = target->cellBlank();
    bool otherBlanked = false;
    (void)QTest::qWaitFor(
        [&] {
            // Counts changes between blank and shown, so one blink makes two. The wait stops early
            // at 8, and its result is dropped because the check below is content with 6: a change
            // that falls between two looks is not counted.
            if (target->cellBlank() != wasBlank) {
                wasBlank = target->cellBlank();
                ++changes;
            }
            otherBlanked = otherBlanked || other->cellBlank();
            return changes >= 8;
        },
        6000);
    EXPECT_GE(changes, 6) << "the found cell did not blink";
    EXPECT_FALSE(otherBlanked);
    // Counting may have stopped in the middle of a blink, so the cell is given time to come back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !target->cellBlank(); }, 2000)) << "the blink ended blank";
}

// The grid stays up behind the dialog it opened and has the keyboard again
// once the dialog has gone.
TEST_F(SearchControllerTest, TheGridMenuOpensTheDialogOverTheGridWhichGetsTheKeyboardBack)
{
    PasteboardGridWindow &grid = delegate->gridController()->window();
    // Opens the grid through the paste engine. It must be active first, or the test could not tell
    // that it lost the keyboard and got it back.
    delegate->pasteEngine()->showClipboards();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    QAction *search = nullptr;
    for (QAction *action : grid.gridMenu()->actions()) {
        if (action->text() == QStringLiteral("Search Clipboards..."))
            search = action;
    }
    ASSERT_NE(search, nullptr);
    search->trigger();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(delegate->pasteEngine()->runningModal());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // Lets the grid receive the events of losing the keyboard. Checked earlier, it would still be
    // visible simply because it had not heard yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.isVisible()) << "the grid closed when the dialog took the keyboard";
    EXPECT_TRUE(grid.gridDisplayed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(window(), grid); }, 2000)) << "the dialog is behind the grid";

    window().reject();
    EXPECT_FALSE(delegate->pasteEngine()->runningModal());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&grid)) << "the grid did not get the keyboard back";
    EXPECT_TRUE(grid.gridDisplayed());

    // And it closes again, as any grid, when another window takes the keyboard.
    QWidget elsewhere;
    // The exception holds for the search dialog alone: a plain window that takes the keyboard
    // closes the grid.
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_FALSE(grid.gridDisplayed());
}

TEST_F(SearchControllerTest, SearchAgainInAnotherSetMakesTheNextSetWithTheTextCurrentOrShakesTheGrid)
{
    PasteboardGridWindow &grid = delegate->gridController()->window();
    SearchController &search = *delegate->searchController();
    // "Beta" is in "Work" only, so the search has to leave "Main". The capital again makes no
    // difference, and the text stays in the field after the switch.
    grid.searchField()->setText(QStringLiteral("Beta"));
    search.searchNextClipboardSet();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return delegate->setManager().clipboardSetsCurrentName() == QStringLiteral("Work"); }, 5000));
    EXPECT_EQ(grid.searchField()->text(), QStringLiteral("Beta"));

    // Only the current set holds it: nothing changes, and the grid shakes
    // 20 points to the left and back, ending where it was.
    delegate->pasteEngine()->showClipboards();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const int startX = grid.x();
    QList<int> xs;
    ShakeWatch watch(grid, xs);
    // "Work" is current by now and is the one set with "gamma", so there is no next set to go to.
    grid.searchField()->setText(QStringLiteral("gamma"));
    search.searchNextClipboardSet();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.search().busy(); }, 5000));
    EXPECT_EQ(delegate->setManager().clipboardSetsCurrentName(), QStringLiteral("Work"));
    // The moves are complete when there are at least six and the last one is back at the start.
    // Starting at 300, for example, the smallest left edge recorded must be 280 and the last 300.
    EXPECT_TRUE(QTest::qWaitFor([&] { return xs.size() >= 6 && xs.last() == startX; }, 3000))
        << "the grid did not shake";
    // The wait above does not end the test when it fails, and min_element() of an empty list must
    // not be dereferenced.
    ASSERT_FALSE(xs.isEmpty());
    EXPECT_EQ(*std::min_element(xs.cbegin(), xs.cend()), startX - 20);
    EXPECT_EQ(grid.x(), startX);
}

} // namespace
