/*
 * Converts the preferences store into the plain members of PreferenceValues. Small readers each
 * handle one kind of value and its fallback, and readPreferences() calls them in an order that
 * matters in places: the save count is the fallback of the menu count, and the grid-positioning
 * switch decides whether a stored frame survives. Some values are repaired in the store on the
 * way, so a full read may also write. Counts and key codes get stricter checks than ordinary
 * integers, with a warning when a stored value is rejected.
 */
#include "core/preferences/PreferenceReader.h"

#include "core/functions/FunctionShortcuts.h"
#include "core/preferences/ApplicationRules.h"
#include "core/preferences/PreferenceDefaults.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/PreferencesLog.h"
#include "core/preferences/VXPrefs.h"
#include "platform/KeyCodes.h"

#include <QCborArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace quillbox {

namespace K = PreferenceKeys;

namespace {

// A set's history size: the grid has 99 cells, and a size below 1 would
// trim every set away to its newest clipboard.
constexpr int kDefaultSaveCount = 99;
constexpr int kMaximumSaveCount = 99;

// Kept in 64 bits to match the raw stored value 4294967295; as an int it would be -1 and the
// comparison would miss it.
constexpr qint64 kNoKeyStored = 0xffffffffLL;
// Virtual key codes are 16-bit wherever they are sent.
constexpr qint64 kMaximumKeyCode = 0xffff;

} // namespace

// The store is held by reference and must outlive the reader.
PreferenceReader::PreferenceReader(VXPrefs &prefs, ApplicationBundleReader readBundle)
    : m_prefs(prefs)
    , m_readBundle(std::move(readBundle))
{ }

// Asking contains() first keeps a stored false apart from an absent key: with a default of true, a
// stored false still gives false.
bool PreferenceReader::readBooleanPreference(const QString &key, bool defaultValue) const
{
    return m_prefs.contains(key) ? m_prefs.boolForKey(key) : defaultValue;
}

int PreferenceReader::readIntegerPreference(const QString &key, int defaultValue) const
{
    if (!m_prefs.contains(key))
        return defaultValue;
    const qint64 value = m_prefs.integerForKey(key);
    // Clamped while still 64 bits wide: 3000000000 becomes 2147483647, where a bare cast would
    // give -1294967296.
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Looks at the raw value, because integerForKey() would hide the difference between unreadable
// text and 0. A number out of range gives the default instead of the nearest limit: for a save
// count from 1 to 99, a stored 0 reads as 99, not 1. The store is left as it is, so the warning
// returns on each read.
int PreferenceReader::readCountPreference(const QString &key, int minimum, int maximum, int defaultValue) const
{
    if (!m_prefs.contains(key))
        return defaultValue;
    const QCborValue stored = m_prefs.objectForKey(key);
    // Stays empty when no whole number is found, so 0 remains an ordinary value for the range
    // check.
    std::optional<qint64> value;
    if (stored.isInteger()) {
        value = stored.toInteger();
    } else if (stored.isDouble()) {
        const double number = stored.toDouble();
        // 40.0 is accepted and 12.5 is not. NaN fails the first test and infinity the second, and
        // the size limit also keeps the cast within what qint64 can hold.
        if (std::trunc(number) == number && std::abs(number) <= double(std::numeric_limits<int>::max()))
            value = static_cast<qint64>(number);
    } else if (stored.isString()) {
        bool ok = false;
        // " 40 " reads as 40, while "40.5", "0x28" and "40 items" are refused whole.
        const qint64 parsed = stored.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            value = parsed;
    }
    if (!value || *value < minimum || *value > maximum) {
        qCWarning(lcPreferences).nospace()
            << "preference \"" << key << "\" holds " << stored.toDiagnosticNotation() << ", not a number from "
            << minimum << " to " << maximum << "; using " << defaultValue;
        return defaultValue;
    }
    return static_cast<int>(*value);
}

// An absent code gives KeyCodes::None here and not 0, because 0 is accepted as a key code.
int PreferenceReader::readKeyCode(const QString &key) const
{
    if (!m_prefs.contains(key))
        return KeyCodes::None;
    // Stored unsigned: all 32 bits set is "no key", as is the -1 a signed
    // writer leaves. Clamped to an int it would name a key that exists nowhere.
    const qint64 code = m_prefs.integerForKey(key);
    if (code == kNoKeyStored || code == KeyCodes::None)
        return KeyCodes::None;
    if (code < 0 || code > kMaximumKeyCode) {
        qCWarning(lcPreferences).nospace()
            << "preference \"" << key << "\" holds " << code << ", which is no key; the hotkey has no key";
        return KeyCodes::None;
    }
    return static_cast<int>(code);
}

// Writes through pointers to members, so one loop serves all nine hotkeys. Only the enable switch
// falls back on the default table. With an empty store the main hotkey is therefore enabled but
// has no key, until storeDefaultPreferences() has stored one.
void PreferenceReader::readHotKeys(PreferenceValues &values) const
{
    for (const K::HotKey hotKey : K::allHotKeys) {
        const auto members = PreferenceValues::hotKeyMembers(hotKey);
        values.*members.enable =
            readBooleanPreference(K::hotKeyEnableKey(hotKey), PreferenceDefaults::hotKeyDefault(hotKey).enabled);
        values.*members.code = readKeyCode(K::hotKeyCodeKey(hotKey));
        values.*members.modifierFlags = readIntegerPreference(K::hotKeyModifierFlagsKey(hotKey), 0);
    }
}

void PreferenceReader::readPreferences(PreferenceValues &values)
{
    // The grid's modes.
    values.gridShowHelp = readBooleanPreference(K::gridShowHelp, true);
    values.pasteMultiple = readBooleanPreference(K::pasteMultiple, false);
    values.gDragMode = readBooleanPreference(K::gDragMode, false);
    values.deleteMode = readBooleanPreference(K::deleteMode, false);
    values.useFewestRows = readBooleanPreference(K::useFewestRows, false);
    values.useFewestColumns = readBooleanPreference(K::useFewestColumns, false);
    values.pasteMultipleTab = readBooleanPreference(K::pasteMultipleTab, false);

    // Only the tags 6 to 9 name a menu item; anything else (absent included)
    // would leave the menu with no choice.
    values.pasteMultipleShowTag = readIntegerPreference(K::pasteMultipleShow, 4);
    // The fallback of 4 lies outside the range on purpose of this test: an absent key takes the
    // same path as a bad one, and 6 is stored for both.
    if (values.pasteMultipleShowTag < 6 || values.pasteMultipleShowTag > 9) {
        values.pasteMultipleShowTag = 6;
        m_prefs.setInteger(6, K::pasteMultipleShow);
        m_prefs.synchronize();
    }

    values.gridSize = readIntegerPreference(K::gridSize, 3);
    // A stored 0 is treated like an absent size.
    if (values.gridSize == 0)
        values.gridSize = 3;

    values.menuSize = readIntegerPreference(K::menuSize, 0);
    readHotKeys(values);

    values.saveCount = readCountPreference(K::saveCount, 1, kMaximumSaveCount, kDefaultSaveCount);
    // Needs the save count read just above: if that is 40 and no menu count is stored, the menu
    // count is 40 too.
    values.menuCount = readIntegerPreference(K::menuCount, values.saveCount);

    values.moveSelected = readBooleanPreference(K::moveSelected, true);
    // The key "groupLocked" fills groupLockedEnd; the start has a key of its own.
    values.groupLockedEnd = readBooleanPreference(K::groupLocked, true);
    values.groupLockedStart = readBooleanPreference(K::groupLockedStart, false);
    // Absent means false here although the window's default is true, and the same holds for the
    // two delete confirmations below. Once storeDefaultPreferences() has run, the stored true
    // settles it.
    values.saveClipboards = readBooleanPreference(K::saveClipboards, false);
    values.lockedOnly = readBooleanPreference(K::lockedOnly, false);
    values.dropbox = readBooleanPreference(K::dropbox, false);
    values.menuBarIcon = readBooleanPreference(K::menuBarIcon, true);
    values.useGrayscaleIcon = readBooleanPreference(K::useGrayscaleIcon, false);
    values.useBlackIcon = readBooleanPreference(K::useBlackIcon, true);
    values.useYellowIcon = readBooleanPreference(K::useYellowIcon, false);
    values.confirmDeleteAll = readBooleanPreference(K::confirmDeleteAll, false);
    values.confirmDeleteUnlocked = readBooleanPreference(K::confirmDeleteUnlocked, false);
    values.allowMeToPositionGrid = readBooleanPreference(K::allowMeToPositionGrid, false);
    values.displayGridNearCursor = readBooleanPreference(K::displayGridNearCursor, false);
    values.gDisplayLargeHoverImages = readBooleanPreference(K::displayLargeHoverImages, false);
    values.doNotEliminateDuplicatesOnCreateMultiple =
        readBooleanPreference(K::doNotEliminateDuplicatesOnCreateMultiple, false);
    values.keepClipboardWhenApplicationQuits = readBooleanPreference(K::keepClipboardWhenApplicationQuits, true);
    values.dontSaveLargerThan = readBooleanPreference(K::dontSaveLargerThan, false);
    // Stored in units of 1024 bytes, so 2048 becomes 2097152. Widening before the multiplication
    // matters, as a stored 2097152 would already overflow an int.
    values.largerThanSize = qint64(readIntegerPreference(K::largerThanSize, 2048)) * 1024;
    // Read without a fallback of 50, the value the window shows, since that is not stored until
    // the user changes it.
    values.theTypeSpeed = m_prefs.doubleForKey(K::typeSpeed);
    values.pasteTextClipboardsAsUnformattedByDefault =
        readBooleanPreference(K::pasteTextClipboardsAsUnformattedByDefault, false);
    values.goToURLClipboardsByDefault = readBooleanPreference(K::goToURLClipboaardsByDefault, false);
    values.typeTextClipboardsByDefault = readBooleanPreference(K::typeTextClipboardsByDefault, false);
    values.displayTextClipboardsAsUnformatted = readBooleanPreference(K::displayTextClipboardsAsUnformatted, false);
    values.useClassicGridDisplay = readBooleanPreference(K::useClassicGridDisplay, false);

    // No stored table means no key modifiers at all, which is not the same
    // as a table of zeros; only a stored one is upgraded.
    values.gShortcuts.clear();
    const QCborValue shortcuts = m_prefs.objectForKey(K::shortcuts);
    if (shortcuts.isArray()) {
        const QCborArray stored = shortcuts.toArray();
        // An entry that is no number becomes 0 instead of being dropped, so the later entries keep
        // their positions.
        for (const auto &entry : stored)
            values.gShortcuts.append(entry.isInteger() ? entry.toInteger() : qint64(entry.toDouble()));
        values.gShortcuts = PreferenceDefaults::upgradeShortcuts(values.gShortcuts);
        // Runs after the upgrade, so that both tables compared there have come out of toStored().
        replaceFormerDefaultShortcuts(values);
    }

    // A frame kept from a time the user positioned the grid would otherwise
    // come back when they turn positioning on again.
    if (!values.allowMeToPositionGrid && m_prefs.contains(K::gridFrame)) {
        m_prefs.removeObjectForKey(K::gridFrame);
        m_prefs.synchronize();
    }
    // Empty when the frame was just removed or is not stored as text.
    values.gridFrame = m_prefs.objectForKey(K::gridFrame).toString();

    readApplicationRules(values);

    values.cHotKeyInsert = readIntegerPreference(K::cHotKeyInsert, 0);

    values.pasteKeystrokes = PasteKeystrokeTable::withStoredEntries(m_prefs.objectForKey(K::pasteKeystrokes));
}

void PreferenceReader::replaceFormerDefaultShortcuts(PreferenceValues &values)
{
    // Once: a table the user sets to the former defaults afterwards is theirs.
    if (m_prefs.contains(K::shortcutsCheckedForWindowManagers))
        return;
    // Set before the comparison, so the check is used up whether or not the table matches. A store
    // without a table never gets here and keeps its check for later.
    m_prefs.setBool(true, K::shortcutsCheckedForWindowManagers);
    QList<qint64> former;
    for (const quint64 mask : FunctionShortcuts::formerDefaults().toStored())
        former.append(static_cast<qint64>(mask));
    // The whole table must match: one changed mask marks it as the user's own, and it is kept.
    if (values.gShortcuts == former) {
        values.gShortcuts = PreferenceDefaults::defaultShortcuts();
        QCborArray table;
        for (const qint64 mask : std::as_const(values.gShortcuts))
            table.append(mask);
        m_prefs.setObject(table, K::shortcuts);
        qCInfo(lcPreferences) << "the key modifiers were the former defaults, which window managers take; they are "
                                 "now Ctrl, Shift and Ctrl+Shift";
    }
    // Outside the condition because the marker must reach the file even when the table stays.
    m_prefs.synchronize();
}

void PreferenceReader::readApplicationRules(PreferenceValues &values)
{
    // Older entries are converted in the store itself, as the preferences
    // window and the sets editor expect the current form.
    const QCborValue rulesValue = m_prefs.objectForKey(K::exclusionApplicationArray);
    // A value that is not an array counts as no rules, and the lists are still derived from the
    // empty array.
    QCborArray rules = rulesValue.isArray() ? rulesValue.toArray() : QCborArray();
    // Converts the entries in place and reports whether it changed any; the lists below must be
    // built from the converted form.
    if (ApplicationRules::normaliseEntries(rules))
        m_prefs.setObject(rules, K::exclusionApplicationArray);
    ApplicationRules::deriveLists(rules, m_readBundle, values);
}

} // namespace quillbox
