#pragma once

#include "core/preferences/PreferenceKeys.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace quillbox {

class KeyEvents;
class VXPrefs;

/// The defaults the preferences window shows and stores, as data. Start-up
/// has defaults of its own (see PreferenceReader); for a few keys the two
/// disagree on purpose, so the tables are kept apart.
namespace PreferenceDefaults {

/// One setting the window shows, with the value it shows for an absent key.
struct WindowDefault
{
    enum class Kind {
        Boolean,
        Integer,
        SaveCount, ///< shows the value of "saveCount" (the menu count)
    };
    QLatin1StringView key;
    Kind kind;
    int value;
    /// False for settings the window shows but stores only once the user
    /// changes them ("typeSpeed": until then typed pastes keep speed 0).
    bool storedWhenAbsent = true;
};

/// The window column of the catalogue, hotkey enable switches included.
[[nodiscard]] const QList<WindowDefault> &windowDefaults();

/// The key and modifiers a hotkey gets when it has none (classic flags).
struct HotKeyDefault
{
    PreferenceKeys::HotKey hotKey;
    bool enabled;
    QLatin1StringView key; ///< one character, found with keyCodeForKey()
    int modifierFlags;
};
[[nodiscard]] const std::array<HotKeyDefault, PreferenceKeys::hotKeyCount> &hotKeyDefaults();
[[nodiscard]] const HotKeyDefault &hotKeyDefault(PreferenceKeys::HotKey hotKey);

/// Modifier masks of the key-modifier table: each combines the
/// device-independent flag and the classic flag of one key.
inline constexpr qint64 commandMask = 0x100100;
inline constexpr qint64 optionMask = 0x80800;
inline constexpr qint64 controlMask = 0x41000;
inline constexpr qint64 shiftMask = 0x20200;
inline constexpr int shortcutCount = 13;

/// The default key-modifier table, in stored order.
[[nodiscard]] QList<qint64> defaultShortcuts();

/// Brings a stored key-modifier table of an older version to 13 entries: a
/// table of exactly 7 entries gets a 0 at index 4 (a function was added
/// there), then zeros are appended. Longer tables are left alone.
[[nodiscard]] QList<qint64> upgradeShortcuts(const QList<qint64> &shortcuts);

/// The first key code from 0 to 255 whose name in the current layout,
/// lower-cased, is \a key; -1 when none is.
[[nodiscard]] int keyCodeForKey(const KeyEvents &keyEvents, const QString &key);
/// The same, naming keys with \a nameForKeyCode (a cache of the layout's names).
[[nodiscard]] int keyCodeForKey(const std::function<QString(int keyCode)> &nameForKeyCode, const QString &key);

/// Whether \a hotKey takes its default key and modifiers when defaults are
/// stored: its stored code and flags are both 0 or absent.
[[nodiscard]] bool takesDefaultKey(const VXPrefs &prefs, PreferenceKeys::HotKey hotKey);

/// Stores what the preferences window stores on opening and on a first
/// close, without any window: "ignoreFormatting" = YES with
/// "eliminateDuplicates" = NO when the former is absent; the window default
/// of every absent key whose default differs from what an absent key reads
/// as; each hotkey's default key and modifiers when its stored code and
/// flags are both 0 or absent; and the default key-modifier table when none
/// is stored. Writes the file when it stored anything, and returns whether
/// it did.
bool storeDefaultPreferences(VXPrefs &prefs, const KeyEvents &keyEvents);

} // namespace PreferenceDefaults

} // namespace quillbox
