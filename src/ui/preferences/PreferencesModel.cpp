/*
 * Holds the preferences while the window edits them, between the stored VXPrefs and the panes.
 * displayPreferences() loads everything into memory and fills in missing defaults; the setters
 * then change the memory copy, and most of them end in configurationChanged(), which settles
 * exclusive switches, looks for duplicate hotkeys and emits changed(). errorList() names what is
 * invalid, and prefsChanged() writes the differences back to VXPrefs. Counts are kept as the text
 * typed, so that an invalid entry can stay in its field while the checks report it.
 */
#include "ui/preferences/PreferencesModel.h"

#include "core/hotkeys/HotKeySummary.h"
#include "core/keys/KeyCombinationText.h"
#include "core/preferences/PreferenceDefaults.h"
#include "core/preferences/VXPrefs.h"
#include "platform/HotKeys.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEvents.h"
#include "ui/preferences/PreferencesUiLog.h"

#include <QCborArray>

#include <algorithm>
#include <utility>

namespace quillbox {

namespace {

namespace K = PreferenceKeys;
namespace D = PreferenceDefaults;
using HotKey = K::HotKey;

// Rows of the key-modifier table as the window shows them: the typed paste
// sits beside the unformatted paste it resembles.
constexpr std::array<int, D::shortcutCount> kStoredIndexOfRow {0, 1, 12, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// A whole decimal number and nothing else.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // toLongLong() alone would accept surrounding spaces and a plus sign: " 12" and "+12" are
    // refused here, "12" gives 12. A minus sign passes, so callers check the range themselves. A
    // number too large for 64 bits fails through ok.
    if (!ok || text.isEmpty() || text.trimmed() != text || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return value;
}

} // namespace

const QList<QLatin1StringView> &PreferencesModel::switchKeys()
{
    // prefsChanged() writes back the switches in this list, so a switch missing here would change
    // in memory and not be stored by it. The enable switches of the hotkeys are handled apart from
    // it.
    static const QList<QLatin1StringView> keys = {K::moveSelected, K::groupLocked, K::groupLockedStart,
        K::dontSaveLargerThan, K::eliminateDuplicates, K::ignoreFormatting,
        K::pasteTextClipboardsAsUnformattedByDefault, K::goToURLClipboaardsByDefault, K::typeTextClipboardsByDefault,
        K::displayTextClipboardsAsUnformatted, K::menuBarIcon, K::useGrayscaleIcon, K::useBlackIcon, K::useYellowIcon,
        K::confirmDeleteAll, K::confirmDeleteUnlocked, K::allowMeToPositionGrid, K::displayGridNearCursor,
        K::doNotEliminateDuplicatesOnCreateMultiple, K::saveClipboards, K::lockedOnly,
        K::keepClipboardWhenApplicationQuits};
    return keys;
}

QList<HotKey> PreferencesModel::shownHotKeys()
{
    QList<HotKey> shown;
    for (const HotKey hotKey : K::allHotKeys) {
        if (HotKeySummary::isBuilt(hotKey))
            shown.append(hotKey);
    }
    return shown;
}

// Translates a window row to its place in the stored table: row 2 is stored at 12, row 3 at 2. A
// row outside the table, a negative one included, makes at() throw.
int PreferencesModel::storedIndexOfRow(int row)
{
    return kStoredIndexOfRow.at(static_cast<std::size_t>(row));
}

// The masks start as zeros and the remaining state is not loaded here; displayPreferences() has to
// run before the values mean anything.
PreferencesModel::PreferencesModel(VXPrefs &prefs, const KeyEvents &keyEvents, HotKeys &hotKeys, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_keyEvents(keyEvents)
    , m_hotKeys(hotKeys)
    , m_keyModifiers(D::shortcutCount, 0)
{ }

// The enum value of a hotkey is its index in m_hotKeyRows. hotKeysEqual() also relies on
// K::allHotKeys having that same order.
PreferencesModel::HotKeyRow &PreferencesModel::row(HotKey hotKey)
{
    return m_hotKeyRows.at(static_cast<std::size_t>(hotKey));
}

const PreferencesModel::HotKeyRow &PreferencesModel::hotKey(HotKey hotKey) const
{
    return m_hotKeyRows.at(static_cast<std::size_t>(hotKey));
}

// --- Opening ------------------------------------------------------------------------

bool PreferencesModel::displayPreferences()
{
    m_duplicateKeyModifiersShown = false;
    m_duplicateModifierRows.clear();
    m_saveCountWarning = false;
    m_menuCountWarning = false;
    m_duplicateHotKeysShown = false;
    m_duplicateHotKeyRows.clear();
    m_storedOnOpening = false;

    // Read before the key is removed, since the return value reports it. Removing it makes the
    // report appear for one opening only.
    const bool rebuilt = m_prefs.boolForKey(K::reconstructedAfterCorruption);
    if (m_prefs.contains(K::reconstructedAfterCorruption)) {
        m_prefs.removeObjectForKey(K::reconstructedAfterCorruption);
        m_storedOnOpening = true;
    }
    // A missing ignoreFormatting key resets eliminateDuplicates as well, even if that was stored.
    // This must come before readOrDefaultPreferences(), which reads both into the switches.
    if (!m_prefs.contains(K::ignoreFormatting)) {
        m_prefs.setBool(true, K::ignoreFormatting);
        m_prefs.setBool(false, K::eliminateDuplicates);
        m_storedOnOpening = true;
    }
    readOrDefaultPreferences();
    // Written only when opening stored something: the file is otherwise as it was.
    if (m_storedOnOpening)
        m_prefs.synchronize();
    configurationChanged();
    return rebuilt;
}

// Fills the memory copy from the store. A default for a switch or a count stays in memory only,
// whereas default hotkeys and the default modifier table are also written to the store and set
// m_storedOnOpening.
void PreferencesModel::readOrDefaultPreferences()
{
    m_switches.clear();
    for (const D::WindowDefault &setting : D::windowDefaults()) {
        const QString key(setting.key);
        switch (setting.kind) {
        case D::WindowDefault::Kind::Boolean:
            m_switches.insert(key, m_prefs.contains(key) ? m_prefs.boolForKey(key) : setting.value != 0);
            break;
        case D::WindowDefault::Kind::Integer:
        case D::WindowDefault::Kind::SaveCount: {
            // A SaveCount setting that is not stored takes the save count known at this moment, so
            // it matters whether K::saveCount comes earlier in the table.
            const qint64 fallback = setting.kind == D::WindowDefault::Kind::SaveCount ? m_saveCount : setting.value;
            const qint64 value = m_prefs.contains(key) ? m_prefs.integerForKey(key) : fallback;
            if (setting.key == K::saveCount) {
                // The text keeps the stored number and only the working count is clamped: a stored
                // 250 shows as "250", fails saveCountValid(), and leaves m_saveCount at 99.
                m_saveCountText = QString::number(value);
                m_saveCount = static_cast<int>(std::clamp<qint64>(value, 0, 99));
            } else if (setting.key == K::menuCount) {
                m_menuCountText = QString::number(value);
            } else if (setting.key == K::largerThanSize) {
                m_largerThanSizeText = QString::number(value);
            } else if (setting.key == K::typeSpeed) {
                m_typeSpeed = static_cast<int>(std::clamp<qint64>(value, 0, 100));
                m_loadedTypeSpeed = m_typeSpeed;
            }
            break;
        }
        }
    }

    for (const D::HotKeyDefault &fallback : D::hotKeyDefaults()) {
        HotKeyRow &hotKey = row(fallback.hotKey);
        // Depends on the loop above having filled m_switches; a key that is missing there reads as
        // off.
        hotKey.enabled = m_switches.value(QString(K::hotKeyEnableKey(fallback.hotKey)));
        if (D::takesDefaultKey(m_prefs, fallback.hotKey)) {
            // The default is given as a key name, so its code is looked up by the names of the
            // current keyboard layout.
            const int code = D::keyCodeForKey([this](int keyCode) { return keyName(keyCode); }, fallback.key);
            m_prefs.setInteger(code, K::hotKeyCodeKey(fallback.hotKey));
            m_prefs.setInteger(fallback.modifierFlags, K::hotKeyModifierFlagsKey(fallback.hotKey));
            m_storedOnOpening = true;
        }
        hotKey.code = static_cast<int>(m_prefs.integerForKey(K::hotKeyCodeKey(fallback.hotKey)));
        hotKey.modifiers = static_cast<quint32>(m_prefs.integerForKey(K::hotKeyModifierFlagsKey(fallback.hotKey)));
        // The loaded values are what prefsChanged() compares with; taken after any default was
        // stored, they do not count as an edit.
        hotKey.loadedCode = hotKey.code;
        hotKey.loadedModifiers = hotKey.modifiers;
    }
    m_cHotKeyInsert = static_cast<int>(std::clamp<qint64>(m_prefs.integerForKey(K::cHotKeyInsert), 0, 3));

    QList<qint64> stored;
    const QCborValue shortcuts = m_prefs.objectForKey(K::shortcuts);
    if (shortcuts.isArray()) {
        for (const auto &mask : shortcuts.toArray())
            stored.append(mask.toInteger());
        // The list may come from a table of another length; upgradeShortcuts() gets it before the
        // rows are read.
        stored = D::upgradeShortcuts(stored);
    } else {
        stored = D::defaultShortcuts();
        QCborArray table;
        for (const qint64 mask : stored)
            table.append(mask);
        m_prefs.setObject(table, K::shortcuts);
        m_storedOnOpening = true;
    }
    // Puts the stored order into window order. value() gives 0, no modifier keys, where the list
    // is too short.
    for (int r = 0; r < D::shortcutCount; ++r)
        m_keyModifiers[r] = stored.value(storedIndexOfRow(r));
}

// --- Switches -------------------------------------------------------------------------

void PreferencesModel::setSwitch(QLatin1StringView key, bool on)
{
    // Saving has side effects beyond its own switch, so it takes a separate path.
    if (key == K::saveClipboards) {
        setSaveClipboards(on);
        return;
    }
    m_switches.insert(QString(key), on);
    configurationChanged(key);
}

bool PreferencesModel::storeInSyncedFolder() const
{
    // A stored value that is not a string gives an empty string and so counts as no folder.
    return !m_prefs.objectForKey(QString(K::dropboxClipboards)).toString().isEmpty();
}

// Turning saving on is stored at once, while turning it off changes only the memory copy until
// prefsChanged() runs. The callback m_turnSaving is optional and is told in both cases. Turning
// saving off also clears lockedOnly, and changed() is then emitted twice.
void PreferencesModel::setSaveClipboards(bool on)
{
    m_switches.insert(QString(K::saveClipboards), on);
    if (on) {
        if (m_turnSaving)
            m_turnSaving(true);
        // Known at once, so a program that stops before the window closes
        // still saves.
        m_prefs.setBool(true, K::saveClipboards);
    } else {
        if (m_turnSaving)
            m_turnSaving(false);
        m_switches.insert(QString(K::lockedOnly), false);
        configurationChanged(K::lockedOnly);
    }
    configurationChanged(K::saveClipboards);
}

// Ends most edits. An empty sender skips the exclusive groups, and so does a switch that was just
// turned off, which lets a whole group be off. If useBlackIcon is turned on, for example,
// useGrayscaleIcon and useYellowIcon go off directly in m_switches, without a further call of this
// method. The duplicates are found before changed() is emitted, so listeners see the new marks.
void PreferencesModel::configurationChanged(QLatin1StringView sender)
{
    // Groups of which at most one is on: switching one on turns the others off.
    static const QList<QList<QLatin1StringView>> exclusive = {
        {K::useBlackIcon, K::useGrayscaleIcon, K::useYellowIcon},
        {K::groupLocked, K::groupLockedStart},
        {K::typeTextClipboardsByDefault, K::pasteTextClipboardsAsUnformattedByDefault},
        {K::allowMeToPositionGrid, K::displayGridNearCursor},
    };
    if (!sender.isEmpty() && switchOn(sender)) {
        for (const QList<QLatin1StringView> &group : exclusive) {
            if (!group.contains(sender))
                continue;
            for (const QLatin1StringView other : group) {
                if (other != sender)
                    m_switches.insert(QString(other), false);
            }
        }
    }
    m_duplicateHotKeysShown = hotKeysEqual();
    Q_EMIT changed();
}

bool PreferencesModel::menuAvailable() const
{
    // An enabled hotkey without a key cannot be pressed, so both conditions are needed.
    const HotKeyRow &suspend = hotKey(HotKey::F);
    return switchOn(K::menuBarIcon) || (suspend.enabled && suspend.code != KeyCodes::None);
}

QString PreferencesModel::reminderText() const
{
    if (menuAvailable())
        return QStringLiteral("IMPORTANT: You can display this Preferences window in 3 ways:\n1. Launch Quillbox "
                              "with ALT or CTRL keys held down.\n2. From the Grid menu.\n3. From the tray menu.");
    return QStringLiteral("\nIMPORTANT: You can display this Preferences window in 2 ways:\n1. Launch Quillbox with "
                          "ALT or CTRL keys held down.\n2. From the Grid menu.");
}

// --- Counts -------------------------------------------------------------------------------

int PreferencesModel::saveCountValid()
{
    const std::optional<qint64> value = wholeNumber(m_saveCountText);
    if (!value || *value < 1 || *value > 99)
        return 0;
    m_saveCount = static_cast<int>(*value);
    return m_saveCount;
}

int PreferencesModel::menuCountValid() const
{
    // With a save count of 30, the text "30" passes and "31" gives 0. Call saveCountValid() first,
    // or the limit may be out of date.
    const std::optional<qint64> value = wholeNumber(m_menuCountText);
    if (!value || *value < 1 || *value > m_saveCount)
        return 0;
    return static_cast<int>(*value);
}

int PreferencesModel::largerThanSizeValid() const
{
    // A limit that is no number reads as 0 bytes, which would drop every
    // clipboard once the limit is on.
    const std::optional<qint64> value = wholeNumber(m_largerThanSizeText);
    // The upper limit is 4194304 bytes, itself still allowed.
    if (!value || *value < 1 || *value > 4 * 1024 * 1024)
        return 0;
    return static_cast<int>(*value);
}

void PreferencesModel::setSaveCountText(const QString &text)
{
    m_saveCountText = text;
    // In this order, so the menu count is checked against the new save count.
    m_saveCountWarning = saveCountValid() == 0;
    m_menuCountWarning = menuCountValid() == 0;
    configurationChanged();
}

void PreferencesModel::setMenuCountText(const QString &text)
{
    m_menuCountText = text;
    m_saveCountWarning = saveCountValid() == 0;
    m_menuCountWarning = menuCountValid() == 0;
    configurationChanged();
}

void PreferencesModel::setLargerThanSizeText(const QString &text)
{
    m_largerThanSizeText = text;
    configurationChanged();
}

void PreferencesModel::setTypeSpeed(int speed)
{
    m_typeSpeed = std::clamp(speed, 0, 100);
    // Neither the exclusive groups nor the duplicates depend on the speed, so
    // configurationChanged() is not needed.
    Q_EMIT changed();
}

// --- Hotkeys --------------------------------------------------------------------------------

void PreferencesModel::setHotKeyEnabled(HotKey hotKey, bool enabled)
{
    // The state is kept twice, in the row and in m_switches. prefsChanged() stores the row's copy
    // and switchOn() takes the key, so both have to change together.
    row(hotKey).enabled = enabled;
    m_switches.insert(QString(K::hotKeyEnableKey(hotKey)), enabled);
    configurationChanged(K::hotKeyEnableKey(hotKey));
}

void PreferencesModel::setHotKeyCombination(HotKey hotKey, int code, quint32 modifiers)
{
    HotKeyRow &changed = row(hotKey);
    changed.code = code;
    // A cleared hotkey keeps no modifiers, so None with leftover flags is not stored.
    changed.modifiers = code == KeyCodes::None ? 0 : modifiers;
    configurationChanged();
}

void PreferencesModel::setCHotKeyInsert(int index)
{
    m_cHotKeyInsert = std::clamp(index, 0, 3);
    Q_EMIT changed();
}

QString PreferencesModel::keyName(int keyCode) const
{
    // The key events keep the layout's names and follow its changes.
    return m_keyEvents.nameForKeyCode(keyCode);
}

QString PreferencesModel::combinationText(int code, quint32 modifiers) const
{
    return KeyCombinationText::combination(modifiers, code, keyName(code));
}

// Returns the reason a combination cannot be used, or nullopt if it can. Copy and Paste are
// checked first and only for Command alone, so Command with Shift and the same key goes on to the
// check for other programs.
std::optional<HotKeyRefusal> PreferencesModel::refusal(int code, quint32 modifiers) const
{
    const QString keys = combinationText(code, modifiers);
    const QString message = QStringLiteral("The key combination %1 can't be used!").arg(keys);
    if (modifiers == HotKeyModifiers::Command) {
        // The keys that copy and paste in the layout in use.
        const int copy = m_keyEvents.keyCodeForCharacter(QLatin1Char('c'));
        const int paste = m_keyEvents.keyCodeForCharacter(QLatin1Char('v'));
        const auto taken = [&](const QString &what) {
            return HotKeyRefusal {message,
                QStringLiteral("The key combination \"%1\" can't be used because %2.")
                    .arg(keys,
                        QStringLiteral("it must be used for \"%1\".  Please choose a different key combination")
                            .arg(what))};
        };
        // If the layout has no key for the letter, the fixed key code stands in, so Copy stays
        // reserved; Paste is treated the same way below.
        if (code == (copy == KeyCodes::None ? KeyCodes::C : copy))
            return taken(QStringLiteral("Copy"));
        if (code == (paste == KeyCodes::None ? KeyCodes::V : paste))
            return taken(QStringLiteral("Paste"));
    }
    if (m_hotKeys.heldByAnotherClient(code, modifiers)) {
        qCInfo(lcUiPreferences) << "another program holds" << keys;
        return HotKeyRefusal {message,
            QStringLiteral("The key combination \"%1\" can't be used because it's already used by a system-wide "
                           "keyboard shortcut.")
                .arg(keys)};
    }
    return std::nullopt;
}

// Rebuilds the list of clashing rows and tells whether there are any. Each pair is compared once,
// and a disabled hotkey or one without a key counts as -1 and is passed over. If rows 0, 2 and 5
// agree, the list becomes 0, 2, 0, 5, 2, 5; the repeats do not matter, because hotKeyArrowShown()
// only asks whether a row is in it.
bool PreferencesModel::hotKeysEqual()
{
    m_duplicateHotKeyRows.clear();
    // A hotkey the window does not show is never registered, so it clashes with none.
    const auto codeOf = [this](std::size_t i) {
        const bool live = m_hotKeyRows[i].enabled && HotKeySummary::isBuilt(K::allHotKeys[i]);
        return live ? m_hotKeyRows[i].code : -1;
    };
    bool equal = false;
    for (std::size_t i = 0; i < m_hotKeyRows.size(); ++i) {
        for (std::size_t j = i + 1; j < m_hotKeyRows.size(); ++j) {
            if (codeOf(i) != -1 && codeOf(i) == codeOf(j) && m_hotKeyRows[i].modifiers == m_hotKeyRows[j].modifiers) {
                m_duplicateHotKeyRows << static_cast<int>(i) << static_cast<int>(j);
                equal = true;
            }
        }
    }
    return equal;
}

bool PreferencesModel::hotKeyArrowShown(HotKey hotKey) const
{
    return m_duplicateHotKeyRows.contains(static_cast<int>(hotKey));
}

// --- Key modifiers ---------------------------------------------------------------------

void PreferencesModel::keyModifierChanged(int changedRow, qint64 mask)
{
    // Checked here because the row indexes m_keyModifiers directly.
    if (changedRow < 0 || changedRow >= D::shortcutCount)
        return;
    m_duplicateModifierRows.clear();
    m_duplicateKeyModifiersShown = false;
    m_keyModifiers[changedRow] = mask;
    for (int i = 0; i < D::shortcutCount; ++i) {
        for (int j = 0; j < D::shortcutCount; ++j) {
            // Rows with no modifier keys may be equal without clashing. Every pair is met in both
            // orders, so rows 1 and 4 add 1, 4 and then 4, 1.
            if (i != j && m_keyModifiers[i] != 0 && m_keyModifiers[i] == m_keyModifiers[j]) {
                m_duplicateModifierRows << i << j;
                m_duplicateKeyModifiersShown = true;
            }
        }
    }
    configurationChanged();
}

// --- Closing -------------------------------------------------------------------------

QString PreferencesModel::errorList()
{
    QString errors;
    if (saveCountValid() == 0)
        errors += QStringLiteral("\nNumber of Clipboards to Save (Basic Tab)");
    if (menuCountValid() == 0)
        errors += QStringLiteral("\nNumber of Clipboards in Menu (Basic Tab)");
    if (largerThanSizeValid() == 0)
        errors += QStringLiteral("\nSize Limit of Saved Clipboards (Basic Tab)");
    if (m_duplicateHotKeysShown)
        errors += QStringLiteral("\nDuplicate Hotkeys (Hotkeys Tab)");
    if (m_duplicateKeyModifiersShown)
        errors += QStringLiteral("\nDuplicate Key Modifiers (Key Modifiers Tab)");
    return errors;
}

// Stores a switch only if that changes what the store says, and returns whether it did. An absent
// key with the switch off is the special case: it is written only if the window default is on,
// since leaving it out would bring the switch back on at the next opening.
bool PreferencesModel::boolPreferenceChanged(const QString &key, bool on)
{
    if (m_prefs.contains(key) || on) {
        if (m_prefs.boolForKey(key) == on)
            return false;
    } else {
        // An absent key reads as its window default: a switch on by default
        // that a file of an earlier version lacks is stored once turned off.
        const auto defaults = D::windowDefaults();
        const bool onByDefault = std::any_of(defaults.cbegin(), defaults.cend(), [&](const D::WindowDefault &row) {
            return row.key == key && row.kind == D::WindowDefault::Kind::Boolean && row.value != 0;
        });
        if (!onByDefault)
            return false;
    }
    m_prefs.setBool(on, key);
    return true;
}

bool PreferencesModel::textPreferenceChanged(QLatin1StringView key, const QString &text)
{
    const QCborValue stored = m_prefs.objectForKey(key);
    const QString storedText = stored.isString() ? stored.toString()
        : stored.isInteger()                     ? QString::number(stored.toInteger())
                                                 : QString();
    // Only a stored string can count as unchanged: an integer 30 is replaced by the text "30" and
    // reported as a change, once.
    if (stored.isString() && storedText == text)
        return false;
    // Kept as the text of the field, as every reader of counts expects.
    m_prefs.setObject(text, key);
    return true;
}

// Writes every difference to m_prefs and returns whether there was one. It checks no values and
// does not call synchronize(), so both are left to the caller.
bool PreferencesModel::prefsChanged()
{
    bool changed = false;
    // The |= operator always evaluates its right side, so each switch is stored even after an
    // earlier one has changed. With || the rest would be skipped.
    for (const QLatin1StringView key : switchKeys())
        changed |= boolPreferenceChanged(QString(key), switchOn(key));
    // this-> is needed because the loop variable hides the method of the same name.
    for (const HotKey hotKey : K::allHotKeys)
        changed |= boolPreferenceChanged(QString(K::hotKeyEnableKey(hotKey)), this->hotKey(hotKey).enabled);

    changed |= textPreferenceChanged(K::largerThanSize, m_largerThanSizeText);
    changed |= textPreferenceChanged(K::saveCount, m_saveCountText);
    changed |= textPreferenceChanged(K::menuCount, m_menuCountText);

    if (m_typeSpeed != m_loadedTypeSpeed) {
        m_prefs.setInteger(m_typeSpeed, K::typeSpeed);
        // The loaded value follows what was written, so a second call does not report the same
        // edit again.
        m_loadedTypeSpeed = m_typeSpeed;
        changed = true;
    }

    for (const HotKey hotKey : K::allHotKeys) {
        HotKeyRow &r = row(hotKey);
        if (hotKey == HotKey::C && m_prefs.integerForKey(K::cHotKeyInsert) != m_cHotKeyInsert) {
            m_prefs.setInteger(m_cHotKeyInsert, K::cHotKeyInsert);
            changed = true;
        }
        if (r.modifiers != r.loadedModifiers) {
            m_prefs.setInteger(r.modifiers, K::hotKeyModifierFlagsKey(hotKey));
            r.loadedModifiers = r.modifiers;
            changed = true;
        }
        if (r.code != r.loadedCode) {
            m_prefs.setInteger(r.code, K::hotKeyCodeKey(hotKey));
            r.loadedCode = r.code;
            changed = true;
        }
    }

    QCborArray windowOrder;
    for (const qint64 mask : m_keyModifiers)
        windowOrder.append(mask);
    if (QCborValue(windowOrder) != m_prefs.objectForKey(K::shortcuts)) {
        QCborArray storedOrder;
        QList<qint64> stored(D::shortcutCount, 0);
        // Reverses the mapping used on opening: the mask of window row 2 goes back to stored place
        // 12.
        for (int r = 0; r < D::shortcutCount; ++r)
            stored[storedIndexOfRow(r)] = m_keyModifiers[r];
        for (const qint64 mask : stored)
            storedOrder.append(mask);
        m_prefs.setObject(storedOrder, K::shortcuts);
        changed = true;
    }
    return changed;
}

QString PreferencesModel::displayFirstRunMessage()
{
    // Called for its effect, to put pending edits into m_prefs; the result is not needed.
    prefsChanged();
    // Hands the message over and leaves it empty, so a second call returns an empty string unless
    // it has been set again.
    return std::exchange(m_firstRunMsg, {});
}

} // namespace quillbox
