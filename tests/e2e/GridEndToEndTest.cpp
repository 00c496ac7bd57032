#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "XclipOwner.h"
#include "ZenityDialog.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"

#include <QCborArray>
#include <QPoint>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace quillbox::test {
namespace {

// The main hotkey as stored: the "/" key with Command, which is Ctrl here.
constexpr int kSlashKeyCode = 44;
constexpr int kCommandHotKeyFlag = 256;

QString activeWindow()
{
    return output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).value_or(QString());
}

/// The real program with the main hotkey on Ctrl-/ and saving on, in a
/// temporary home, on the test's display.
class GridEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare([](VXPrefs &prefs) {
            QuillboxUnderTest::setHotKey(prefs, PreferenceKeys::HotKey::Main, kSlashKeyCode, kCommandHotKeyFlag);
        }));
        ASSERT_TRUE(quillbox.start(true));
    }

    void TearDown() override
    {
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    /// Another application copies \a text, until the program has saved it.
    bool copy(const QString &text) { return quillbox.copyText(text); }

    /// The screen position of grid cell \a cell's centre, asked through the
    /// program's test pipe. The answer comes from its event loop, so it also
    /// waits out whatever the program was busy with (a paste).
    std::optional<QPoint> locate(int cell)
    {
        const QString answerPath = quillbox.home().filePath(QStringLiteral("cell-%1").arg(++m_queries));
        if (!quillbox.command(QStringLiteral("locate %1 %2").arg(cell).arg(answerPath)))
            return std::nullopt;
        return pointAnswer(answerPath);
    }

    /// The grid panel's window while it is on screen; empty otherwise.
    static QString gridWindow()
    {
        return output(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Clipboards$")})
            .value_or(QString())
            .section(QLatin1Char('\n'), 0, 0);
    }

    /// Clicks grid cell \a cell with the pointer; false when the grid has no such cell.
    bool click(int cell)
    {
        const std::optional<QPoint> centre = locate(cell);
        return centre &&
            xdotool({QStringLiteral("mousemove"), QString::number(centre->x()), QString::number(centre->y()),
                QStringLiteral("click"), QStringLiteral("1")});
    }

    /// Whether the newest clipboard on disk shows \a text.
    bool savedAsNewest(const QString &text) const
    {
        const std::optional<ClipboardEntry> newest = quillbox.newest();
        return newest && newest->displayText() == text;
    }

    /// Presses the main hotkey until the grid is the active window.
    static bool showGridWithHotKey()
    {
        if (!xdotool({QStringLiteral("key"), QStringLiteral("ctrl+slash")}))
            return false;
        return waitFor([] {
            const QString grid = gridWindow();
            return !grid.isEmpty() && activeWindow() == grid;
        });
    }

    QuillboxUnderTest quillbox;
    int m_queries = 0;
};

TEST_F(GridEndToEnd, HotkeyClickDigitAndEscapeDriveAGtkEntry)
{
    // Newest first: the grid shows charlie, bravo, alpha.
    for (const char *text : {"alpha-one", "bravo-two", "charlie-three"})
        ASSERT_TRUE(copy(QString::fromLatin1(text))) << "the program never saved " << text;

    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=GridTarget")});
    const QString entryWindow = entry.window();
    ASSERT_FALSE(entryWindow.isEmpty());
    ASSERT_TRUE(entry.focus());

    // A click on the second cell pastes it where the focus was.
    ASSERT_TRUE(showGridWithHotKey()) << "the hotkey did not bring up the grid as the active window";
    const std::optional<QPoint> second = locate(1);
    ASSERT_TRUE(second) << "the grid has no second cell";
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(second->x()), QString::number(second->y()),
        QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); })) << "the click left the grid up";
    locate(0); // waits out the paste
    EXPECT_TRUE(waitFor([&] { return activeWindow() == entryWindow; }));

    // The digit 3 pastes the third cell.
    ASSERT_TRUE(showGridWithHotKey());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("3")}));
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); })) << "the digit left the grid up";
    locate(0);

    // Escape dismisses the grid and hands the focus back to the entry.
    ASSERT_TRUE(showGridWithHotKey());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); })) << "Escape left the grid up";
    EXPECT_TRUE(waitFor([&] { return activeWindow() == entryWindow; })) << "the entry did not get the focus back";
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("!")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));

    EXPECT_EQ(entry.result(), QStringLiteral("bravo-twoalpha-one!"));
}

TEST_F(GridEndToEnd, ANewCopyChosenInTheGridBeforeItIsSavedIsPasted)
{
    ASSERT_TRUE(copy(QStringLiteral("older-one")));
    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=ChosenBeforeSave")});
    ASSERT_FALSE(entry.window().isEmpty());

    // Copy, call up the grid at once, and wait with it up until the save that
    // follows the capture is done: the sequence of everyday use, where the
    // writer changes the record the first cell shows.
    std::unique_ptr<XclipOwner> owner;
    QString fresh;
    for (int attempt = 1; attempt <= 3 && fresh.isEmpty(); ++attempt) {
        const QString text = QStringLiteral("fresh-copy-%1").arg(attempt);
        ASSERT_TRUE(entry.focus());
        owner = std::make_unique<XclipOwner>(QStringLiteral("UTF8_STRING"), text.toUtf8());
        ASSERT_TRUE(waitFor([&] {
            return output(QStringLiteral("xclip"),
                       {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}) == text;
        })) << "xclip never offered "
            << text.toStdString();
        ASSERT_TRUE(showGridWithHotKey());
        // Unsaved now, so unsaved when the grid took its cells. A machine too
        // busy to show the grid first gets another try.
        if (savedAsNewest(text)) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
            ASSERT_TRUE(waitFor([] { return gridWindow().isEmpty(); }));
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return savedAsNewest(text); })) << "the program never saved " << text.toStdString();
        fresh = text;
    }
    if (fresh.isEmpty())
        GTEST_SKIP() << "the grid never came up before the save that follows a capture";

    // The writer hands its results to the event loop once the file is written;
    // locate() is answered from that loop, after them.
    ASSERT_TRUE(click(0)) << "the grid has no first cell";
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); })) << "choosing the new clipboard left the grid up";
    locate(0); // waits out the paste
    EXPECT_EQ(entry.accept(), fresh);
}

// Real keys reach the grid: the arrows and End choose a cell, Return pastes it,
// a letter goes into the grid's search field.
TEST_F(GridEndToEnd, ArrowKeysAndReturnPasteAnyCell)
{
    for (const char *text : {"first-copy", "second-copy", "third-copy"})
        ASSERT_TRUE(copy(QString::fromLatin1(text))) << "the program never saved " << text;
    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=KeysTarget")});
    ASSERT_FALSE(entry.window().isEmpty());
    ASSERT_TRUE(entry.focus());

    // Newest first: End reaches "first-copy", Left the one before it.
    ASSERT_TRUE(showGridWithHotKey());
    ASSERT_TRUE(
        xdotool({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("Left"), QStringLiteral("Return")}));
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); })) << "Return left the grid up";
    locate(0); // waits out the paste

    ASSERT_TRUE(showGridWithHotKey());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("t")}));
    // The letter went to the search field, not to the entry behind the grid.
    locate(0); // waits until the program has taken the key
    EXPECT_FALSE(gridWindow().isEmpty()) << "a letter closed the grid";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); })) << "Escape in the search field left the grid up";
    EXPECT_TRUE(waitFor([&] { return activeWindow() == entry.window(); }));
    EXPECT_EQ(entry.accept(), QStringLiteral("second-copy"));
}

/// The windows the window manager stacks, from the bottom up, as decimal ids.
QStringList stackingOrder()
{
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x..., 0x..."
    const QString list =
        output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")})
            .value_or(QString())
            .section(QLatin1Char('#'), 1);
    QStringList ids;
    for (const QString &hex : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong id = hex.trimmed().toULongLong(&ok, 16);
        if (ok)
            ids.append(QString::number(id));
    }
    return ids;
}

// "Print..." from a cell's menu: the print dialog comes up over the grid, which
// stays above other windows, with the keyboard; closing it gives the keyboard
// back to the grid.
TEST_F(GridEndToEnd, ThePrintDialogOfACellMenuComesUpInFrontOfTheGrid)
{
    ASSERT_TRUE(copy(QStringLiteral("print me please")));
    ASSERT_TRUE(showGridWithHotKey());
    const QString grid = gridWindow();
    const std::optional<QPoint> first = locate(0);
    ASSERT_TRUE(first) << "the grid has no first cell";
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(first->x()), QString::number(first->y()),
        QStringLiteral("click"), QStringLiteral("3")}));
    // The menu is a popup, never the active window: it takes the keyboard
    // by a grab once it is up. "Print..." is the last entry but one of a
    // text's menu.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")}));

    QString dialog;
    ASSERT_TRUE(waitFor([&] {
        dialog = output(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Print Clipboard$")})
                     .value_or(QString())
                     .section(QLatin1Char('\n'), 0, 0);
        return !dialog.isEmpty();
    })) << "no print dialog came up";
    EXPECT_TRUE(waitFor([&] { return activeWindow() == dialog; })) << "the print dialog did not get the keyboard";
    EXPECT_EQ(gridWindow(), grid) << "the grid went away behind the dialog";
    const QStringList stacked = stackingOrder();
    EXPECT_GT(stacked.indexOf(dialog), stacked.indexOf(grid)) << "the print dialog is behind the grid";

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([&] { return activeWindow() == grid; })) << "the grid did not get the keyboard back";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); }));
}

/// The grid of a user whose key-modifier table is still the former defaults
/// (Super opens the menu, Alt pastes together, Ctrl+Alt deletes), as every
/// earlier first run stored it.
class GridModifiersEndToEnd : public GridEndToEnd
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare([](VXPrefs &prefs) {
            QuillboxUnderTest::setHotKey(prefs, PreferenceKeys::HotKey::Main, kSlashKeyCode, kCommandHotKeyFlag);
            QCborArray former;
            for (const quint64 mask : FunctionShortcuts::formerDefaults().toStored())
                former.append(static_cast<qint64>(mask));
            prefs.setObject(former, QString(PreferenceKeys::shortcuts));
        }));
        ASSERT_TRUE(quillbox.start(true));
    }

    /// Clicks grid cell \a cell with \a modifiers (xdotool's names) held.
    bool clickHolding(int cell, const QString &modifiers)
    {
        const std::optional<QPoint> centre = locate(cell);
        return centre &&
            xdotool({QStringLiteral("keydown"), modifiers, QStringLiteral("mousemove"), QString::number(centre->x()),
                QString::number(centre->y()), QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("keyup"),
                modifiers});
    }
};

// Openbox, as most window managers, takes Alt+click (and Alt+drag) to move
// windows: the default modifiers must be ones it leaves to the grid. The
// former defaults became today's, and both clicks work under openbox.
TEST_F(GridModifiersEndToEnd, TheDefaultModifiersReachTheGridUnderOpenbox)
{
    for (const char *text : {"doomed-entry", "AB12-CD34"})
        ASSERT_TRUE(copy(QString::fromLatin1(text))) << "the program never saved " << text;
    ASSERT_TRUE(quillbox.dismissNoTrayNotice());
    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=ModifierTarget")});
    ASSERT_FALSE(entry.window().isEmpty());
    ASSERT_TRUE(entry.focus());

    // Shift+click pastes the hyphenated fields together.
    ASSERT_TRUE(showGridWithHotKey());
    ASSERT_TRUE(clickHolding(0, QStringLiteral("shift")));
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); })) << "Shift+click left the grid up";
    locate(0); // waits out the paste

    // Ctrl+Shift+click deletes.
    ASSERT_TRUE(showGridWithHotKey());
    ASSERT_TRUE(clickHolding(1, QStringLiteral("ctrl+shift")));
    locate(0); // waits out the deletion
    if (!gridWindow().isEmpty()) {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    }
    ASSERT_TRUE(waitFor([] { return gridWindow().isEmpty(); }));

    EXPECT_EQ(entry.accept(), QStringLiteral("AB12CD34"));
    // Quitting saves the set as the deletion left it.
    ASSERT_TRUE(quillbox.quit());
    EXPECT_EQ(quillbox.savedTexts(), QStringList {QStringLiteral("AB12-CD34")}) << "Ctrl+Shift+click did not delete";
}

// Our own notice holds the keyboard when the hotkey is pressed: the
// hotkey still reaches the program rather than the notice.
TEST(GridFocusEndToEnd, TheHotKeyWorksWhileANoticeOfOursHasTheKeyboard)
{
    QuillboxUnderTest quillbox;
    ASSERT_TRUE(quillbox.prepare([](VXPrefs &prefs) {
        QuillboxUnderTest::setHotKey(prefs, PreferenceKeys::HotKey::Main, kSlashKeyCode, kCommandHotKeyFlag);
    }));
    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("noticed")));
    const auto windowNamed = [](const QString &name) {
        return output(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name})
            .value_or(QString())
            .section(QLatin1Char('\n'), 0, 0);
    };
    // This display has no tray, so the program says so in a notice of its own.
    QString notice;
    ASSERT_TRUE(waitFor([&] {
        notice = windowNamed(QStringLiteral("^No tray on this desktop$"));
        return !notice.isEmpty() && activeWindow() == notice;
    })) << "the notice never had the keyboard";
    // On a loaded machine a press can meet the notice still taking the
    // keyboard; a few presses each get the chance. A hotkey that never works
    // over the notice fails them all.
    bool shown = false;
    for (int press = 0; press < 3 && !shown; ++press) {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+slash")}));
        shown = waitFor([&] { return !windowNamed(QStringLiteral("^Clipboards$")).isEmpty(); }, 5000);
    }
    EXPECT_TRUE(shown) << "the hotkey went to the notice";
    ASSERT_TRUE(quillbox.quit());
}

// The user placed the grid and quit; the next start shows it there again, and
// quitting without moving it keeps that frame.
TEST(GridFrameEndToEnd, TheGridComesUpWhereTheUserLeftIt)
{
    const QString saved = QStringLiteral("{{300, 200}, {407, 250}}");
    QuillboxUnderTest quillbox;
    ASSERT_TRUE(quillbox.prepare([&](VXPrefs &prefs) {
        QuillboxUnderTest::setHotKey(prefs, PreferenceKeys::HotKey::Main, kSlashKeyCode, kCommandHotKeyFlag);
        prefs.setBool(true, QString(PreferenceKeys::allowMeToPositionGrid));
        // No tray here: without an icon there is no notice over the saved frame.
        prefs.setBool(false, QString(PreferenceKeys::menuBarIcon));
        prefs.setObject(saved, QString(PreferenceKeys::gridFrame));
    }));
    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("placed")));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+slash")}));
    QString grid;
    ASSERT_TRUE(waitFor([&] {
        grid = output(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Clipboards$")})
                   .value_or(QString())
                   .section(QLatin1Char('\n'), 0, 0);
        return !grid.isEmpty();
    })) << "the hotkey did not bring up the grid";
    // xdotool's "Position: x,y (screen: n)".
    QString position;
    EXPECT_TRUE(waitFor([&] {
        position = output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), grid})
                       .value_or(QString())
                       .section(QStringLiteral("Position: "), 1)
                       .section(QLatin1Char(' '), 0, 0);
        return position == QStringLiteral("300,200");
    })) << "the grid came up at "
        << position.toStdString();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(quillbox.quit());
    EXPECT_EQ(VXPrefs(quillbox.home().paths())
                  .objectForKey(QString(PreferenceKeys::gridFrame))
                  .toString()
                  .section(QStringLiteral("}, {"), 0, 0),
        QStringLiteral("{{300, 200"))
        << "quitting moved the saved frame";
}

} // namespace
} // namespace quillbox::test
