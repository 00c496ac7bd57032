/*
 * Checks global hotkeys against a running X server: xdotool presses keys, a SignalRecorder
 * collects the emitted ids, and other X clients probe which grabs are held. X matches a grab on
 * its exact modifier mask, so a hotkey that ignores Caps Lock and Num Lock needs four grabs. The
 * tests follow those four variants through registration, refusal, replacement and release.
 */
#include "platform/x11/X11HotKeys.h"

#include "SignalRecorder.h"
#include "X11TestClients.h"
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <X11/X.h>
// X.h's None would swallow KeyCodes::None.
#undef None
#include <X11/keysym.h>

using namespace quillbox;
using namespace quillbox::test;

namespace {

constexpr int kSlash = 44;
constexpr int kId = 1;

// Num Lock is Mod2 in the server's default keymap.
constexpr quint16 kNumLock = Mod2Mask;

bool pressFires(SignalRecorder<int> &spy, const QString &keys, int id)
{
    // Drops earlier hits so that only this press counts. The && keeps first() away from an empty
    // list, and a press that fires another id gives false as well.
    spy.clear();
    xdotool({QStringLiteral("key"), keys});
    return waitUntil([&] { return !spy.isEmpty(); }, 2000) && spy.first() == id;
}

TEST(X11HotKeys, FiresWithAndWithoutLocks)
{
    X11HotKeys hotKeys;
    ASSERT_TRUE(hotKeys.isAvailable());
    SignalRecorder<int> spy(&hotKeys, &HotKeys::hotKeyPressed);
    ASSERT_TRUE(hotKeys.registerHotKey(kId, kSlash, HotKeyModifiers::Command));

    EXPECT_TRUE(pressFires(spy, QStringLiteral("ctrl+slash"), kId));
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    EXPECT_TRUE(pressFires(spy, QStringLiteral("ctrl+slash"), kId)) << "with Num Lock";
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    EXPECT_TRUE(pressFires(spy, QStringLiteral("ctrl+slash"), kId)) << "with Num Lock and Caps Lock";
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    EXPECT_TRUE(pressFires(spy, QStringLiteral("ctrl+slash"), kId)) << "with Caps Lock";
    // Each lock key press toggles, so the states ran none, Num, Num and Caps, Caps. This press
    // clears the last lock, so the checks below differ from the hotkey only in the modifiers they
    // name.
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});

    // Other modifiers are another combination.
    EXPECT_FALSE(pressFires(spy, QStringLiteral("ctrl+shift+slash"), kId));
    EXPECT_FALSE(pressFires(spy, QStringLiteral("slash"), kId));
}

TEST(X11HotKeys, RefusedRegistrationLeavesNoGrabBehind)
{
    OtherClient other;
    // The other client holds only the Num Lock variant, so the refusal comes
    // after the plain and Caps Lock variants were granted.
    ASSERT_TRUE(other.grab(XK_slash, ControlMask | kNumLock));

    X11HotKeys hotKeys;
    EXPECT_FALSE(hotKeys.registerHotKey(kId, kSlash, HotKeyModifiers::Command));

    OtherClient third;
    // The server refuses a grab that another client holds, so success here shows that both granted
    // variants were given back.
    EXPECT_TRUE(third.grab(XK_slash, ControlMask));
    EXPECT_TRUE(third.grab(XK_slash, ControlMask | LockMask));
    // The probe now holds two of the variants itself, so it must let go before the same id can be
    // registered.
    third.ungrabAll();
    other.ungrabAll();
    EXPECT_TRUE(hotKeys.registerHotKey(kId, kSlash, HotKeyModifiers::Command));
}

TEST(X11HotKeys, UnregisterAndReplaceReleaseEveryVariant)
{
    X11HotKeys hotKeys;
    SignalRecorder<int> spy(&hotKeys, &HotKeys::hotKeyPressed);
    ASSERT_TRUE(hotKeys.registerHotKey(kId, kSlash, HotKeyModifiers::Command));
    ASSERT_TRUE(hotKeys.registerHotKey(2, KeyCodes::V, HotKeyModifiers::Command | HotKeyModifiers::Shift));
    EXPECT_FALSE(hotKeys.registerHotKey(3, kSlash, HotKeyModifiers::Command)) << "taken by hotkey 1";

    // Re-registering id 1 moves it to Option-/; Command-/ is free again.
    ASSERT_TRUE(hotKeys.registerHotKey(kId, kSlash, HotKeyModifiers::Option));
    EXPECT_TRUE(pressFires(spy, QStringLiteral("alt+slash"), kId));
    EXPECT_FALSE(pressFires(spy, QStringLiteral("ctrl+slash"), kId));
    EXPECT_TRUE(pressFires(spy, QStringLiteral("ctrl+shift+v"), 2));
    {
        OtherClient other;
        // Probes the variant with both locks, which the plain ctrl+slash press above does not
        // cover.
        EXPECT_TRUE(other.grab(XK_slash, ControlMask | LockMask | kNumLock));
    }
    // Re-registering the same combination keeps it working.
    ASSERT_TRUE(hotKeys.registerHotKey(kId, kSlash, HotKeyModifiers::Option));
    EXPECT_TRUE(pressFires(spy, QStringLiteral("alt+slash"), kId));

    hotKeys.unregisterHotKey(kId);
    EXPECT_FALSE(pressFires(spy, QStringLiteral("alt+slash"), kId));
    hotKeys.unregisterAll();
    OtherClient other;
    // The four lock masks are 0, 2, 16 and 18, and a failure prints the one still held. Alt+slash
    // was released by its id, ctrl+shift+v by unregisterAll().
    for (const quint16 lock : {quint16(0), quint16(LockMask), kNumLock, quint16(LockMask | kNumLock)}) {
        EXPECT_TRUE(other.grab(XK_slash, Mod1Mask | lock)) << lock;
        EXPECT_TRUE(other.grab(XK_v, ControlMask | ShiftMask | lock)) << lock;
    }
}

} // namespace
