#pragma once

#include "core/preferences/PreferenceKeys.h"

#include <QLatin1StringView>
#include <QObject>
#include <QString>

#include <optional>

namespace quillbox {

class ClipboardCapture;
class ClipboardDispatcher;
class ClipboardSetManager;
class HotKeys;
class PasteEngine;
class PasteboardProvider;
class Workspace;
struct PreferenceValues;

/// The nine system-wide hotkeys: registers those that are enabled and have
/// a key, and carries out a press.
///
/// Identifiers 1 to 9 follow PreferenceKeys::allHotKeys (main, p, n, c, d,
/// u, t, s, f). A press is ignored while the preferences window is open or
/// a modal function runs; otherwise the grid is refreshed and the pasteboard
/// captured at once, so whatever was copied last is already a saved
/// clipboard, and then the hotkey's action runs. The grid, the note window
/// and the search dialog are asked for through signals.
///
/// Main thread only; the paste hotkeys block it for their pauses.
class HotKeyController final : public QObject
{
    Q_OBJECT
public:
    /// The registration identifier of \a hotKey, 1 to 9.
    [[nodiscard]] static int identifier(PreferenceKeys::HotKey hotKey);
    /// The hotkey of identifier \a id; std::nullopt outside 1 to 9.
    [[nodiscard]] static std::optional<PreferenceKeys::HotKey> hotKeyForIdentifier(int id);
    /// The four-character signature that goes with the identifier ("htk1" ...).
    [[nodiscard]] static QString signature(PreferenceKeys::HotKey hotKey);

    /// The grid size the size hotkey switches to and back from.
    static constexpr int SwitchedGridSize = 10;

    /// \a ownApplicationId identifies this program's windows among the
    /// frontmost applications (the WM_CLASS class on X11).
    HotKeyController(HotKeys &hotKeys, PreferenceValues &preferences, ClipboardSetManager &sets,
        ClipboardCapture &capture, PasteEngine &engine, ClipboardDispatcher &dispatcher,
        PasteboardProvider &pasteboards, Workspace &workspace, QString ownApplicationId, QObject *parent = nullptr);
    ~HotKeyController() override;

    /// Registers every enabled hotkey that has a key, in table order. A
    /// refusal (another client holds the combination) is logged and
    /// reported through registrationRefused(); the other hotkeys still
    /// register. Answers how many were registered.
    int registerHotKeys();
    /// Unregisters every hotkey registered by registerHotKeys().
    void unregisterHotKeys();
    [[nodiscard]] bool isRegistered(PreferenceKeys::HotKey hotKey) const;

    /// The press of identifier \a id, as the platform reports it.
    void hotKeyPressed(int id);

    /// Presses are ignored while the preferences window is open.
    void setPreferencesWindowOpen(bool open) { m_preferencesWindowOpen = open; }

    /// The grid size to store as the preference: the size hotkey's switch to
    /// 10 is temporary and never stored.
    [[nodiscard]] int gridSizeToSave() const;

Q_SIGNALS:
    /// The platform refused \a hotKey's combination; the user should hear of it.
    void registrationRefused(quillbox::PreferenceKeys::HotKey hotKey, int keyCode, quint32 modifiers);
    /// The grid should refresh (from the store too when \a fullRebuild).
    void gridUpdateRequested(bool fullRebuild);
    /// The grid closes and the previous application becomes active again.
    void closeGridRequested();
    /// The grid takes the size step \a size (not stored).
    void gridSizeChanged(int size);
    /// The note hotkey: the note window opens.
    void noteDialogRequested();
    /// The search hotkey: the search dialog opens.
    void searchDialogRequested();

private:
    void toggleGrid();
    void pasteInTurn();
    void copyAndAppend();
    void pasteUnformatted();
    void switchGridSize();
    /// Our window is the active one.
    [[nodiscard]] bool quillboxActive() const;
    void giveFocusBack();

    HotKeys &m_hotKeys;
    PreferenceValues &m_preferences;
    ClipboardSetManager &m_sets;
    ClipboardCapture &m_capture;
    PasteEngine &m_engine;
    ClipboardDispatcher &m_dispatcher;
    PasteboardProvider &m_pasteboards;
    Workspace &m_workspace;
    QString m_ownApplicationId;

    quint32 m_registered = 0; ///< bit per identifier
    bool m_preferencesWindowOpen = false;
    /// The size before the size hotkey switched to 10; -1 until then.
    int m_savedGridSize = -1;
    bool m_gridSizeSwitched = false;
};

} // namespace quillbox
