#pragma once

#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/records/ClipboardEntry.h"
#include "core/store/StoreFiles.h"
#include "platform/ApplicationInfo.h"
#include "platform/Platform.h"
#include "ui/menus/FunctionMenu.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace quillbox {

class ApplicationRulesController;
class ClipboardCapture;
class ClipboardKeeper;
class ClipboardDispatcher;
class ClipboardSetManager;
class Clock;
class ContentRecognizer;
class DeleteConfirmationDialog;
class DesktopUrlFunctions;
class DialogPresenter;
class EditController;
class EncryptionDialogs;
class GridController;
class HotKeyController;
class IgnoredClipboardLog;
class LoginItem;
class NotesController;
class PasteEngine;
class SharedFolderController;
class PreferencesController;
class SearchController;
class SetsEditorController;
class StartupDialogs;
class StoreEncryptionController;
class SupportController;
class TrayController;
class TransferController;
class UrlFunctions;
class VXCrypt;
class VXPrefs;

/// The application controller: starts the program in its fixed order,
/// composes the subsystems (store and sets, capture, preferences, cipher),
/// runs the poll and save timers, and saves on the way out.
///
/// Nothing here names the window system: the platform comes in through the
/// constructor, so tests run it on the fake platform.
class AppDelegate final : public QObject
{
    Q_OBJECT
public:
    /// The identifier the preferences file is named after.
    static constexpr QLatin1StringView applicationId {"org.quillbox.Quillbox"};
    /// The legacy product whose preferences and store a first run takes over.
    static constexpr QLatin1StringView legacyApplicationId {"org.ravelin.Ravelin"};

    static constexpr std::chrono::milliseconds pollInterval {250};
    static constexpr std::chrono::seconds saveInterval {60};

    AppDelegate(const Platform &platform, StartupDialogs &dialogs, Clock &clock, QObject *parent = nullptr);
    ~AppDelegate() override;

    /// The start-up sequence; runs once, from the event loop.
    void applicationDidFinishLaunching();
    void initNotDependentOnPreferences();
    /// Reads the preferences and (re)starts everything that depends on them.
    /// False when it stopped at a problem the preferences must resolve.
    bool initBasedOnPreferences();

    /// The session resumed: poll at once and restart the poll timer.
    void systemDidWake();
    void frontProcessChanged();
    /// One poll tick.
    void checkClipboard();
    /// Stores the run-time preference values and saves the current set.
    void save();
    /// Saves, runs the final work and ends the event loop.
    void quit();
    /// The final work before exit: pending automatic deletions, a save and
    /// a wait for the writer. Nothing is saved while the store's password is
    /// missing. Runs once, however many ways out call it; the end of the
    /// application's event loop calls it too.
    void applicationShouldTerminate();

    /// Stops the machinery (no poll, no hotkey, no tray icon) and opens the
    /// preferences window; closing it starts everything again from the store.
    void displayPreferences();
    /// The preferences window's rules tab, on the rules as they are stored.
    void showApplicationRules();
    [[nodiscard]] bool preferencesDisplayed() const;
    /// The preferences window's wiring; exists once it was first opened.
    [[nodiscard]] PreferencesController *preferencesController() const { return m_preferences.get(); }

    /// What a second start of the program brought to the screen.
    enum class HandOver {
        TrayMenu,
        Preferences, ///< no tray icon is shown
        NotRunning, ///< still starting (a start-up message is open) or stopped
    };
    /// Another start of the program handed over to this one: the tray menu
    /// opens, or the grid where there is no tray icon.
    HandOver anotherStartHandedOver();

    /// A file the user opened with Quillbox: imported at once once start-up
    /// has finished, else kept until it has.
    void openFile(const QString &path);
    /// Reads an exported clipboard file (or a text, HTML, RTF or PNG file)
    /// and puts the clipboard at the head of the current set. An unreadable
    /// file is told to the user and changes nothing. True when imported.
    bool importClipboard(const QString &path);

    /// Carries out \a function on the clipboard at \a index of the current
    /// set (-1: none); see ClipboardDispatcher. Ignored until the program runs.
    void clipboardChosenAtIndex(int index, const QString &function);
    /// Where the URL functions go; kept across restarts of the machinery.
    void setUrlFunctions(UrlFunctions *urls);
    /// What asks before all or all unlocked clipboards are deleted; without
    /// one, such deletions that the preferences want confirmed are declined.
    void setDeleteConfirmationDialog(DeleteConfirmationDialog *dialog) { m_deleteConfirmation = dialog; }
    /// What encrypting, decrypting and changing the password ask and show;
    /// set before start-up, which then creates encryption().
    void setEncryptionDialogs(EncryptionDialogs *dialogs) { m_encryptionDialogs = dialogs; }

    /// The first-run message, naming the hotkeys that are on (\a hotKeys, as
    /// HotKeySummary::lines() writes them), with the paragraph about the legacy product when
    /// its preferences were taken over.
    [[nodiscard]] static QString firstRunMessage(bool legacyFound, const QStringList &hotKeys);
    [[nodiscard]] static QString corruptPreferencesMessage();

    // State, for the rest of the program and for tests.
    [[nodiscard]] bool finishedLaunching() const { return m_finishedLaunching; }
    [[nodiscard]] bool badPassword() const { return m_badPassword; }
    [[nodiscard]] bool isRunning() const { return m_checkClipboardsTimer != nullptr; }
    /// Why the program does not run now, in a sentence for whoever asked
    /// (a script's command): the preferences window, a running encryption,
    /// a message awaiting an answer, or start-up itself.
    [[nodiscard]] QString notRunningReason() const;
    [[nodiscard]] QTimer *checkClipboardsTimer() const { return m_checkClipboardsTimer; }
    [[nodiscard]] const ApplicationInfo &frontApplication() const { return m_frontApplication; }
    /// Both exist once the preferences have been applied.
    [[nodiscard]] PasteEngine *pasteEngine() const { return m_pasteEngine.get(); }
    [[nodiscard]] ClipboardDispatcher *dispatcher() const { return m_dispatcher.get(); }
    /// The grid panel's wiring; exists with the paste engine when the
    /// program runs with widgets (a QApplication).
    [[nodiscard]] GridController *gridController() const { return m_gridController.get(); }
    /// The tray icon and its menu; exists with the grid's wiring.
    [[nodiscard]] TrayController *trayController() const { return m_trayController.get(); }
    /// The search dialog's wiring; exists with the grid's wiring.
    [[nodiscard]] SearchController *searchController() const { return m_searchController.get(); }
    /// Export and print; exists with the grid's wiring.
    [[nodiscard]] TransferController *transferController() const { return m_transferController.get(); }
    /// The sets editor's wiring; exists with the grid's.
    [[nodiscard]] SetsEditorController *setsEditor() const { return m_setsEditor.get(); }
    /// Encrypting, decrypting and changing the password of the store; exists
    /// once launched when encryption dialogs were set.
    [[nodiscard]] StoreEncryptionController *encryption() const { return m_encryption.get(); }
    /// The application rules' tab; exists once the preferences window was shown with widgets.
    [[nodiscard]] ApplicationRulesController *applicationRules() const { return m_applicationRules.get(); }
    /// The note window and the clipboard editor; exist with the grid's wiring.
    [[nodiscard]] NotesController *notesController() const { return m_notesController.get(); }
    [[nodiscard]] EditController *editController() const { return m_editController.get(); }
    /// Answers whether the desktop shows tray icons; the system's answer by default.
    void setTrayAvailability(std::function<bool()> available) { m_trayAvailable = std::move(available); }
    [[nodiscard]] VXPrefs *prefs() const { return m_prefs.get(); }
    /// Moving the store into a synced folder and back; exists once the
    /// preferences are read.
    [[nodiscard]] SharedFolderController *sharedFolderController() const { return m_sharedFolder.get(); }
    /// Exists from construction; holds no set until start-up has opened the store.
    [[nodiscard]] ClipboardSetManager &setManager() const { return *m_sets; }
    [[nodiscard]] ClipboardCapture *capture() const { return m_capture.get(); }
    [[nodiscard]] ClipboardKeeper *keeper() const { return m_keeper.get(); }
    [[nodiscard]] const PreferenceValues &preferenceValues() const { return m_values; }
    /// Help, the debugging report and the start-up check of the desktop.
    [[nodiscard]] SupportController &support() const { return *m_support; }
    /// Opens the help book at \a anchor (one of HelpAnchors): every help
    /// button and help menu entry calls this.
    void showHelp(const QString &anchor);
    /// What the preferences window's start-at-login switch registers the
    /// program with; set before the window first opens. Without one the
    /// switch is not shown.
    void setLoginItem(LoginItem *item) { m_loginItem = item; }

private:
    /// Start-up cannot go on: \a message tells the user why, and its OK quits
    /// without saving, so the store stays as it was found.
    void stopAtStartUp(const QString &message);
    [[nodiscard]] static QString badPasswordMessage();
    /// The store is missing or unreadable: the user may start a new one
    /// that overwrites nothing, or quit.
    void offerNewStore();
    /// The shared folder is gone: the user may use the local store instead
    /// (a new one if there is none), or quit.
    void offerLocalStore(const QString &sharedFolder);
    /// Asks for the password of the encrypted store until one opens it
    /// (then starts) or the user cancels (then quits without saving).
    void askForStorePassword(const QString &message);
    /// The password was not given: the user may go on with another store,
    /// deleting nothing (this computer's in place of a shared one; a new one
    /// with the sealed store set aside), ask again or quit.
    void offerWayPastSealedStore();
    /// A free name beside \a root for a sealed store set aside.
    [[nodiscard]] static QString sealedStoreAsideName(const QString &root);
    /// The shared folder is left set aside, and this computer's store is
    /// opened (a new one where there is none).
    void useLocalStoreInstead(const QString &sharedFolder);
    [[nodiscard]] bool passwordOpensStore(const QString &password, const QString &setsInfoPath);
    /// Keeps a password that opened the store, in the keychain where it can.
    void keepStorePassword(const QString &password);
    void createSharedFolderController();
    /// The shared folder is asked for again after it went missing.
    void locateMissingSharedFolder(const QString &sharedFolder);
    /// The change check found the store sealed or damaged by another writer:
    /// the machinery stops, and the user is asked for the password or told.
    void storeBecameUnreadable();
    /// Another program holds the combination of \a hotKey: the user hears of it.
    void hotKeyRegistrationRefused(PreferenceKeys::HotKey hotKey, int keyCode, quint32 modifiers);
    /// Addresses cannot be opened: the user hears what is missing, once a run.
    void urlOpenerMissing(const QString &missing);

    void finishLaunching();
    void preferencesClosed();
    /// The store's side of the saving switch of the preferences window.
    void turnSaving(bool on);
    /// Whether start-up opens the preferences for the modifier keys held.
    [[nodiscard]] bool preferencesKeysHeld() const;
    void acceptFirstRun();
    void acceptRebuiltPreferences();
    /// Copies the legacy product's preferences and store, only where there
    /// is no store of ours; true when it did.
    bool takeOverLegacyProduct();
    void removeLegacyLeftovers();
    void startTimers();
    void stopTimers();
    void startPollTimer();
    void armPollTimer();
    void writeRunTimePreferences();
    /// Before the store is opened again: saves what changed while it ran
    /// (\a wasRunning), waits for the writer, and keeps the records the store
    /// on disk does not hold, to be put back once it is open.
    void keepClipboardsNotOnDisk(bool wasRunning);
    void createPasteEngine();
    void createStoreEncryption();
    /// The store the preferences name: their synced folder, else the local one.
    [[nodiscard]] QString storeRootInPreferences() const;
    void createTray();
    void createSearch(const std::function<FunctionMenu::Context()> &functionMenuContext);
    /// The application rules were edited: capture and pasting follow them now.
    void applicationRulesChanged();
    void createNotesAndEditing();
    /// The combination of the grid's hotkey as the user reads it; empty when it is off.
    [[nodiscard]] QString gridHotKeyText() const;
    [[nodiscard]] bool deleteConfirmedForClipboards(const QString &count);

    Platform m_platform;
    StartupDialogs &m_dialogs;
    Clock &m_clock;

    PreferenceValues m_values;
    std::unique_ptr<VXCrypt> m_crypt;
    std::unique_ptr<VXPrefs> m_prefs;
    StoreFiles m_files;
    std::unique_ptr<ClipboardSetManager> m_sets;
    std::unique_ptr<ContentRecognizer> m_recognizer;
    std::unique_ptr<IgnoredClipboardLog> m_ignoredLog;
    std::unique_ptr<ClipboardCapture> m_capture;
    std::unique_ptr<ClipboardKeeper> m_keeper;
    std::unique_ptr<PasteEngine> m_pasteEngine;
    std::unique_ptr<ClipboardDispatcher> m_dispatcher;
    UrlFunctions *m_urlFunctions = nullptr;
    DeleteConfirmationDialog *m_deleteConfirmation = nullptr;
    std::unique_ptr<DesktopUrlFunctions> m_desktopUrlFunctions;
    std::unique_ptr<HotKeyController> m_hotKeyController;
    std::unique_ptr<GridController> m_gridController;
    std::unique_ptr<TrayController> m_trayController;
    std::unique_ptr<SharedFolderController> m_sharedFolder;
    std::unique_ptr<PreferencesController> m_preferences;
    std::unique_ptr<SearchController> m_searchController;
    std::unique_ptr<TransferController> m_transferController;
    std::unique_ptr<SetsEditorController> m_setsEditor;
    std::unique_ptr<ApplicationRulesController> m_applicationRules;
    std::unique_ptr<DialogPresenter> m_dialogPresenter;
    std::unique_ptr<NotesController> m_notesController;
    std::unique_ptr<EditController> m_editController;
    std::function<bool()> m_trayAvailable;
    EncryptionDialogs *m_encryptionDialogs = nullptr;
    /// Last: its thread uses the cipher and the store, so it goes first.
    std::unique_ptr<StoreEncryptionController> m_encryption;
    std::unique_ptr<SupportController> m_support;
    LoginItem *m_loginItem = nullptr;

    QPointer<QTimer> m_checkClipboardsTimer;
    QPointer<QTimer> m_saveTimer;
    QString m_firstRunPrompt;
    QSet<QString> m_toldUrlOpenerMissing;
    /// A file opened before start-up finished, imported once it has.
    QString m_clipboardToImport;
    ApplicationInfo m_frontApplication;
    bool m_finishedLaunching = false;
    bool m_badPassword = false;
    bool m_startStopped = false; ///< stopAtStartUp() ran
    bool m_dropbox = false;
    bool m_pasteboardConnected = false;
    bool m_terminated = false;
    bool m_examinedClipboardAtStart = false;
    bool m_runningBeforeEncryption = false;
    /// The records of the set named that the store did not hold when it was
    /// to be opened again.
    QList<ClipboardEntry> m_clipboardsNotOnDisk;
    QString m_clipboardsNotOnDiskSet;
};

} // namespace quillbox
