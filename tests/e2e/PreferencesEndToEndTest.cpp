#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "platform/KeyCodes.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;

constexpr int kKeySlash = 44;
constexpr int kKeyK = 40;
constexpr quint32 kCtrl = HotKeyModifiers::Command;
constexpr quint32 kAlt = HotKeyModifiers::Option;

/// Whether the window titled \a title is the active one.
bool active(const QString &title)
{
    const QString window = visibleWindow(title);
    return !window.isEmpty() && output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}) == window;
}

bool keys(const QStringList &presses)
{
    return xdotool(QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + presses);
}

/// Types \a text into whatever has the focus.
bool type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
}

const QString kPreferences = QStringLiteral("Quillbox Preferences");
const QString kError = QStringLiteral("Quillbox Preferences Error");
const QString kGrid = QStringLiteral("Clipboards");

/// The real program with the grid on Ctrl+/, as the user changes its
/// preferences with the keyboard.
class PreferencesEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare([](VXPrefs &prefs) {
            QuillboxUnderTest::setHotKey(prefs, Keys::HotKey::Main, kKeySlash, static_cast<int>(kCtrl));
        }));
        ASSERT_TRUE(quillbox.start());
        ASSERT_TRUE(quillbox.copyText(QStringLiteral("ready marker"))) << "the program never captured a copy";
        // The notice in front would count as the program being active, and
        // the grid's hotkey then puts the grid away instead of showing it.
        ASSERT_TRUE(quillbox.dismissNoTrayNotice());
    }
    void TearDown() override
    {
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    [[nodiscard]] VXPrefs storedPreferences() const
    {
        return VXPrefs(quillbox.home().paths(), {}, QStringLiteral("org.quillbox.Quillbox"));
    }

    QuillboxUnderTest quillbox;
};

TEST_F(PreferencesEndToEnd, ANewHistorySizeAndARecordedHotKeyAreStoredAndTheNewHotKeyWorks)
{
    // A second start opens the preferences of the running program (this
    // display has no tray).
    const std::optional<QuillboxUnderTest::Ended> second = quillbox.runAnother({});
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->standardOutput.contains(QStringLiteral("its preferences are open")))
        << qPrintable(second->standardOutput + second->standardError);
    ASSERT_TRUE(waitFor([] { return active(kPreferences); }));

    // A save count out of range is refused at close with the alert, and kept out of the file.
    ASSERT_TRUE(keys({QStringLiteral("alt+s"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("100")));
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([] { return active(kError); })) << "no error alert";
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(waitFor([] { return active(kPreferences); }));
    EXPECT_NE(storedPreferences().integerForKey(QString(Keys::saveCount)), 100);

    ASSERT_TRUE(keys({QStringLiteral("alt+s"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("25")));
    ASSERT_TRUE(keys({QStringLiteral("alt+m"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("20")));

    // The Hotkeys tab puts the keyboard on the grid's hotkey; Space records.
    ASSERT_TRUE(keys({QStringLiteral("alt+h"), QStringLiteral("space"), QStringLiteral("ctrl+alt+k")}));
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([] { return visibleWindow(kPreferences).isEmpty(); })) << "the window did not close";

    ASSERT_TRUE(waitFor([this] {
        return storedPreferences().integerForKey(QString(Keys::hotKeyCodeKey(Keys::HotKey::Main))) == kKeyK;
    }));
    const VXPrefs stored = storedPreferences();
    EXPECT_EQ(stored.integerForKey(QString(Keys::saveCount)), 25);
    EXPECT_EQ(stored.integerForKey(QString(Keys::menuCount)), 20);
    EXPECT_EQ(stored.integerForKey(QString(Keys::hotKeyModifierFlagsKey(Keys::HotKey::Main))), kCtrl | kAlt);
    EXPECT_TRUE(stored.boolForKey(QString(Keys::hotKeyEnableKey(Keys::HotKey::Main))));

    // The program runs again: it captures, and the new hotkey shows the grid.
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("after the preferences")));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+alt+k")}));
    ASSERT_TRUE(waitFor([] { return active(kGrid); }))
        << "the new hotkey does not show the grid: " << qPrintable(visibleWindow(kGrid)) << " active "
        << qPrintable(output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).value_or(QString()));
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([] { return visibleWindow(kGrid).isEmpty(); }));

    // The old one does nothing: a copy after it is saved with no grid shown
    // (the program takes its events in order).
    ASSERT_TRUE(keys({QStringLiteral("ctrl+slash")}));
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("after the old hotkey")));
    EXPECT_TRUE(visibleWindow(kGrid).isEmpty()) << "the old hotkey still shows the grid";
}

// Holding Ctrl as the program starts opens its preferences; closing them
// lets it run.
TEST_F(PreferencesEndToEnd, HoldingCtrlAtStartOpensThePreferences)
{
    ASSERT_TRUE(quillbox.quit());
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
    const bool started = quillbox.start();
    const bool shown = started && waitFor([] { return !visibleWindow(kPreferences).isEmpty(); });
    EXPECT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    ASSERT_TRUE(shown) << "no preferences with Ctrl held at start";
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), visibleWindow(kPreferences)}));
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([] { return visibleWindow(kPreferences).isEmpty(); }));
    EXPECT_TRUE(quillbox.copyText(QStringLiteral("after the start")));
}

// The program stands still while its preferences are open: a script's
// command is refused with that reason, and served once they are closed.
TEST_F(PreferencesEndToEnd, CommandsOfScriptsWaitForThePreferencesWindowToClose)
{
    // Without a tray, a second start opens the preferences.
    const auto again = quillbox.runAnother({});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->exitCode, 0);
    EXPECT_TRUE(again->standardOutput.contains(QStringLiteral("its preferences are open")))
        << again->standardOutput.toStdString();
    ASSERT_TRUE(waitFor([] { return !visibleWindow(kPreferences).isEmpty(); }));

    for (const char *command : {"list", "show"}) {
        const auto refused = quillbox.runAnother({QString::fromLatin1(command)});
        ASSERT_TRUE(refused) << command;
        EXPECT_EQ(refused->exitCode, 1) << command;
        EXPECT_EQ(refused->standardError,
            QStringLiteral("quillbox: The preferences window is open; the command can run once it is closed.\n"))
            << command;
    }

    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), visibleWindow(kPreferences)}));
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([] { return visibleWindow(kPreferences).isEmpty(); }));
    const auto list = quillbox.runAnother({QStringLiteral("list")});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->exitCode, 0);
    EXPECT_TRUE(list->standardOutput.contains(QStringLiteral("ready marker"))) << list->standardOutput.toStdString();
}

// `quillbox quit` while the first-run preferences window is open cuts the
// first run short: the next start is a first run again, not a program that
// runs with saving off and no window.
TEST(FirstRunEndToEnd, AFirstRunCutShortByQuitIsAFirstRunAgain)
{
    QuillboxUnderTest quillbox; // not prepared: no preferences, a first run
    const QString prefsFile = quillbox.home().paths().preferencesFile(QStringLiteral("org.quillbox.Quillbox"));
    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(waitFor([] { return !visibleWindow(kPreferences).isEmpty(); })) << "no first run";
    // The window writes the preferences file as it opens.
    ASSERT_TRUE(waitFor([&prefsFile] { return QFileInfo::exists(prefsFile); }));
    const auto quit = quillbox.runAnother({QStringLiteral("quit")});
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->exitCode, 0) << quit->standardError.toStdString();
    ASSERT_TRUE(quillbox.waitForExit());

    ASSERT_TRUE(quillbox.start());
    EXPECT_TRUE(waitFor([] { return !visibleWindow(kPreferences).isEmpty(); })) << "the first run was not shown again";
    const auto list = quillbox.runAnother({QStringLiteral("list")});
    ASSERT_TRUE(list);
    EXPECT_NE(list->exitCode, 0) << "the program runs without its first run: " << list->standardOutput.toStdString();
    EXPECT_TRUE(quillbox.quit());
}

} // namespace
} // namespace quillbox::test
