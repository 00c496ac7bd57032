#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "ZenityDialog.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "platform/KeyCodes.h"

#include <QThread>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

// The "p" hotkey on Ctrl+Alt+K: virtual key 40 is K, Command is Ctrl and Option is Alt.
constexpr int kKeyK = 40;
const QString kPasteInTurnKeys = QStringLiteral("ctrl+alt+k");

/// A focused GTK entry of zenity; what it prints on OK is what it received.
class ZenityEntry : public ZenityDialog
{
public:
    ZenityEntry()
        : ZenityDialog({QStringLiteral("--entry"), QStringLiteral("--title=HotKeys")})
    { }
};

/// The real program with the paste-in-turn hotkey on Ctrl+Alt+K.
class HotKeyEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare([](VXPrefs &prefs) {
            QuillboxUnderTest::setHotKey(
                prefs, PreferenceKeys::HotKey::P, kKeyK, HotKeyModifiers::Command | HotKeyModifiers::Option);
        }));
        ASSERT_TRUE(quillbox.start());
        ASSERT_TRUE(copy("ready marker")) << "the program never captured the first copy";
    }

    void TearDown() override
    {
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    /// "Main" on disk, newest first.
    QStringList saved() const { return quillbox.savedTexts(); }

    /// Another application copies \a text; the program saves it as its newest clipboard.
    bool copy(const QByteArray &text) { return quillbox.copyText(QString::fromUtf8(text)); }

    /// Presses the paste-in-turn hotkey and waits until the set on disk shows its move.
    bool pressPasteInTurn(const QStringList &orderAfter)
    {
        return xdotool({QStringLiteral("key"), kPasteInTurnKeys}) &&
            waitFor([&] { return saved().mid(0, orderAfter.size()) == orderAfter; });
    }

    QuillboxUnderTest quillbox;
};

TEST_F(HotKeyEndToEnd, HelpNamesTheHotKeysThatAreOnAsTheyArePressed)
{
    const QString help = quillbox.helpText();
    EXPECT_TRUE(help.contains(
        QStringLiteral("\n  Ctrl+Alt+K: paste the current clipboard and move it to the end of the set\n")))
        << qPrintable(help);
    EXPECT_FALSE(help.contains(QStringLiteral("toggle suspended saving"))) << qPrintable(help);
}

TEST_F(HotKeyEndToEnd, ThePasteHotKeyPastesTheCurrentClipboardIntoTheActiveApplication)
{
    ASSERT_TRUE(copy("pasted by a hotkey"));
    ZenityEntry entry;
    ASSERT_TRUE(entry.focus());
    ASSERT_TRUE(pressPasteInTurn({QStringLiteral("ready marker")}));
    QThread::msleep(500);
    EXPECT_EQ(entry.accept(), QStringLiteral("pasted by a hotkey"));
}

TEST_F(HotKeyEndToEnd, ThreePressesPasteTheSetInTurnAndMoveEachPastedClipboardToTheEnd)
{
    // Copied in this order, C is the newest and so the current clipboard.
    ASSERT_TRUE(copy("A"));
    ASSERT_TRUE(copy("B"));
    ASSERT_TRUE(copy("C"));
    ASSERT_EQ(saved(),
        (QStringList {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("ready marker")}));
    ZenityEntry entry;
    ASSERT_TRUE(entry.focus());

    ASSERT_TRUE(pressPasteInTurn(
        {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("ready marker"), QStringLiteral("C")}));
    ASSERT_TRUE(pressPasteInTurn(
        {QStringLiteral("A"), QStringLiteral("ready marker"), QStringLiteral("C"), QStringLiteral("B")}));
    ASSERT_TRUE(pressPasteInTurn(
        {QStringLiteral("ready marker"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    QThread::msleep(500);
    EXPECT_EQ(entry.accept(), QStringLiteral("CBA"));
    // The program's own pastes were not captured as new clipboards.
    EXPECT_EQ(saved().size(), 4);
}

} // namespace
} // namespace quillbox::test
