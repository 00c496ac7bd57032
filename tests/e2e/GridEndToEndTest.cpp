#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "ZenityDialog.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"

#include <QFile>
#include <QPoint>

#include <gtest/gtest.h>

#include <optional>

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
        QFile answer(answerPath);
        if (!waitFor([&] { return answer.exists(); }) || !answer.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QList<QByteArray> words = answer.readAll().trimmed().split(' ');
        if (words.size() != 2)
            return std::nullopt;
        return QPoint(words.at(0).toInt(), words.at(1).toInt());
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

} // namespace
} // namespace quillbox::test
