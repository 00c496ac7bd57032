/*
 * Holds the values the preferences window falls back on and writes them into a store that lacks
 * them. storeDefaultPreferences() drives the rest: it walks the settings table, then the hotkey
 * table, then the key-modifier table, and fills only gaps, except that a missing
 * "ignoreFormatting" also resets "eliminateDuplicates". The hotkey table feeds the settings table
 * too, so the enable switches go through the same loop as ordinary settings. Default keys are kept
 * as characters and turned into key codes by searching the current keyboard layout.
 */
#include "core/preferences/PreferenceDefaults.h"

#include "core/functions/FunctionShortcuts.h"
#include "core/preferences/VXPrefs.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEvents.h"

#include <QCborArray>

namespace quillbox::PreferenceDefaults {

namespace K = PreferenceKeys;
using Kind = WindowDefault::Kind;

// Built on the first call and shared afterwards, so callers may keep the reference.
const QList<WindowDefault> &windowDefaults()
{
    static const QList<WindowDefault> table = [] {
        QList<WindowDefault> rows = {
            {K::saveCount, Kind::Integer, 99},
            {K::dontSaveLargerThan, Kind::Boolean, 0},
            {K::largerThanSize, Kind::Integer, 2048},
            {K::saveClipboards, Kind::Boolean, 1},
            {K::lockedOnly, Kind::Boolean, 0},
            {K::dropbox, Kind::Boolean, 0},
            {K::eliminateDuplicates, Kind::Boolean, 0},
            {K::ignoreFormatting, Kind::Boolean, 1},
            {K::menuBarIcon, Kind::Boolean, 1},
            {K::useGrayscaleIcon, Kind::Boolean, 0},
            {K::useBlackIcon, Kind::Boolean, 1},
            {K::useYellowIcon, Kind::Boolean, 0},
            {K::menuCount, Kind::SaveCount, 0},
            {K::displayTextClipboardsAsUnformatted, Kind::Boolean, 0},
            {K::allowMeToPositionGrid, Kind::Boolean, 0},
            {K::displayGridNearCursor, Kind::Boolean, 0},
            {K::groupLocked, Kind::Boolean, 1},
            {K::groupLockedStart, Kind::Boolean, 0},
            {K::typeTextClipboardsByDefault, Kind::Boolean, 0},
            {K::typeSpeed, Kind::Integer, 50, false},
            {K::pasteTextClipboardsAsUnformattedByDefault, Kind::Boolean, 0},
            {K::goToURLClipboaardsByDefault, Kind::Boolean, 0},
            {K::moveSelected, Kind::Boolean, 1},
            {K::doNotEliminateDuplicatesOnCreateMultiple, Kind::Boolean, 0},
            {K::confirmDeleteAll, Kind::Boolean, 1},
            {K::confirmDeleteUnlocked, Kind::Boolean, 1},
            {K::keepClipboardWhenApplicationQuits, Kind::Boolean, 1},
        };
        // Seven of the nine hotkeys could share a table row format only through their enable key;
        // code and modifiers are stored separately, because they are filled in as a pair.
        for (const HotKeyDefault &hotKey : hotKeyDefaults())
            rows.append({K::hotKeyEnableKey(hotKey.hotKey), Kind::Boolean, hotKey.enabled ? 1 : 0});
        return rows;
    }();
    return table;
}

// Rows must stay in the order of the HotKey enumeration, since hotKeyDefault() uses the
// enumerator's value as the index: H::C is 3 and has to be the fourth row.
const std::array<HotKeyDefault, K::hotKeyCount> &hotKeyDefaults()
{
    using H = K::HotKey;
    namespace M = HotKeyModifiers;
    static constexpr int command = static_cast<int>(M::Command);
    static constexpr int commandOption = static_cast<int>(M::Command + M::Option);
    static constexpr int commandOptionControl = static_cast<int>(M::Command + M::Option + M::Control);
    static const std::array<HotKeyDefault, K::hotKeyCount> table {{
        {H::Main, true, QLatin1StringView("/"), command},
        {H::P, true, QLatin1StringView("'"), command},
        {H::N, true, QLatin1StringView(";"), command},
        {H::C, false, QLatin1StringView("'"), commandOption},
        {H::D, false, QLatin1StringView("`"), commandOption},
        {H::U, false, QLatin1StringView("\\"), command},
        {H::T, false, QLatin1StringView("g"), commandOptionControl},
        {H::S, false, QLatin1StringView("s"), commandOptionControl},
        {H::F, false, QLatin1StringView("/"), commandOption},
    }};
    return table;
}

const HotKeyDefault &hotKeyDefault(K::HotKey hotKey)
{
    return hotKeyDefaults()[static_cast<std::size_t>(hotKey)];
}

QList<qint64> defaultShortcuts()
{
    QList<qint64> table;
    for (const quint64 mask : FunctionShortcuts::defaults().toStored())
        table.append(static_cast<qint64>(mask));
    return table;
}

// The casts between signed and unsigned keep all 64 bits, so a mask comes back unchanged.
QList<qint64> upgradeShortcuts(const QList<qint64> &shortcuts)
{
    // One upgrade rule for the whole program: the table's own.
    QList<quint64> stored;
    stored.reserve(shortcuts.size());
    for (const qint64 mask : shortcuts)
        stored.append(static_cast<quint64>(mask));
    QList<qint64> upgraded;
    for (const quint64 mask : FunctionShortcuts::fromStored(stored).toStored())
        upgraded.append(static_cast<qint64>(mask));
    return upgraded;
}

int keyCodeForKey(const KeyEvents &keyEvents, const QString &key)
{
    return keyCodeForKey([&keyEvents](int code) { return keyEvents.nameForKeyCode(code); }, key);
}

// Codes are tried upwards, so if 12 and 40 were both named "g", 12 would win. Only the layout's
// name is lower-cased: \a key must already be lower case, as "G" would match nothing. A failed
// search asks for all 256 names.
int keyCodeForKey(const std::function<QString(int keyCode)> &nameForKeyCode, const QString &key)
{
    for (int code = 0; code <= 255; ++code) {
        if (nameForKeyCode(code).toLower() == key)
            return code;
    }
    return KeyCodes::None;
}

// Both values must be 0. Code 0 with modifiers set counts as a chosen key, and so does a stored
// "no key" of -1, which keeps a cleared hotkey cleared.
bool takesDefaultKey(const VXPrefs &prefs, K::HotKey hotKey)
{
    return prefs.integerForKey(K::hotKeyCodeKey(hotKey)) == 0 &&
        prefs.integerForKey(K::hotKeyModifierFlagsKey(hotKey)) == 0;
}

bool storeDefaultPreferences(VXPrefs &prefs, const KeyEvents &keyEvents)
{
    bool stored = false;
    // Has to run before the loop below, which would store "ignoreFormatting" itself and hide that
    // it was absent. A stored "eliminateDuplicates" is overwritten here.
    if (!prefs.contains(K::ignoreFormatting)) {
        prefs.setBool(true, K::ignoreFormatting);
        prefs.setBool(false, K::eliminateDuplicates);
        stored = true;
    }

    // An absent count reads as 99 in the window; the menu count follows
    // whatever save count is in effect, stored or default.
    const qint64 saveCount = prefs.contains(K::saveCount) ? prefs.integerForKey(K::saveCount) : 99;
    for (const WindowDefault &row : windowDefaults()) {
        if (!row.storedWhenAbsent || prefs.contains(row.key))
            continue;
        switch (row.kind) {
        case Kind::Boolean:
            // A default of false is not written, because an absent boolean already reads as false.
            if (row.value != 0) {
                prefs.setBool(true, row.key);
                stored = true;
            }
            break;
        case Kind::Integer:
            prefs.setInteger(row.value, row.key);
            stored = true;
            break;
        case Kind::SaveCount:
            // With a stored save count of 40 and no menu count, the menu count becomes 40.
            prefs.setInteger(saveCount, row.key);
            stored = true;
            break;
        }
    }

    for (const HotKeyDefault &hotKey : hotKeyDefaults()) {
        if (!takesDefaultKey(prefs, hotKey.hotKey))
            continue;
        // When the layout has no such key this stores KeyCodes::None, which is not 0, so the next
        // run does not try this hotkey again.
        prefs.setInteger(keyCodeForKey(keyEvents, hotKey.key), K::hotKeyCodeKey(hotKey.hotKey));
        prefs.setInteger(hotKey.modifierFlags, K::hotKeyModifierFlagsKey(hotKey.hotKey));
        stored = true;
    }

    if (!prefs.contains(K::shortcuts)) {
        QCborArray table;
        for (const qint64 mask : defaultShortcuts())
            table.append(mask);
        prefs.setObject(table, K::shortcuts);
        stored = true;
    }

    // One write covers all the changes above, and a store that needed nothing is not written.
    if (stored)
        prefs.synchronize();
    return stored;
}

} // namespace quillbox::PreferenceDefaults
