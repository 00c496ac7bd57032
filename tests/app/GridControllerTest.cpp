#include "app/GridController.h"

#include "NoDialogs.h"
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "app/AppDelegate.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceValues.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/KeyCodes.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/grid/PasteboardsGrid.h"

#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quillbox;
using namespace quillbox::test;

namespace {

/// The program on the fake platform with widgets: an editor in front, the
/// main hotkey on Command-/, and "one", "two", "three" copied in that order.
class GridControllerTest : public RunningProgramTest<NoDialogs>
{
public:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(writePreferences(home.paths(), seedSavingWithGridHotKey));
        seedNewStore(home.paths());
        ASSERT_NO_FATAL_FAILURE(launchInFrontOfEditor());
        ASSERT_NE(delegate->gridController(), nullptr);
        for (const char *text : {"one", "two", "three"})
            copy(QString::fromLatin1(text));
    }

    bool pressHotKey() { return fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag); }
    PasteboardGridWindow &window() const { return delegate->gridController()->window(); }
    /// The texts of the cells, in order, comma-separated.
    QString shownTexts() const
    {
        QStringList texts;
        for (const ClipboardEntry &entry : window().clipboardsDisplayed())
            texts.append(entry.displayText());
        return texts.join(QLatin1Char(','));
    }

    const ApplicationInfo browser {QStringLiteral("org.example.Browser"), QStringLiteral("Browser"), {}, 9};
};

TEST_F(GridControllerTest, TheHotkeyCapturesFirstThenShowsTheGridAndRecordsTheFrontApplication)
{
    // Copied after the last poll: the hotkey captures it before the grid fills.
    fake.pasteboards.general().simulateCopyText(QStringLiteral("four"));
    ASSERT_TRUE(pressHotKey());
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().gridDisplayed());
    EXPECT_TRUE(delegate->pasteEngine()->gridDisplayed());
    EXPECT_EQ(shownTexts(), QStringLiteral("four,three,two,one"));
    EXPECT_EQ(delegate->pasteEngine()->frontApplication().bundleIdentifier, editor.bundleIdentifier);
}

TEST_F(GridControllerTest, AClickOrADigitPastesThatCellIntoTheFrontApplication)
{
    struct Case
    {
        const char *how;
        std::function<void(GridControllerTest &)> choose;
        const char *pasted;
    };
    const Case cases[] = {
        {"click on the second cell",
            [](GridControllerTest &t) {
                QTest::mouseClick(t.window().grid()->cellAt(1), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
            },
            "two"},
        {"digit 3", [](GridControllerTest &t) { QTest::keyClick(&t.window(), Qt::Key_3); }, "one"},
    };
    for (const Case &c : cases) {
        fake.workspace.bringToFront(editor);
        ASSERT_TRUE(pressHotKey()) << c.how;
        ASSERT_TRUE(window().isVisible()) << c.how;
        // Our panel is in front while it is shown.
        fake.workspace.bringToFront(ourselves());
        fake.keyEvents.clearEvents();
        c.choose(*this);
        EXPECT_FALSE(window().isVisible()) << c.how;
        EXPECT_FALSE(delegate->pasteEngine()->gridDisplayed()) << c.how;
        EXPECT_EQ(fake.workspace.frontmostApplication().window, editor.window) << c.how;
        EXPECT_EQ(pastedText(), QString::fromLatin1(c.pasted)) << c.how;
        EXPECT_TRUE(pastedWithCtrlV()) << c.how;
    }
}

TEST_F(GridControllerTest, OnlyACloseOfOursGivesTheFocusBack)
{
    // Escape: the previous application is active again, nothing is pasted.
    ASSERT_TRUE(pressHotKey());
    fake.workspace.bringToFront(ourselves());
    fake.keyEvents.clearEvents();
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(fake.workspace.frontmostApplication().window, editor.window);
    EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty());

    // The user clicked into another application: the panel goes, the focus stays.
    ASSERT_TRUE(pressHotKey());
    fake.workspace.bringToFront(browser);
    window().closeGrid();
    EXPECT_EQ(fake.workspace.frontmostApplication().window, browser.window);
    EXPECT_FALSE(delegate->pasteEngine()->gridDisplayed());
}

TEST_F(GridControllerTest, ACellKeepsItsClipboardWhenTheWriterSavesItWhileTheGridIsUp)
{
    // Copied, and the grid called up before the save that follows the capture.
    copy(QStringLiteral("four"));
    ASSERT_TRUE(pressHotKey());
    ASSERT_EQ(shownTexts(), QStringLiteral("four,three,two,one"));

    // The save ends while the grid is up: the records trade their items for files.
    ClipboardSetManager &sets = delegate->setManager();
    sets.saveCurrentClipboardSet();
    sets.waitForSaves();
    ASSERT_TRUE(sets.clipboards().first().itemsPath()) << "the writer's results never reached the set";
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_EQ(delegate->gridController()->setIndexOfCell(cell), cell);

    fake.workspace.bringToFront(ourselves());
    QTest::mouseClick(window().grid()->cellAt(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(fake.workspace.frontmostApplication().window, editor.window);
    EXPECT_EQ(pastedText(), QStringLiteral("four"));
    EXPECT_TRUE(pastedWithCtrlV());
}

// A grid that stays on screen while the user works shows each new copy.
TEST_F(GridControllerTest, ACaptureShowsInAGridThatStaysOnScreen)
{
    const_cast<PreferenceValues &>(delegate->preferenceValues()).pasteMultiple = true;
    ASSERT_TRUE(pressHotKey());
    ASSERT_EQ(shownTexts(), QStringLiteral("three,two,one"));
    copy(QStringLiteral("four"));
    EXPECT_EQ(shownTexts(), QStringLiteral("four,three,two,one"));
}

// In select mode a click selects and pastes nothing; the functions the
// modifiers choose then act on the selection.
TEST_F(GridControllerTest, SelectModeClicksSelectAndFunctionsActOnTheSelection)
{
    ASSERT_TRUE(pressHotKey());
    window().toggleSelectMode();
    ASSERT_TRUE(pressHotKey() || window().isVisible());
    ASSERT_TRUE(window().isVisible());
    for (const int cell : {0, 2})
        QTest::mouseClick(window().grid()->cellAt(cell), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(window().isVisible());
    EXPECT_TRUE(fake.keyEvents.keyStrokes().isEmpty());
    QStringList selected;
    for (const ClipboardEntry &entry : delegate->setManager().clipboards()) {
        if (entry.isSelected())
            selected.append(entry.displayText());
    }
    EXPECT_EQ(selected, (QStringList {QStringLiteral("three"), QStringLiteral("one")}));

    // Ctrl+Shift with a digit chooses "Delete" in the default table: the
    // selection goes, whatever the digit.
    auto &values = const_cast<PreferenceValues &>(delegate->preferenceValues());
    values.gShortcuts.clear();
    for (const quint64 mask : FunctionShortcuts::defaults().toStored())
        values.gShortcuts.append(static_cast<qint64>(mask));
    delegate->gridController()->applyPreferences();
    QTest::keyClick(&window(), Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    QStringList left;
    for (const ClipboardEntry &entry : delegate->setManager().clipboards())
        left.append(entry.displayText());
    EXPECT_EQ(left, QStringList {QStringLiteral("two")});
}

TEST_F(GridControllerTest, CellsOfAPartialGridMapToTheirPlaceInTheSet)
{
    PreferenceValues &values = const_cast<PreferenceValues &>(delegate->preferenceValues());
    delegate->setManager().clipboards()[2].setLocked(true); // "one"
    values.pasteMultiple = true;
    values.pasteMultipleShowTag = PasteboardGridWindow::ShowLockedOnly;
    window().updateGrid(true);
    ASSERT_EQ(shownTexts(), QStringLiteral("one"));
    EXPECT_EQ(delegate->gridController()->setIndexOfCell(0), 2);
    EXPECT_EQ(delegate->gridController()->setIndexOfCell(1), -1);
}

TEST_F(GridControllerTest, DragsRearrangeDeleteUnlockedOnlyAndCarryTheRecordsData)
{
    ASSERT_TRUE(pressHotKey());
    PasteboardsGrid *grid = window().grid();
    Q_EMIT grid->moveRequested(0, 3); // "three" to the end
    EXPECT_EQ(shownTexts(), QStringLiteral("two,one,three"));

    delegate->setManager().clipboards()[0].setLocked(true); // "two"
    Q_EMIT grid->deleteRequested({0, 2});
    EXPECT_EQ(shownTexts(), QStringLiteral("two,one"));

    fake.pasteboards.general().simulateCopy({PasteboardItem {
        {QStringLiteral("public.html"), "<b>bold</b>"}, {QString(PasteboardTypes::PlainText), QByteArray("bold")}}});
    delegate->checkClipboard();
    window().updateGrid(true);
    ASSERT_TRUE(shownTexts().startsWith(QStringLiteral("bold,")));
    const std::unique_ptr<QMimeData> data(delegate->gridController()->dragData(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QStringLiteral("text/html")), QByteArray("<b>bold</b>"));
    EXPECT_EQ(data->data(QStringLiteral("text/plain;charset=utf-8")), QByteArray("bold"));
    EXPECT_EQ(delegate->gridController()->dragData(9), nullptr);
}

TEST_F(GridControllerTest, TheGridAsksForTheKeyboardWithTheTimeOfTheHotKeyPressOnce)
{
    ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag, 4242));
    ASSERT_TRUE(window().isVisible());
    const QList<FakeWorkspace::OwnActivation> expected {{window().winId(), 4242}};
    EXPECT_EQ(fake.workspace.ownActivations(), expected);

    // Shown again without a press (after a paste in paste-multiple mode): the
    // press's time is no longer the user's latest action.
    delegate->pasteEngine()->showClipboards();
    EXPECT_EQ(fake.workspace.ownActivations(), expected);
}

TEST_F(GridControllerTest, AGridLeftWithoutTheKeyboardIsClickedOnItsTitleBar)
{
    // A window manager that keeps the focus where it was, whatever is asked.
    window().setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    ASSERT_TRUE(pressHotKey());
    ASSERT_TRUE(window().isVisible());
    const QRect frame = window().frameGeometry();
    const auto clicked = [&] {
        for (const FakeKeyEvents::Event &event : fake.keyEvents.events()) {
            if (const auto *click = std::get_if<FakeKeyEvents::Click>(&event))
                return std::optional<QPoint>(click->position);
        }
        return std::optional<QPoint>();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked().has_value(); }, 3000)) << "no click made the grid key";
    EXPECT_EQ(clicked(), QPoint(frame.left() + 12, frame.top()));
    // The pointer goes back where it was.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.keyEvents.pointerPosition() != *clicked(); }, 3000));
}

TEST_F(GridControllerTest, NoClickFallsOnTheWindowBelowAGridClosedMeanwhile)
{
    window().setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    ASSERT_TRUE(pressHotKey());
    ASSERT_TRUE(window().isVisible());
    QTest::qWait(300); // the check found the grid without the keyboard
    delegate->pasteEngine()->setGridDisplayed(false);
    window().closeGrid();
    QTest::qWait(500);
    for (const FakeKeyEvents::Event &event : fake.keyEvents.events())
        EXPECT_FALSE(std::holds_alternative<FakeKeyEvents::Click>(event));
}

} // namespace
