#include "app/SearchController.h"

#include "FakeClock.h"
#include "TemporaryHome.h"
#include "app/AppDelegate.h"
#include "app/GridController.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/search/ClipboardSearch.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/grid/PasteboardGridSearchField.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/menus/EntryMenu.h"
#include "ui/search/SearchWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::test;

namespace {

namespace Keys = PreferenceKeys;

constexpr int kSKeyCode = 1;
constexpr quint32 kCommandHotKeyFlag = 256;

class NoDialogs final : public StartupDialogs
{
public:
    void inform(const QString &, const QString &, std::function<void()>) override { }
};

/// The program on the fake platform with widgets, the search hotkey on
/// Command-S, and two sets: "Main" with "alpha report" and "delta", "Work"
/// with "beta invoice" and "gamma". An editor is in front.
class SearchControllerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        {
            VXPrefs prefs(home.paths(), {}, QString(AppDelegate::applicationId));
            prefs.setBool(true, QString(Keys::saveClipboards));
            prefs.setBool(true, QString(Keys::hotKeyEnableKey(Keys::HotKey::S)));
            prefs.setInteger(kSKeyCode, QString(Keys::hotKeyCodeKey(Keys::HotKey::S)));
            prefs.setInteger(kCommandHotKeyFlag, QString(Keys::hotKeyModifierFlagsKey(Keys::HotKey::S)));
            ASSERT_TRUE(prefs.synchronize());
            StoreFiles files;
            PreferenceValues values;
            values.saveClipboards = true;
            FakeSystemLog log;
            FakeClock storeClock;
            ClipboardSetManager manager(home.paths(), files, values, log, storeClock);
            manager.doSaveClipboardsOn();
            ASSERT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
            const SetsInfo *current = manager.setsInfo();
            ASSERT_NE(current, nullptr);
            SetsInfo info = *current;
            info.sets.append(ClipboardSet::named(QStringLiteral("Work")));
            ASSERT_TRUE(files.archive(info.toCbor(), manager.setsInfoPath()));
        }
        delegate = std::make_unique<AppDelegate>(fake.platform(), dialogs, clock);
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(delegate->isRunning());
        ASSERT_NE(delegate->searchController(), nullptr);
        delegate->pasteEngine()->setKeystrokePause(std::chrono::microseconds {0});
        fake.workspace.bringToFront(editor);
        ClipboardSetManager &sets = delegate->setManager();
        copy(QStringLiteral("alpha report"));
        sets.saveCurrentClipboardSet();
        sets.ClipboardsSetsMakeCurrent(QStringLiteral("Work"), false);
        copy(QStringLiteral("beta invoice"));
        copy(QStringLiteral("gamma"));
        sets.saveCurrentClipboardSet();
        sets.ClipboardsSetsMakeCurrent(QStringLiteral("Main"), false);
        copy(QStringLiteral("delta"));
    }

    void copy(const QString &text)
    {
        fake.pasteboards.general().simulateCopyText(text);
        delegate->checkClipboard();
    }
    SearchWindow &window() const { return delegate->searchController()->window(); }
    QString pastedText()
    {
        const auto items = fake.pasteboards.general().readItems(std::chrono::milliseconds {100});
        return items && !items->isEmpty() ? QString::fromUtf8(items->first().data(QString(PasteboardTypes::PlainText)))
                                          : QString();
    }
    /// Opens the dialog with the hotkey and types \a text into it.
    void searchFor(const QString &text)
    {
        ASSERT_TRUE(fake.hotKeys.press(kSKeyCode, kCommandHotKeyFlag));
        ASSERT_TRUE(window().isVisible());
        fake.workspace.bringToFront(ourselves());
        QTest::keyClicks(window().searchTerm(), text);
    }
    static ApplicationInfo ourselves() { return {QCoreApplication::applicationName(), {}, {}, 1}; }

    const ApplicationInfo editor {QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}, 7};
    TemporaryHome home;
    FakePlatform fake {home.paths()};
    NoDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(SearchControllerTest, TheHotkeyOpensTheDialogTypingFindsInAnotherSetAndReturnPastesIntoTheEditor)
{
    searchFor(QStringLiteral("INVOICE"));
    EXPECT_TRUE(delegate->pasteEngine()->runningModal());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().found().has_value(); }, 5000));
    EXPECT_EQ(window().found()->setName, QStringLiteral("Work"));
    EXPECT_EQ(window().found()->clipboard.displayText(), QStringLiteral("beta invoice"));
    EXPECT_EQ(window().findChild<QLabel *>(QStringLiteral("searchFoundSet"))->text(), QStringLiteral("Work"));
    // The search functions only: no editing, moving or deleting of a clipboard elsewhere.
    for (const MenuEntry &entry : delegate->searchController()->functionMenuEntries())
        EXPECT_TRUE(entry.title.startsWith(QStringLiteral("Paste")) || entry.title.startsWith(QStringLiteral("Type")))
            << qPrintable(entry.title);

    QTest::keyClick(window().searchTerm(), Qt::Key_Return);
    EXPECT_FALSE(window().isVisible());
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
    QTest::keyClick(window().searchTerm(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pastedText() == QStringLiteral("alpha report"); }, 5000));
    EXPECT_FALSE(window().isVisible());
}

TEST_F(SearchControllerTest, AFunctionOfTheMenuFromTheKeyboardPastesTheClipboardFound)
{
    searchFor(QStringLiteral("invoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().found().has_value(); }, 5000));
    QTest::keyClick(window().searchTerm(), Qt::Key_F10, Qt::ShiftModifier);
    EntryMenu *menu = delegate->searchController()->functionMenu();
    ASSERT_NE(menu, nullptr);
    QAction *unformatted = menu->actionForPath({QStringLiteral("Paste As Unformatted Text")});
    ASSERT_NE(unformatted, nullptr);
    unformatted->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 5000));
    EXPECT_EQ(pastedText(), QStringLiteral("beta invoice"));
    EXPECT_EQ(fake.workspace.frontmostApplication().bundleIdentifier, editor.bundleIdentifier);
}

TEST_F(SearchControllerTest, EscapeGivesTheFocusBackAndPastesNothing)
{
    searchFor(QStringLiteral("nowhere"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().notFoundLabel()->isVisibleTo(&window()); }, 5000));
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
    EXPECT_FALSE(grid.gridDisplayed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.gridDisplayed(); }, 5000));
}

TEST_F(SearchControllerTest, TheGridMenuOpensTheDialogAndClosingItEndsTheModalState)
{
    PasteboardGridWindow &grid = delegate->gridController()->window();
    QAction *search = nullptr;
    for (QAction *action : grid.gridMenu()->actions()) {
        if (action->text() == QStringLiteral("Search Clipboards..."))
            search = action;
    }
    ASSERT_NE(search, nullptr);
    search->trigger();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(delegate->pasteEngine()->runningModal());
    window().reject();
    EXPECT_FALSE(delegate->pasteEngine()->runningModal());
}

TEST_F(SearchControllerTest, SearchAgainInAnotherSetMakesTheNextSetWithTheTextCurrentOrShakesTheGrid)
{
    PasteboardGridWindow &grid = delegate->gridController()->window();
    SearchController &search = *delegate->searchController();
    grid.searchField()->setText(QStringLiteral("Beta"));
    search.searchNextClipboardSet();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return delegate->setManager().clipboardSetsCurrentName() == QStringLiteral("Work"); }, 5000));
    EXPECT_EQ(grid.searchField()->text(), QStringLiteral("Beta"));

    // Only the current set holds it: nothing changes.
    grid.searchField()->setText(QStringLiteral("gamma"));
    search.searchNextClipboardSet();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.search().busy(); }, 5000));
    EXPECT_EQ(delegate->setManager().clipboardSetsCurrentName(), QStringLiteral("Work"));
}

} // namespace
