#pragma once

#include "core/preferences/PreferenceKeys.h"
#include "ui/preferences/HotKeyRefusal.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace quillbox {

class HotKeys;
class KeyEvents;
class VXPrefs;

/// What the preferences window edits, with every rule between its controls,
/// and no widget: the window shows this model and forwards the user's edits
/// to it, so tests drive the whole window's logic without a screen.
///
/// It loads the store when the window opens (storing the few defaults the
/// window stores then), keeps the edits in memory, and stores only what
/// differs from the store when the window closes (prefsChanged()). Every
/// change emits changed(); the window then shows the model again.
class PreferencesModel final : public QObject
{
    Q_OBJECT
public:
    /// One hotkey row. Modifiers are the classic flags the store keeps.
    struct HotKeyRow
    {
        bool enabled = false;
        int code = -1;
        quint32 modifiers = 0;
        int loadedCode = -1;
        quint32 loadedModifiers = 0;
    };

    /// The switches, in the order the window stores them.
    [[nodiscard]] static const QList<QLatin1StringView> &switchKeys();
    /// The hotkeys the window shows: those whose function the program has.
    [[nodiscard]] static QList<PreferenceKeys::HotKey> shownHotKeys();
    /// The stored position of the key-modifier table entry shown in \a row.
    [[nodiscard]] static int storedIndexOfRow(int row);

    /// Everything referenced outlives the model. \a hotKeys answers whether
    /// another program holds a combination; \a keyEvents names keys and finds
    /// the keys that copy and paste.
    PreferencesModel(VXPrefs &prefs, const KeyEvents &keyEvents, HotKeys &hotKeys, QObject *parent = nullptr);

    /// Fills the model from the store as the window opens; stores the window
    /// defaults that are stored on opening and writes the file. Answers true
    /// when the store had been rebuilt after corruption (the window then
    /// tells the user).
    bool displayPreferences();

    // --- switches ------------------------------------------------------------
    [[nodiscard]] bool switchOn(QLatin1StringView key) const { return m_switches.value(QString(key)); }
    /// The user flipped a switch: the rules between switches apply.
    void setSwitch(QLatin1StringView key, bool on);
    /// Saving on or off, without asking: the window asks before turning it
    /// off, since the sets are deleted then. \a turnSaving runs the store's
    /// side of it.
    void setSaveClipboards(bool on);
    void setSavingSwitchHandler(std::function<void(bool on)> turnSaving) { m_turnSaving = std::move(turnSaving); }

    // --- what the rules leave enabled or shown --------------------------------
    /// The tray menu can be reached: by the tray icon, or by the suspend
    /// hotkey when it is on and has a key.
    [[nodiscard]] bool menuAvailable() const;
    [[nodiscard]] bool iconStylesEnabled() const { return menuAvailable(); }
    [[nodiscard]] bool lockedOnlyEnabled() const { return switchOn(PreferenceKeys::saveClipboards); }
    /// The preferences name a store in a synced folder, which turning saving
    /// off leaves there for the other computers.
    [[nodiscard]] bool storeInSyncedFolder() const;
    [[nodiscard]] QString reminderText() const;

    // --- counts ------------------------------------------------------------------
    [[nodiscard]] const QString &saveCountText() const { return m_saveCountText; }
    [[nodiscard]] const QString &menuCountText() const { return m_menuCountText; }
    [[nodiscard]] const QString &largerThanSizeText() const { return m_largerThanSizeText; }
    void setSaveCountText(const QString &text);
    void setMenuCountText(const QString &text);
    void setLargerThanSizeText(const QString &text);
    /// The save count typed, 1 to 99, or 0 when the text is not one; a
    /// valid one becomes the limit of the menu count.
    int saveCountValid();
    /// The menu count typed, 1 to the save count, or 0.
    [[nodiscard]] int menuCountValid() const;
    /// The size limit typed in kilobytes, a positive number, or 0.
    [[nodiscard]] int largerThanSizeValid() const;
    [[nodiscard]] bool saveCountWarning() const { return m_saveCountWarning; }
    [[nodiscard]] bool menuCountWarning() const { return m_menuCountWarning; }
    [[nodiscard]] bool largerThanSizeWarning() const { return largerThanSizeValid() == 0; }

    [[nodiscard]] int typeSpeed() const { return m_typeSpeed; }
    void setTypeSpeed(int speed);

    // --- hotkeys -------------------------------------------------------------------
    [[nodiscard]] const HotKeyRow &hotKey(PreferenceKeys::HotKey hotKey) const;
    void setHotKeyEnabled(PreferenceKeys::HotKey hotKey, bool enabled);
    /// A recorder took a new combination (code -1: cleared).
    void setHotKeyCombination(PreferenceKeys::HotKey hotKey, int code, quint32 modifiers);
    /// Why \a code with \a modifiers cannot be a hotkey, or nothing: Ctrl+C
    /// and Ctrl+V belong to Copy and Paste, and a combination another
    /// program holds would never reach us.
    [[nodiscard]] std::optional<HotKeyRefusal> refusal(int code, quint32 modifiers) const;
    /// Marks the enabled hotkeys that share a combination; true when any do.
    bool hotKeysEqual();
    [[nodiscard]] bool hotKeyArrowShown(PreferenceKeys::HotKey hotKey) const;
    [[nodiscard]] bool duplicateHotKeysShown() const { return m_duplicateHotKeysShown; }
    [[nodiscard]] int cHotKeyInsert() const { return m_cHotKeyInsert; }
    void setCHotKeyInsert(int index);
    /// The combination as the user reads it ("Ctrl+Alt+V"); empty without a key.
    [[nodiscard]] QString combinationText(int code, quint32 modifiers) const;

    // --- key modifiers ---------------------------------------------------------------
    /// The table in window order (row 2 holds the stored entry 12).
    [[nodiscard]] const QList<qint64> &keyModifiers() const { return m_keyModifiers; }
    /// A check box of \a row changed: the row takes the modifiers of its
    /// boxes, \a mask being the sum of the masks of those checked.
    void keyModifierChanged(int row, qint64 mask);
    [[nodiscard]] bool keyModifierWarningShown(int row) const { return m_duplicateModifierRows.contains(row); }
    [[nodiscard]] bool duplicateKeyModifiersShown() const { return m_duplicateKeyModifiersShown; }

    // --- closing --------------------------------------------------------------------
    /// The lines of the close error, each starting with a line feed; empty
    /// when the window may close.
    [[nodiscard]] QString errorList();
    /// Stores every value that differs from the store; true when anything
    /// was stored. Does not write the file.
    bool prefsChanged();

    // --- first run ------------------------------------------------------------------
    void setFirstRunMessage(const QString &message) { m_firstRunMsg = message; }
    [[nodiscard]] const QString &firstRunMessage() const { return m_firstRunMsg; }
    /// Stores the window's defaults (the first close writes them) and hands
    /// out the pending first-run text, which is then cleared.
    QString displayFirstRunMessage();

Q_SIGNALS:
    /// Something the window shows changed.
    void changed();

private:
    void configurationChanged(QLatin1StringView sender = {});
    void readOrDefaultPreferences();
    bool boolPreferenceChanged(const QString &key, bool on);
    bool textPreferenceChanged(QLatin1StringView key, const QString &text);
    [[nodiscard]] HotKeyRow &row(PreferenceKeys::HotKey hotKey);
    /// The current layout's name of \a keyCode.
    [[nodiscard]] QString keyName(int keyCode) const;

    VXPrefs &m_prefs;
    const KeyEvents &m_keyEvents;
    HotKeys &m_hotKeys;
    std::function<void(bool)> m_turnSaving;

    QHash<QString, bool> m_switches;
    QString m_saveCountText;
    QString m_menuCountText;
    QString m_largerThanSizeText;
    int m_saveCount = 99;
    int m_typeSpeed = 50;
    int m_loadedTypeSpeed = 50;
    int m_cHotKeyInsert = 0;
    bool m_saveCountWarning = false;
    bool m_menuCountWarning = false;

    std::array<HotKeyRow, PreferenceKeys::hotKeyCount> m_hotKeyRows;
    QSet<int> m_duplicateHotKeyRows;
    bool m_duplicateHotKeysShown = false;

    QList<qint64> m_keyModifiers;
    QSet<int> m_duplicateModifierRows;
    bool m_duplicateKeyModifiersShown = false;

    QString m_firstRunMsg;
    /// Opening stored a default: the file is written.
    bool m_storedOnOpening = false;
};

} // namespace quillbox
