#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "ZenityDialog.h"
#include "core/functions/FunctionNames.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"

#include <QThread>

#include <gtest/gtest.h>

#include <functional>

// After gtest: Xlib's Bool macro would rename testing::Bool.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace quillbox::test {
namespace {

namespace Names = FunctionNames;

/// Locks the keyboard of the test's display to layout group \a group, as a
/// layout switcher does.
bool lockGroup(int group)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool locked = XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group));
    XSync(display, False);
    XkbStateRec state {};
    const bool reached = XkbGetState(display, XkbUseCoreKbd, &state) == Success && state.group == group;
    XCloseDisplay(display);
    return locked && reached;
}

/// Whether Ctrl is down on the test's display.
bool controlHeld()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    XCloseDisplay(display);
    return (mask & ControlMask) != 0;
}

bool setLayouts(const QString &layouts)
{
    return output(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts}).has_value();
}

/// The real program pasting into zenity while the desktop's keyboard is not
/// the plain US layout the program's keys are named after.
class DesktopKeyboardEndToEnd : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    void start()
    {
        ASSERT_TRUE(quillbox.prepare(
            [](VXPrefs &prefs) { prefs.setObject(QCborValue(100.0), QString(PreferenceKeys::typeSpeed)); }));
        ASSERT_TRUE(quillbox.start(true));
        ASSERT_TRUE(quillbox.copyText(QStringLiteral("ready marker"))) << "the program never captured the first copy";
    }

    /// Chooses \a function on the newest clipboard while a fresh zenity entry
    /// has the focus; answers what the entry received. \a whileFocused runs
    /// once the entry has the focus.
    QString pasteIntoEntry(const QString &function, int waitMs = 1500, const std::function<void()> &whileFocused = {})
    {
        ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=Keyboard")});
        if (!entry.focus())
            return QStringLiteral("<entry never focused>");
        if (whileFocused)
            whileFocused();
        if (!quillbox.command(QStringLiteral("choose 0 %1").arg(function)))
            return QStringLiteral("<command refused>");
        // The paste holds the program for half a second after its keystroke.
        QThread::msleep(static_cast<unsigned long>(waitMs));
        if (afterPaste)
            afterPaste();
        return entry.accept();
    }

    std::function<void()> afterPaste;

    QuillboxUnderTest quillbox;
};

TEST_F(DesktopKeyboardEndToEnd, PastesAfterTheLayoutIsSwitchedToANonLatinGroup)
{
    ASSERT_TRUE(setLayouts(QStringLiteral("us,ru")));
    ASSERT_TRUE(lockGroup(0));
    start();
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("latin group")));
    ASSERT_EQ(pasteIntoEntry(QString(Names::Paste)), QStringLiteral("latin group"));

    // Russian in front: the key that types "v" is the same key, in the other group.
    ASSERT_TRUE(lockGroup(1));
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("russian group")));
    EXPECT_EQ(pasteIntoEntry(QString(Names::Paste)), QStringLiteral("russian group"));
}

TEST_F(DesktopKeyboardEndToEnd, PastesWhenANonLatinGroupIsActiveAtStartUp)
{
    ASSERT_TRUE(setLayouts(QStringLiteral("ru,us")));
    ASSERT_TRUE(lockGroup(0));
    start();
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("found at start-up")));
    EXPECT_EQ(pasteIntoEntry(QString(Names::Paste)), QStringLiteral("found at start-up"));
}

TEST_F(DesktopKeyboardEndToEnd, TypesAndPastesAsTextWhileAnotherProgramHoldsCtrl)
{
    start();
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("typed")));
    bool heldAfterwards = false;
    afterPaste = [&] {
        heldAfterwards = controlHeld();
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    };
    const auto holdCtrl = [] { ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")})); };
    // The program waits a while for the key to be let go, then releases it itself.
    const int waitMs = static_cast<int>(PasteEngine::ModifierWaitLimit.count() / 1000) + 2000;

    EXPECT_EQ(pasteIntoEntry(QString(Names::TypeAsUnformattedText), waitMs, holdCtrl), QStringLiteral("typed"));
    EXPECT_TRUE(heldAfterwards) << "Ctrl was not pressed again after the typing";

    // Shift over a Ctrl+V paste would make it Ctrl+Shift+V.
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("pasted")));
    heldAfterwards = false;
    const auto holdCtrlShift = [] { ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+shift")})); };
    afterPaste = [&] {
        heldAfterwards = controlHeld();
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+shift")});
    };
    EXPECT_EQ(pasteIntoEntry(QString(Names::PasteAsUnformattedText), waitMs, holdCtrlShift), QStringLiteral("pasted"));
    EXPECT_TRUE(heldAfterwards);
}

} // namespace
} // namespace quillbox::test
