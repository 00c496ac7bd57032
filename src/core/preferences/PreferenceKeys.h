#pragma once

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <cstddef>

namespace quillbox {

/// Every key of the preferences store, spelled exactly as stored. Some
/// spellings are odd ("goToURLClipboaardsByDefault")
/// and must stay so: existing preference files use them.
namespace PreferenceKeys {

// Saving and capture.
inline constexpr QLatin1StringView saveClipboards {"saveClipboards"};
inline constexpr QLatin1StringView saveCount {"saveCount"};
inline constexpr QLatin1StringView lockedOnly {"lockedOnly"};
inline constexpr QLatin1StringView dropbox {"dropbox"};
inline constexpr QLatin1StringView dontSaveLargerThan {"dontSaveLargerThan"};
inline constexpr QLatin1StringView largerThanSize {"largerThanSize"};
inline constexpr QLatin1StringView eliminateDuplicates {"eliminateDuplicates"};
inline constexpr QLatin1StringView ignoreFormatting {"ignoreFormatting"};
inline constexpr QLatin1StringView doNotEliminateDuplicatesOnCreateMultiple {
    "doNotEliminateDuplicatesOnCreateMultiple"};
// A key of this program's own: the clipboard of an application that quits
// is served again from the history (and taken when it is handed over).
inline constexpr QLatin1StringView keepClipboardWhenApplicationQuits {"keepClipboardWhenApplicationQuits"};

// Tray icon and menu.
inline constexpr QLatin1StringView menuBarIcon {"menuBarIcon"};
inline constexpr QLatin1StringView useGrayscaleIcon {"useGrayscaleIcon"};
inline constexpr QLatin1StringView useBlackIcon {"useBlackIcon"};
inline constexpr QLatin1StringView useYellowIcon {"useYellowIcon"};
inline constexpr QLatin1StringView menuCount {"menuCount"};
inline constexpr QLatin1StringView menuSize {"menuSize"};

// Pasting and clipboard order.
inline constexpr QLatin1StringView pasteTextClipboardsAsUnformattedByDefault {
    "pasteTextClipboardsAsUnformattedByDefault"};
inline constexpr QLatin1StringView typeTextClipboardsByDefault {"typeTextClipboardsByDefault"};
inline constexpr QLatin1StringView goToURLClipboaardsByDefault {"goToURLClipboaardsByDefault"};
inline constexpr QLatin1StringView typeSpeed {"typeSpeed"};
inline constexpr QLatin1StringView moveSelected {"moveSelected"};
inline constexpr QLatin1StringView groupLocked {"groupLocked"};
inline constexpr QLatin1StringView groupLockedStart {"groupLockedStart"};
inline constexpr QLatin1StringView confirmDeleteAll {"confirmDeleteAll"};
inline constexpr QLatin1StringView confirmDeleteUnlocked {"confirmDeleteUnlocked"};
inline constexpr QLatin1StringView displayTextClipboardsAsUnformatted {"displayTextClipboardsAsUnformatted"};

// Grid.
inline constexpr QLatin1StringView gridSize {"gridSize"};
inline constexpr QLatin1StringView gridShowHelp {"gridShowHelp"};
inline constexpr QLatin1StringView pasteMultiple {"pasteMultiple"};
inline constexpr QLatin1StringView gDragMode {"gDragMode"};
inline constexpr QLatin1StringView deleteMode {"deleteMode"};
inline constexpr QLatin1StringView useFewestRows {"useFewestRows"};
inline constexpr QLatin1StringView useFewestColumns {"useFewestColumns"};
inline constexpr QLatin1StringView pasteMultipleTab {"pasteMultipleTab"};
inline constexpr QLatin1StringView pasteMultipleShow {"pasteMultipleShow"};
inline constexpr QLatin1StringView useClassicGridDisplay {"useClassicGridDisplay"};
inline constexpr QLatin1StringView allowMeToPositionGrid {"allowMeToPositionGrid"};
inline constexpr QLatin1StringView displayGridNearCursor {"displayGridNearCursor"};
inline constexpr QLatin1StringView displayLargeHoverImages {"displayLargeHoverImages"};
inline constexpr QLatin1StringView gridFrame {"gridFrame"};
inline constexpr QLatin1StringView gridFramePasteMultiple {"gridFramePasteMultiple"};

// Hotkeys: see the prefix helpers below for the nine key triples.
inline constexpr QLatin1StringView cHotKeyInsert {"cHotKeyInsert"};

// Key modifiers and application rules.
inline constexpr QLatin1StringView shortcuts {"shortcuts"};
/// Set once a stored "shortcuts" table was looked at for the former
/// defaults, which put Alt and Super on clicks window managers take.
inline constexpr QLatin1StringView shortcutsCheckedForWindowManagers {"shortcutsCheckedForWindowManagers"};
inline constexpr QLatin1StringView exclusionApplicationArray {"exclusionApplicationArray"};

// Keys owned by notes, search, Dropbox and the login item.
/// The set the note window last chose; empty for "Current Set".
inline constexpr QLatin1StringView noteClipboardSetsCurrentName {"noteClipboardSetsCurrentName"};
inline constexpr QLatin1StringView searchFoundClipboardShowTextAsIs {"searchFoundClipboardShowTextAsIs"};
inline constexpr QLatin1StringView dropboxClipboards {"dropboxClipboards"};
inline constexpr QLatin1StringView dropboxClipboardsUnsynced {"dropboxClipboardsUnsynced"};
inline constexpr QLatin1StringView startAtLogin {"startAtLogin"};

// URL functions. Keys of this program's own: the URL-shortening service's
// address (scheme, host and port; the request path is fixed) and the public
// web host probed before "Go To URL" is offered. Tests point them at loopback.
inline constexpr QLatin1StringView urlShortenerServiceAddress {"urlShortenerServiceAddress"};
inline constexpr QLatin1StringView urlReachabilityProbeHost {"urlReachabilityProbeHost"};

// Keystrokes that paste and copy in applications other than by Ctrl+V and
// Ctrl+C, by window class; the user's entries go before the built-in ones
// (PasteKeystrokeTable).
inline constexpr QLatin1StringView pasteKeystrokes {"pasteKeystrokes"};

// Markers kept by the store itself.
inline constexpr QLatin1StringView reconstructedAfterCorruption {"reconstructedAfterCorruption"};
inline constexpr QLatin1StringView convertedFromPlist {"convertedFromPlist"};
// Set while a first run is under way, removed once it was completed: a first
// run cut short (quit with its window or message open) is a first run again.
inline constexpr QLatin1StringView firstRunUnfinished {"firstRunUnfinished"};

/// The nine hotkeys, in the order every reader and writer walks them.
enum class HotKey { Main, P, N, C, D, U, T, S, F };
inline constexpr int hotKeyCount = 9;
inline constexpr std::array<HotKey, hotKeyCount> allHotKeys {
    HotKey::Main, HotKey::P, HotKey::N, HotKey::C, HotKey::D, HotKey::U, HotKey::T, HotKey::S, HotKey::F};

/// The three keys of one hotkey: its one-letter prefix (none for the main
/// hotkey, whose keys therefore start with a lower-case letter) followed by
/// "HotKeyEnable", "HotKeyCode" and "HotKeyModifierFlags".
struct HotKeyKeys
{
    QLatin1StringView prefix;
    QLatin1StringView enable;
    QLatin1StringView code;
    QLatin1StringView modifierFlags;
};

inline constexpr std::array<HotKeyKeys, hotKeyCount> hotKeyKeyTable {{
    {QLatin1StringView(""), QLatin1StringView("hotKeyEnable"), QLatin1StringView("hotKeyCode"),
        QLatin1StringView("hotKeyModifierFlags")},
    {QLatin1StringView("p"), QLatin1StringView("pHotKeyEnable"), QLatin1StringView("pHotKeyCode"),
        QLatin1StringView("pHotKeyModifierFlags")},
    {QLatin1StringView("n"), QLatin1StringView("nHotKeyEnable"), QLatin1StringView("nHotKeyCode"),
        QLatin1StringView("nHotKeyModifierFlags")},
    {QLatin1StringView("c"), QLatin1StringView("cHotKeyEnable"), QLatin1StringView("cHotKeyCode"),
        QLatin1StringView("cHotKeyModifierFlags")},
    {QLatin1StringView("d"), QLatin1StringView("dHotKeyEnable"), QLatin1StringView("dHotKeyCode"),
        QLatin1StringView("dHotKeyModifierFlags")},
    {QLatin1StringView("u"), QLatin1StringView("uHotKeyEnable"), QLatin1StringView("uHotKeyCode"),
        QLatin1StringView("uHotKeyModifierFlags")},
    {QLatin1StringView("t"), QLatin1StringView("tHotKeyEnable"), QLatin1StringView("tHotKeyCode"),
        QLatin1StringView("tHotKeyModifierFlags")},
    {QLatin1StringView("s"), QLatin1StringView("sHotKeyEnable"), QLatin1StringView("sHotKeyCode"),
        QLatin1StringView("sHotKeyModifierFlags")},
    {QLatin1StringView("f"), QLatin1StringView("fHotKeyEnable"), QLatin1StringView("fHotKeyCode"),
        QLatin1StringView("fHotKeyModifierFlags")},
}};

[[nodiscard]] constexpr const HotKeyKeys &hotKeyKeys(HotKey hotKey)
{
    return hotKeyKeyTable[static_cast<std::size_t>(hotKey)];
}
[[nodiscard]] constexpr QLatin1StringView hotKeyEnableKey(HotKey hotKey)
{
    return hotKeyKeys(hotKey).enable;
}
[[nodiscard]] constexpr QLatin1StringView hotKeyCodeKey(HotKey hotKey)
{
    return hotKeyKeys(hotKey).code;
}
[[nodiscard]] constexpr QLatin1StringView hotKeyModifierFlagsKey(HotKey hotKey)
{
    return hotKeyKeys(hotKey).modifierFlags;
}

} // namespace PreferenceKeys

} // namespace quillbox
