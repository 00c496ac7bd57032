/*
 * Runs the tray icon, its menu and what is chosen from it. Preferences decide whether the icon
 * exists; opening the menu notes the application in front, puts the grid away and rebuilds the
 * entries. A choice is carried out on a later pass of the event loop: clipboard functions go to
 * the dispatcher, and the other commands to the hooks, the engine, the set manager or the search
 * signals. Because the set can change between building and choosing, entries are checked against
 * it again first. Actions that change what the menu lists open it once more.
 */
#include "app/TrayController.h"

#include "app/AppLog.h"
#include "app/GridController.h"
#include "core/functions/FunctionNames.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/paste/ClipboardDispatcher.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceValues.h"
#include "core/store/ClipboardSet.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/Workspace.h"
#include "ui/base/EventModifiers.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/grid/PasteboardGridSearchField.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/menus/EntryMenu.h"
#include "ui/menus/TrayIconEngine.h"

#include <QCoreApplication>
#include <QCursor>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

namespace quillbox {

namespace {

// Time between two looks of the icon, so a full blink takes 1000 ms.
constexpr int kSuspendedBlinkMs = 500;

} // namespace

TrayController::TrayController(ClipboardSetManager &sets, PreferenceValues &values, PasteEngine &engine,
    ClipboardDispatcher &dispatcher, Workspace &workspace, GridController &grid, StartupDialogs &dialogs, Hooks hooks,
    QObject *parent)
    : QObject(parent)
    , m_sets(sets)
    , m_values(values)
    , m_engine(engine)
    , m_dispatcher(dispatcher)
    , m_workspace(workspace)
    , m_grid(grid)
    , m_dialogs(dialogs)
    , m_hooks(std::move(hooks))
{
    // While capture is suspended the icon blinks, so copies not being taken
    // never go unnoticed.
    m_blinkTimer.setInterval(kSuspendedBlinkMs);
    // Each tick flips between the two suspended looks. Ticks with no icon on screen do no harm, as
    // updateIconImage() returns early.
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blinkFaded = !m_blinkFaded;
        updateIconImage();
    });
    // Clearing the flag first makes every suspension begin with the unfaded look. The timer runs
    // during suspension only, and the last update restores the capturing look and tooltip.
    connect(&m_sets, &ClipboardSetManager::suspendSavingChanged, this, [this](bool suspended) {
        m_blinkFaded = false;
        if (suspended)
            m_blinkTimer.start();
        else
            m_blinkTimer.stop();
        updateIconImage();
    });
}

TrayController::~TrayController()
{
    // The icon holds a plain pointer to the menu, which setContextMenu() does not take over, so
    // the icon goes first.
    removeIcon();
}

QString TrayController::noTrayMessage(const QString &gridHotKey, bool saving)
{
    QString message = saving ? QStringLiteral("This desktop has no tray, so Quillbox shows no icon there.  Quillbox "
                                              "is running and saves your clipboards all the same.")
                             : QStringLiteral("This desktop has no tray, so Quillbox shows no icon there.  Quillbox "
                                              "is running and keeps your clipboards until it quits (saving them is "
                                              "off in the preferences).");
    // An empty hotkey means none is on, so the advice turns to switching one on instead of naming
    // a key.
    if (gridHotKey.isEmpty())
        message += QStringLiteral("\n\nNo hotkey shows the clipboards: turn the grid's hotkey on in the preferences "
                                  "file, or use a desktop with a tray (on GNOME, a tray extension).");
    else
        message +=
            QStringLiteral("\n\nPress %1 to show your clipboards; the grid's menus hold the rest.").arg(gridHotKey);
    return message;
}

EntryMenu *TrayController::menu() const
{
    return m_menu.get();
}

void TrayController::applyPreferences(const QString &gridHotKey)
{
    // The suspend hotkey needs the icon to show what it did: with the icon
    // switched off it still appears, with the actions menu only.
    const bool suspendHotKey = m_values.fHotKeyEnable && m_values.fHotKeyCode >= 0;
    // Either reason is enough to keep the icon. For example, with menuBarIcon off, fHotKeyEnable
    // on and fHotKeyCode 0 the icon still appears, because code 0 counts as set and negative codes
    // do not.
    if (!m_values.menuBarIcon && !suspendHotKey) {
        removeIcon();
        return;
    }
    // Set before the tray check, because the notice below depends on it; menuWillOpen() later
    // reads it to pick the menu.
    m_actionsOnly = !m_values.menuBarIcon;
    // A hook that was not supplied counts as having no tray.
    if (!m_hooks.trayAvailable || !m_hooks.trayAvailable()) {
        removeIcon();
        qCWarning(lcApp).noquote() << "no tray on this desktop: no icon is shown";
        // The log line is written on each call, the dialog at most once per controller. A user who
        // switched the icon off is not told that it is absent.
        if (!m_actionsOnly && !m_noTrayNoticeGiven) {
            m_noTrayNoticeGiven = true;
            m_dialogs.inform(
                QStringLiteral("No tray on this desktop"), noTrayMessage(gridHotKey, m_values.saveClipboards), [] {});
        }
        return;
    }
    createIcon();
}

void TrayController::createIcon()
{
    // The menu is built once and outlives removeIcon(), so its connections are made a single time
    // and a new icon is handed the same menu.
    if (!m_menu) {
        m_menu = std::make_unique<EntryMenu>();
        m_menu->setObjectName(QStringLiteral("trayMenu"));
        m_menu->setHandler([this](const MenuEntry &entry) { chosen(entry); });
        connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayController::menuWillOpen);
        // The modifiers that open a grid cell's menu open a clipboard's submenu here.
        m_menu->setOpensSubmenu(
            [this](Qt::KeyboardModifiers held) { return functionShortcuts().opensMenu(modifierFlagsFromQt(held)); });
    }
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        m_icon->setContextMenu(m_menu.get());
        // A left click opens the same menu as the right one.
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Trigger is Qt's name for a plain click. The visibility test avoids a second popup()
            // on a menu already open, which would rebuild it under the pointer.
            if (reason == QSystemTrayIcon::Trigger && !m_menu->isVisible())
                m_menu->popup(QCursor::pos());
        });
    }
    // A new icon has no picture yet, so it gets one before it is shown.
    updateIconImage();
    m_icon->show();
    qCInfo(lcApp) << "tray icon shown" << (m_actionsOnly ? "with the actions menu" : "");
}

void TrayController::updateIconImage()
{
    if (!m_icon)
        return;
    using State = TrayIconEngine::State;
    const auto variant =
        TrayIconEngine::variantFor(m_values.useGrayscaleIcon, m_values.useBlackIcon, m_values.useYellowIcon);
    const bool suspended = m_sets.suspendSaving();
    // The blink flag counts only while capture is suspended; otherwise the state is Capturing
    // whatever the flag holds.
    const State state = !suspended ? State::Capturing : m_blinkFaded ? State::SuspendedFaded : State::Suspended;
    // Packs variant and state into one number so the two can be compared together: variant 2 with
    // state 1 gives 7. This stays unique while the states number 0 to 2; a fourth state needs a
    // larger factor.
    const int look = static_cast<int>(variant) * 3 + static_cast<int>(state);
    if (m_iconLook != look) {
        m_iconLook = look;
        // Reached only when the look changed, so repeated calls do not build new engines. QIcon
        // takes ownership of the engine.
        m_icon->setIcon(QIcon(new TrayIconEngine(variant, state)));
    }
    m_icon->setToolTip(suspended ? QStringLiteral("Quillbox: capture suspended (the suspend hotkey resumes it)")
                                 : QStringLiteral("Quillbox"));
}

std::optional<QPoint> TrayController::locate(const QStringList &path) const
{
    if (!m_icon || !m_icon->isVisible())
        return std::nullopt;
    if (path.isEmpty()) {
        // Some trays do not report where the icon is; the invalid rectangle then gives no
        // position.
        const QRect icon = m_icon->geometry();
        return icon.isValid() ? std::optional<QPoint>(icon.center()) : std::nullopt;
    }
    const QMenu *menu = m_menu.get();
    std::optional<QPoint> point;
    // Walks one menu level per title, comparing the full action text. For a path of two titles,
    // the first must be in the tray menu and its submenu must be open to find the second. An
    // action without a submenu leaves menu null, which fails only if another title follows.
    for (const QString &title : path) {
        if (!menu || !menu->isVisible())
            return std::nullopt;
        const QList<QAction *> actions = menu->actions();
        const auto it = std::find_if(
            actions.cbegin(), actions.cend(), [&title](const QAction *action) { return action->text() == title; });
        if (it == actions.cend())
            return std::nullopt;
        point = menu->mapToGlobal(menu->actionGeometry(*it).center());
        menu = (*it)->menu();
    }
    return point;
}

void TrayController::removeIcon()
{
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
    // Forgets the last look; otherwise the next icon could match it and be left without a picture.
    m_iconLook = -1;
}

TrayMenu::Context TrayController::menuContext() const
{
    TrayMenu::Context c;
    // Points at the live list and copies nothing, so the context is meant to be used at once, as
    // menuWillOpen() does.
    c.clipboards = &m_sets.clipboards();
    c.menuCount = m_values.menuCount;
    c.menuSize = m_values.menuSize;
    c.deleteMode = m_values.deleteMode;
    c.searchText = !m_grid.window().searchField()->text().isEmpty();
    c.saveClipboards = m_values.saveClipboards;
    for (const ClipboardSet &set : m_sets.gClipboardSets())
        c.setNames.append(set.name);
    c.currentSetName = m_sets.clipboardSetsCurrentName();
    c.currentSetLocked = m_sets.currentClipboardSetIsLocked();
    c.runningModal = m_engine.runningModal();
    // Without the hook the function context keeps its default values.
    if (m_hooks.functionMenuContext)
        c.functions = m_hooks.functionMenuContext();
    return c;
}

void TrayController::menuWillOpen()
{
    // Where a chosen clipboard goes: the application in front now, not the
    // one in front when the grid last opened.
    const ApplicationInfo front = m_workspace.frontmostApplication();
    // When Quillbox itself is in front, the engine keeps the application it had, so a paste is not
    // aimed at our own window. The front application is read before the grid closes, since closing
    // it moves the focus.
    if (front.isValid() && front.bundleIdentifier != QCoreApplication::applicationName())
        m_engine.setFrontApplication(front);
    m_grid.closeGridGivingFocusBack();
    // Reads the set and preferences afresh on every opening. The actions menu needs no clipboard
    // context.
    m_model = m_actionsOnly ? TrayMenu::buildActions(m_engine.runningModal()) : TrayMenu::build(menuContext());
    if (m_menu)
        m_menu->setEntries(m_model.entries, m_model.itemHeight);
}

bool TrayController::openMenu()
{
    if (!m_icon || !m_icon->isVisible() || !m_menu)
        return false;
    if (!m_menu->isVisible()) {
        // Below the icon where the tray tells where it is; the menu keeps
        // itself on the screen.
        const QRect icon = m_icon->geometry();
        // popup() emits aboutToShow, which runs menuWillOpen(), so the entries are rebuilt without
        // a call here.
        m_menu->popup(icon.isValid() ? icon.bottomLeft() : QCursor::pos());
    }
    // A menu that was already open also counts as success.
    return true;
}

FunctionShortcuts TrayController::functionShortcuts() const
{
    QList<quint64> stored;
    // The preferences hold signed numbers and the shortcuts want unsigned ones; the cast keeps the
    // bits. Built anew on each call, so changed shortcuts apply to the next choice.
    for (const qint64 mask : std::as_const(m_values.gShortcuts))
        stored.append(static_cast<quint64>(mask));
    return FunctionShortcuts::fromStored(stored);
}

bool TrayController::reopensMenu(const QString &function)
{
    // What changes the list the menu shows, so the user sees it changed
    // and goes on from there; a paste, a window or a browser ends the visit.
    static const QLatin1StringView reopening[] = {FunctionNames::Lock, FunctionNames::Unlock, FunctionNames::Delete,
        FunctionNames::Select, FunctionNames::DeleteAllClipboards, FunctionNames::DeleteUnlockedClipboards,
        FunctionNames::LockAllClipboards, FunctionNames::UnlockAllClipboards, FunctionNames::CreateMultipleClipboards,
        FunctionNames::MakeACopy};
    // Matched by prefix, so a function string that carries more text after the name, such as a
    // set, is accepted too.
    if (function.startsWith(FunctionNames::MoveToClipboardSet) ||
        function.startsWith(FunctionNames::CopyToClipboardSet))
        return true;
    return std::any_of(
        std::begin(reopening), std::end(reopening), [&function](QLatin1StringView name) { return function == name; });
}

void TrayController::chosen(const MenuEntry &entry)
{
    // The modifiers of the click or key that chose the entry; the keyboard's
    // state for a choice made otherwise.
    const std::optional<Qt::KeyboardModifiers> held = m_menu ? m_menu->choosingModifiers() : std::nullopt;
    // Read now and not in the timer, because the user may have released the keys by then. With
    // neither source available the flags are 0, meaning no modifiers. The entry is captured by
    // value, since the menu can be rebuilt before the timer fires.
    const quint64 flags = held ? modifierFlagsFromQt(*held) : m_hooks.modifierFlags ? m_hooks.modifierFlags() : 0;
    // After the menu has closed and let go of the pointer and keyboard, so
    // the keystrokes of a paste reach the application in front.
    QTimer::singleShot(0, this, [this, entry, flags] { carryOut(entry, flags); });
}

void TrayController::carryOut(const MenuEntry &entry, quint64 modifierFlags)
{
    // The menu was built from the set as it was when it opened: a copy, a
    // deletion or another set made current since moved what its positions
    // named. Its entries find their set and clipboard again by identity.
    if (!entry.set.isEmpty() && entry.set != m_sets.clipboardSetsCurrentName()) {
        qCInfo(lcApp) << "the set of the tray menu's entry is no longer current; nothing done";
        return;
    }
    // Stays -1 for entries that name no clipboard, and reaches the dispatcher like that when such
    // an entry has a function.
    int index = -1;
    if (entry.clipboard != 0) {
        index = m_sets.indexOfClipboard(entry.set, entry.clipboard);
        if (index < 0) {
            qCInfo(lcApp) << "the clipboard of the tray menu's entry is gone; nothing done";
            return;
        }
    }
    QString function = entry.function;
    if (entry.command == TrayMenu::kChooseClipboard) {
        const ClipboardList &clipboards = m_sets.clipboards();
        // Guards the at() below against a choose entry that came without a clipboard.
        if (index < 0 || index >= clipboards.size())
            return;
        // As in the grid, modifiers that choose no function do nothing.
        const std::optional<QString> chosen =
            functionShortcuts().functionForKeyModifiers(modifierFlags, clipboards.at(index).matchType());
        if (!chosen) {
            qCInfo(lcApp) << "no function for a tray entry chosen with modifiers" << Qt::hex << modifierFlags;
            return;
        }
        // From here a clipboard chosen directly is handled like an entry from its function menu.
        function = *chosen;
    }
    // Entries without a function are program commands and do not touch the dispatcher.
    if (function.isEmpty()) {
        runCommand(entry.command);
        return;
    }
    // The tray acts on its own clipboard, never on the grid's selection.
    m_dispatcher.setSelectMode(false);
    m_dispatcher.clipboardChosenAtIndex(index, function);
    if (reopensMenu(function))
        reopenMenu();
}

void TrayController::reopenMenu()
{
    // Once the dispatch's own reactions (a refresh, a hidden grid) have run.
    QTimer::singleShot(0, this, [this] { openMenu(); });
}

void TrayController::runCommand(const QString &command)
{
    if (command == TrayMenu::kShowGrid) {
        m_engine.showClipboards();
    } else if (command == TrayMenu::kOpenPreferences) {
        if (m_hooks.openPreferences)
            m_hooks.openPreferences();
    } else if (command == TrayMenu::kSearch) {
        Q_EMIT searchDialogRequested();
    } else if (command == TrayMenu::kSearchAgain) {
        Q_EMIT searchAgainRequested();
    } else if (command == TrayMenu::kNewNote) {
        if (m_hooks.newNote)
            m_hooks.newNote();
    } else if (command == TrayMenu::kQuit) {
        if (m_hooks.quit)
            m_hooks.quit();
    } else if (command == TrayMenu::kHelp) {
        if (m_hooks.showHelp)
            m_hooks.showHelp();
    } else if (command == TrayMenu::kEmailTheAuthor) {
        if (m_hooks.emailTheAuthor)
            m_hooks.emailTheAuthor();
    } else if (command == TrayMenu::kToggleDeleteMode) {
        m_values.deleteMode = !m_values.deleteMode;
        if (m_hooks.save)
            m_hooks.save();
    } else if (command.startsWith(TrayMenu::kMenuSizePrefix)) {
        bool ok = false;
        // The size is the text after the prefix: a command ending in "2" gives 2, while "x" fails
        // to parse and "7" is out of range. Both leave the setting, the saved file and the closed
        // menu as they are.
        const int size = command.mid(TrayMenu::kMenuSizePrefix.size()).toInt(&ok);
        if (!ok || size < 0 || size > 3)
            return;
        m_values.menuSize = size;
        if (m_hooks.save)
            m_hooks.save();
        reopenMenu();
    } else if (command.startsWith(TrayMenu::kSwitchSetPrefix)) {
        const QString name = command.mid(TrayMenu::kSwitchSetPrefix.size());
        // Switching needs sets that are being saved and a different, existing name. The menu may
        // be older than the list of sets, so the name is looked up again here.
        if (!m_values.saveClipboards || name == m_sets.clipboardSetsCurrentName() || !m_sets.clipboardSetForName(name))
            return;
        // Saved first, while the set being left is still the current one; after the switch this
        // call would refer to the new set.
        m_sets.saveCurrentClipboardSet();
        m_sets.ClipboardsSetsMakeCurrent(name, false);
    } else if (command == TrayMenu::kSwitchToNextSet || command == TrayMenu::kSwitchToPreviousSet) {
        if (!m_values.saveClipboards)
            return;
        if (command == TrayMenu::kSwitchToNextSet)
            m_sets.SwitchToNextClipboardSet();
        else
            m_sets.SwitchToPreviousClipboardSet();
        // The next step through the sets is one click away.
        reopenMenu();
    } else if (command == TrayMenu::kToggleSetLock) {
        // Passes the opposite of the present state, read now and not when the menu was built.
        m_sets.setsToggleLock(!m_sets.currentClipboardSetIsLocked());
        reopenMenu();
    } else if (command == TrayMenu::kEditSets) {
        if (m_hooks.editSets)
            m_hooks.editSets();
    } else {
        qCInfo(lcApp) << "unknown tray command" << command;
    }
}

} // namespace quillbox
