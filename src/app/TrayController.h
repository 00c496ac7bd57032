#pragma once

#include "core/functions/FunctionShortcuts.h"
#include "ui/menus/FunctionMenu.h"
#include "ui/menus/MenuEntry.h"
#include "ui/menus/TrayMenu.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace quillbox {

class ClipboardDispatcher;
class ClipboardSetManager;
class EntryMenu;
class GridController;
class PasteEngine;
class StartupDialogs;
class Workspace;
struct PreferenceValues;

/// The tray icon and its menu: the program's sign of life, and a way to
/// paste, manage the clipboards and quit without a hotkey. The menu is
/// rebuilt from the current set each time it opens; a left click opens the
/// same menu. Whatever is chosen goes to the dispatcher after the menu has
/// closed and the application in front when it opened has the focus again.
///
/// Where the desktop has no tray the program says so once, with the way to
/// reach it that remains, and shows no icon. While capture is suspended the
/// icon blinks; the suspend hotkey brings the icon even where the
/// preferences switch it off, then with the actions menu only.
///
/// Needs a QApplication. Everything referenced outlives the controller.
class TrayController final : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        /// Whether the desktop shows tray icons now.
        std::function<bool()> trayAvailable;
        /// The modifier keys held now, as device-independent flags.
        std::function<quint64()> modifierFlags;
        /// What every clipboard's function menu shares (sets, reachability, capacity).
        std::function<FunctionMenu::Context()> functionMenuContext;
        /// The orderly quit.
        std::function<void()> quit;
        /// Stores a changed setting (the options of the menu).
        std::function<void()> save;
        /// Opens the help book at the tray menu's page.
        std::function<void()> showHelp;
        /// Sends the debugging report.
        std::function<void()> emailTheAuthor;
        /// Opens the preferences window.
        std::function<void()> openPreferences;
        /// Opens the sets editor.
        std::function<void()> editSets;
        /// Opens the note window.
        std::function<void()> newNote;
    };

    TrayController(ClipboardSetManager &sets, PreferenceValues &values, PasteEngine &engine,
        ClipboardDispatcher &dispatcher, Workspace &workspace, GridController &grid, StartupDialogs &dialogs,
        Hooks hooks, QObject *parent = nullptr);
    ~TrayController() override;

    /// Shows, changes or removes the icon as the preferences say. Without a
    /// tray the user is told once, naming \a gridHotKey (empty: none is on).
    void applyPreferences(const QString &gridHotKey);
    /// Takes the icon away (while the preferences window is open).
    void removeIcon();

    /// What opening the menu does: remembers the application in front, puts
    /// the grid away and rebuilds the menu.
    void menuWillOpen();
    [[nodiscard]] const TrayMenu::Model &model() const { return m_model; }
    /// Opens the menu below the icon, as a click on it does; false when no
    /// icon is shown.
    bool openMenu();
    /// The menu; exists while the icon does.
    [[nodiscard]] EntryMenu *menu() const;
    [[nodiscard]] QSystemTrayIcon *icon() const { return m_icon.get(); }
    /// For the test pipe: the icon's centre on screen (empty \a path), or the
    /// centre of the entry at \a path of the open menu and its open
    /// submenus; std::nullopt for anything not on screen.
    [[nodiscard]] std::optional<QPoint> locate(const QStringList &path) const;

    /// The message shown when the desktop has no tray.
    [[nodiscard]] static QString noTrayMessage(const QString &gridHotKey, bool saving);

Q_SIGNALS:
    /// The menu's search entries.
    void searchDialogRequested();
    void searchAgainRequested();

private:
    void createIcon();
    /// The icon's picture for the preferences' variant and capture's state.
    void updateIconImage();
    void chosen(const MenuEntry &entry);
    void carryOut(const MenuEntry &entry, quint64 modifierFlags);
    /// Opens the menu again once the current event has been handled.
    void reopenMenu();
    /// Whether the menu opens again after \a function chosen from it.
    [[nodiscard]] static bool reopensMenu(const QString &function);
    [[nodiscard]] FunctionShortcuts functionShortcuts() const;
    void runCommand(const QString &command);
    [[nodiscard]] TrayMenu::Context menuContext() const;

    ClipboardSetManager &m_sets;
    PreferenceValues &m_values;
    PasteEngine &m_engine;
    ClipboardDispatcher &m_dispatcher;
    Workspace &m_workspace;
    GridController &m_grid;
    StartupDialogs &m_dialogs;
    Hooks m_hooks;

    std::unique_ptr<EntryMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    TrayMenu::Model m_model;
    int m_iconLook = -1;
    QTimer m_blinkTimer;
    bool m_blinkFaded = false;
    /// The icon is off in the preferences and shown for the suspend hotkey:
    /// its menu holds only the program's actions.
    bool m_actionsOnly = false;
    bool m_noTrayNoticeGiven = false;
};

} // namespace quillbox
