#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "app/ApplicationRulesController.h"
#include "app/DialogPresenter.h"
#include "app/EditController.h"
#include "app/GridController.h"
#include "app/NotesController.h"
#include "app/PreferencesController.h"
#include "app/SearchController.h"
#include "app/SetsEditorController.h"
#include "app/SharedFolderController.h"
#include "app/StoreEncryptionController.h"
#include "app/SupportController.h"
#include "app/TransferController.h"
#include "app/TrayController.h"
#include "core/capture/ClipboardCapture.h"
#include "core/capture/ClipboardKeeper.h"
#include "core/capture/IgnoredClipboardLog.h"
#include "core/crypto/VXCrypt.h"
#include "core/files/PrivateFiles.h"
#include "core/functions/FunctionNames.h"
#include "core/hotkeys/HotKeyController.h"
#include "core/hotkeys/HotKeySummary.h"
#include "core/keys/KeyCombinationText.h"
#include "core/paste/ClipboardDispatcher.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceDefaults.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceReader.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/ContentRecognizer.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/SetMenus.h"
#include "core/store/SharedFolderStore.h"
#include "core/transfer/ClipboardImport.h"
#include "core/url/DesktopUrlFunctions.h"
#include "help/HelpAnchors.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEvents.h"
#include "platform/Pasteboard.h"
#include "platform/PasteboardProvider.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "ui/base/EventModifiers.h"
#include "ui/dialogs/DeleteConfirmationDialog.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/preferences/BasicPane.h"
#include "ui/preferences/PreferencesWindow.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QWidget>

#include <utility>

namespace quillbox {

namespace {

namespace Keys = PreferenceKeys;

const QString kProgram = QStringLiteral("Quillbox");
const QString kCannotStart = QStringLiteral("Quillbox cannot start");

// Copies a file as a private one (0600), reading only a regular file of at
// most \a maxSize bytes.
void copyPrivately(const QString &from, const QString &to, qint64 maxSize)
{
    const FileRead read = PrivateFiles::read(from, maxSize);
    if (!read.ok() || !PrivateFiles::write(to, read.data))
        qCWarning(lcApp) << "not taking over" << from << ":"
                         << (read.ok() ? QStringLiteral("cannot write") : read.problem);
}

} // namespace

AppDelegate::AppDelegate(const Platform &platform, StartupDialogs &dialogs, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_dialogs(dialogs)
    , m_clock(clock)
    , m_support(std::make_unique<SupportController>(*this, platform, dialogs))
{
    // From the start, so whatever asks before start-up has run (a command of
    // a script, a second start, the debugging report) finds a manager; it
    // reads and writes nothing until start-up opens the store.
    m_sets = std::make_unique<ClipboardSetManager>(platform.paths, m_files, m_values, platform.systemLog, clock);
    m_recognizer = std::make_unique<ContentRecognizer>();
    m_sets->setContentRecognizer(m_recognizer.get());
    m_ignoredLog = std::make_unique<IgnoredClipboardLog>(platform.paths.applicationSupport(), clock);
    connect(m_sets.get(), &ClipboardSetManager::storeBecameUnreadable, this, &AppDelegate::storeBecameUnreadable);
    // What could be read is shown; the user hears once where the rest is.
    connect(m_sets.get(), &ClipboardSetManager::clipboardsUnreadable, this,
        [this](const QString &setName, const QString &keptAs) {
            qCWarning(lcApp).noquote() << "some clipboards of the set" << setName << "could not be read; kept"
                                       << keptAs;
            m_dialogs.inform(QStringLiteral("Some clipboards could not be read"),
                QStringLiteral("Some clipboards of the set \"%1\" could not be read, and are not shown.  The file "
                               "that lists them is damaged; a copy of it was kept as \"%2\".  The clipboards that "
                               "could be read are shown as usual.")
                    .arg(setName, keptAs),
                [] {});
        });
    // A set full of locked clipboards drops the new one: the user must hear of it.
    connect(m_sets.get(), &ClipboardSetManager::clipboardsFullOfLocked, this, [this] {
        // A note is told of, and kept, by the note window.
        if (m_notesController && m_notesController->savingNote())
            return;
        qCInfo(lcApp) << "a new clipboard was not saved: every other clipboard of the set is locked";
        m_dialogs.inform(
            QStringLiteral("Clipboards full of locked clipboards."), QStringLiteral("Clipboard not saved."), [] {});
    });
    // Whatever ends the event loop (the session manager, a Quit in a menu,
    // QCoreApplication::quit() anywhere) ends it through the orderly quit.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationShouldTerminate);
}

AppDelegate::~AppDelegate()
{
    stopTimers();
    // The writer's last answers go to a whole program: taking in what a write
    // merged classifies the list with the recognizer, which goes first.
    if (m_sets) {
        m_sets->waitForSaves();
        m_sets->setContentRecognizer(nullptr);
    }
    // The dispatcher and the engine refer to the capture, which refers to the
    // set manager: they go in that order, after the tray and the grid that use them all.
    m_preferences.reset();
    m_searchController.reset();
    m_editController.reset();
    m_notesController.reset();
    m_dialogPresenter.reset();
    m_trayController.reset();
    m_transferController.reset();
    m_setsEditor.reset();
    m_applicationRules.reset();
    m_gridController.reset();
    m_hotKeyController.reset();
    m_dispatcher.reset();
    m_pasteEngine.reset();
    m_keeper.reset();
    m_capture.reset();
}

QString AppDelegate::firstRunMessage(bool legacyFound, const QStringList &hotKeys)
{
    QString message = QStringLiteral(
        "Quillbox runs without an icon in the taskbar.\n\nSince this is your first usage, the Preferences have been "
        "displayed to allow you to configure them.\n\nQuillbox allows saved clipboards to be accessed using a grid "
        "display brought forward by a hotkey, and optionally by a menu in the tray.");
    if (hotKeys.isEmpty()) {
        message += QStringLiteral("  No hotkey is on.");
    } else {
        message += QStringLiteral("  These hotkeys are on:\n");
        for (const QString &line : hotKeys)
            message += QStringLiteral("\n    ") + line;
    }
    message += QStringLiteral(
        "\n\nThe preferences below apply to both of these methods.  There are menus in the grid itself and in the "
        "tray that allow you to change some of these preferences (for convenience), but also allow you to make "
        "configuration choices specific to the grid or tray (such as grid size).\n\nOnce you close the "
        "Preferences window Quillbox will start running.\n\nThe bottom left of the Preferences Basic tab tells you "
        "how to bring the Preferences back again (based on your current Preference selections).");
    if (legacyFound) {
        message += QStringLiteral(
            "\n\nPreferences for the legacy application Ravelin were found, so they have been copied over into the "
            "Quillbox Preferences.  Your Ravelin local cliboards (not in Dropbox) have also be copied into "
            "Quillbox.\n\nIf you had any clipboards in your Dropbox, they will remain where they were in your "
            "Dropbox, where they can still be used by Quillbox.");
    }
    return message;
}

void AppDelegate::stopAtStartUp(const QString &message)
{
    // Nothing was started and nothing is saved on the way out: the store is
    // left exactly as it was found.
    m_startStopped = true;
    qCWarning(lcApp).noquote() << "start-up stopped:" << message;
    m_dialogs.inform(kCannotStart, message + QStringLiteral("\n\nQuillbox will quit now."), [this] { quit(); });
}

QString AppDelegate::badPasswordMessage()
{
    return QStringLiteral("Quillbox's clipboard store is encrypted, and its password is not in the keyring or "
                          "does not open it.  Nothing in the store has been changed.");
}

void AppDelegate::offerNewStore()
{
    const QString problem = QStringLiteral("Quillbox's clipboard store in \"%1\" is missing or cannot be read, so "
                                           "Quillbox cannot start.  Nothing in it has been changed.")
                                .arg(m_sets->storeRoot());
    if (m_sets->storeHoldsSealedFiles()) {
        stopAtStartUp(problem);
        return;
    }
    m_startStopped = true;
    qCWarning(lcApp).noquote() << "start-up stopped:" << problem;
    m_dialogs.choose(kCannotStart,
        problem +
            QStringLiteral("\n\nQuillbox can start a new, empty store there.  It overwrites nothing: a file it "
                           "cannot read is kept beside it as a copy, and the clipboards of \"Main\" stay.  "
                           "Or quit, and nothing is changed."),
        {QStringLiteral("Start a New Store"), QStringLiteral("Quit")}, [this](int choice) {
            if (choice != 0) {
                quit();
                return;
            }
            if (!m_sets->startStoreKeepingFiles()) {
                stopAtStartUp(QStringLiteral("A new store cannot be written in \"%1\".").arg(m_sets->storeRoot()));
                return;
            }
            qCInfo(lcApp) << "started a new store in" << m_sets->storeRoot();
            initBasedOnPreferences();
        });
}

void AppDelegate::offerLocalStore(const QString &sharedFolder)
{
    m_startStopped = true;
    const QString problem =
        QStringLiteral("The folder of your shared clipboards, \"%1\", cannot be found.").arg(sharedFolder);
    qCWarning(lcApp).noquote() << "start-up stopped:" << problem;
    m_dialogs.choose(kCannotStart,
        problem +
            QStringLiteral("  Make it available again (is the synced folder mounted?) and start Quillbox "
                           "again, or use the clipboards of this computer instead: nothing is deleted, and "
                           "the shared folder is remembered."),
        {QStringLiteral("Use the Clipboards of This Computer"), QStringLiteral("Quit"),
            QStringLiteral("Locate Dropbox Folder")},
        [this, sharedFolder](int choice) {
            if (choice == 2) {
                locateMissingSharedFolder(sharedFolder);
                return;
            }
            if (choice != 0) {
                quit();
                return;
            }
            useLocalStoreInstead(sharedFolder);
        });
}

void AppDelegate::useLocalStoreInstead(const QString &sharedFolder)
{
    m_prefs->setObject(sharedFolder, QString(Keys::dropboxClipboardsUnsynced));
    m_prefs->removeObjectForKey(QString(Keys::dropboxClipboards));
    m_prefs->setBool(false, QString(Keys::dropbox));
    m_prefs->synchronize();
    m_dropbox = false;
    m_sets->setSharedStore(false);
    m_sets->setStoreRoot(ClipboardSetManager::localStoreRoot(m_platform.paths));
    const bool localStore = QFileInfo::exists(m_sets->setsInfoPath()) ||
        QFileInfo::exists(m_sets->setsInfoPath() + StoreFiles::EncryptedSuffix);
    if (!localStore && !m_sets->startStoreKeepingFiles()) {
        stopAtStartUp(QStringLiteral("A new store cannot be written in \"%1\".").arg(m_sets->storeRoot()));
        return;
    }
    qCInfo(lcApp) << "using the store of this computer; the shared one stays in" << sharedFolder;
    initBasedOnPreferences();
}

QString AppDelegate::sealedStoreAsideName(const QString &root)
{
    QString aside = root + QStringLiteral(".sealed");
    for (int n = 2; QFileInfo::exists(aside) || PrivateFiles::isLink(aside); ++n)
        aside = root + QStringLiteral(".sealed-") + QString::number(n);
    return aside;
}

void AppDelegate::offerWayPastSealedStore()
{
    const QString title = QStringLiteral("Quillbox's clipboards are encrypted");
    const QString root = m_sets->storeRoot();
    const QString enterPassword = QStringLiteral("Enter the Password");
    if (m_dropbox) {
        m_dialogs.choose(title,
            QStringLiteral("Without its password Quillbox cannot open the encrypted clipboards in your synced "
                           "folder, \"%1\".\n\nQuillbox can use the clipboards of this computer instead.  Nothing "
                           "is deleted: the shared clipboards stay where they are for your other computers, and "
                           "once you have the password you use them again by turning \"Save in Dropbox folder\" "
                           "on in the preferences and choosing that folder.")
                .arg(root),
            {QStringLiteral("Use the Clipboards of This Computer"), QStringLiteral("Quit"), enterPassword},
            [this, root](int choice) {
                if (choice == 0)
                    useLocalStoreInstead(root);
                else if (choice == 2)
                    askForStorePassword(badPasswordMessage());
                else
                    quit();
            });
        return;
    }
    const QString aside = sealedStoreAsideName(root);
    m_dialogs.choose(title,
        QStringLiteral("Without its password Quillbox cannot open your encrypted clipboards.\n\nQuillbox can set "
                       "them aside as they are, in the folder \"%1\", and start with a new, empty store.  Nothing "
                       "is deleted.  To open them again once you have found the password: quit Quillbox, rename "
                       "the folder \"%2\" (the new store) to keep it, rename \"%1\" back to \"%2\", then start "
                       "Quillbox and enter the password.")
            .arg(aside, root),
        {QStringLiteral("Set Them Aside and Start a New Store"), QStringLiteral("Quit"), enterPassword},
        [this, root, aside](int choice) {
            if (choice == 2) {
                askForStorePassword(badPasswordMessage());
                return;
            }
            if (choice != 0) {
                quit();
                return;
            }
            // Whatever name was offered, the one taken is free now.
            const QString target = QFileInfo::exists(aside) ? sealedStoreAsideName(root) : aside;
            if (!QDir().rename(root, target)) {
                stopAtStartUp(
                    QStringLiteral("The encrypted store in \"%1\" cannot be set aside as \"%2\".").arg(root, target));
                return;
            }
            m_platform.systemLog.write(SystemLog::Level::Warning,
                QStringLiteral("the encrypted clipboard store whose password is missing was set aside as %1")
                    .arg(target));
            if (!m_sets->startStoreKeepingFiles()) {
                stopAtStartUp(QStringLiteral("A new store cannot be written in \"%1\".").arg(root));
                return;
            }
            initBasedOnPreferences();
        });
}

void AppDelegate::askForStorePassword(const QString &message)
{
    m_badPassword = true;
    m_startStopped = true;
    qCWarning(lcApp).noquote() << "stopped:" << message;
    m_dialogs.askPassword(QStringLiteral("Quillbox's clipboards are encrypted"),
        message +
            QStringLiteral("\n\nEnter the password of the store, or Cancel for the ways on without it (they "
                           "delete nothing)."),
        [this](const std::optional<QString> &password) {
            if (!password) {
                offerWayPastSealedStore();
                return;
            }
            if (!passwordOpensStore(*password, m_sets->setsInfoPath())) {
                qCInfo(lcApp) << "the password typed does not open the store";
                askForStorePassword(
                    QStringLiteral("That password does not open the store.  Nothing in it has been changed."));
                return;
            }
            keepStorePassword(*password);
            initBasedOnPreferences();
        });
}

void AppDelegate::storeBecameUnreadable()
{
    // As at a start that cannot open the store: nothing runs, and nothing is
    // saved on the way out, until the store opens again.
    stopTimers();
    if (m_hotKeyController)
        m_hotKeyController->unregisterHotKeys();
    if (m_gridController)
        QMetaObject::invokeMethod(&m_gridController->window(), &QWidget::hide, Qt::QueuedConnection);
    if (QFileInfo::exists(m_sets->setsInfoPath() + StoreFiles::EncryptedSuffix)) {
        askForStorePassword(QStringLiteral("Quillbox's clipboard store was encrypted on another computer, or its "
                                           "password was changed there.  Quillbox has stopped saving; nothing in "
                                           "the store has been changed."));
        return;
    }
    m_startStopped = true;
    const QString message = QStringLiteral("Quillbox's clipboard store in \"%1\" was changed by another computer "
                                           "and can no longer be read.  Quillbox has stopped saving; nothing in the "
                                           "store has been changed.")
                                .arg(m_sets->storeRoot());
    qCWarning(lcApp).noquote() << "stopped:" << message;
    m_dialogs.inform(QStringLiteral("Quillbox has stopped"), message + QStringLiteral("\n\nQuillbox will quit now."),
        [this] { quit(); });
}

bool AppDelegate::passwordOpensStore(const QString &password, const QString &setsInfoPath)
{
    if (!m_crypt->setKeyFrom(password, false))
        return false;
    StoreFiles probe;
    probe.setCipher(m_crypt.get());
    probe.setEncrypted(true);
    return probe.unarchive(setsInfoPath).has_value();
}

void AppDelegate::keepStorePassword(const QString &password)
{
    // Kept only once it opened the store: a mistyped password never
    // replaces a good one in the keychain.
    if (!m_crypt->savePasswordInKeychain(password)) {
        qCWarning(lcApp) << "the keyring did not keep the password; it holds for this session only";
        m_crypt->setKeyFrom(password, false);
        m_crypt->setKeyFrom(password, true);
    }
}

void AppDelegate::createSharedFolderController()
{
    SharedFolderController::Hooks hooks;
    hooks.flushStore = [this] {
        if (isRunning())
            m_sets->saveCurrentClipboardSet();
        m_sets->waitForSaves();
    };
    hooks.passwordOpens = [this](const QString &password, const QString &setsInfoPath) {
        if (!passwordOpensStore(password, setsInfoPath))
            return false;
        keepStorePassword(password);
        return true;
    };
    // With the preferences window open, closing it applies the change.
    hooks.recordChange = [this] {
        if (!preferencesDisplayed())
            initBasedOnPreferences();
    };
    m_sharedFolder = std::make_unique<SharedFolderController>(*m_prefs, m_dialogs, m_platform.paths.home,
        ClipboardSetManager::localStoreRoot(m_platform.paths), std::move(hooks));
    if (m_encryption)
        connect(m_sharedFolder.get(), &SharedFolderController::switchChanged, m_encryption.get(),
            &StoreEncryptionController::storeMoved);
}

void AppDelegate::locateMissingSharedFolder(const QString &sharedFolder)
{
    m_dialogs.chooseFolder(QStringLiteral("Your clipboards were in \"%1\".  Choose the synced folder (your "
                                          "Dropbox folder) that now holds its \"Apps/Quillbox\" folder.")
                               .arg(sharedFolder),
        QStringLiteral("This is my Dropbox Folder"), SharedFolderStore::defaultSyncedFolder(m_platform.paths.home),
        [this, sharedFolder](const std::optional<QString> &folder) {
            if (!folder) {
                offerLocalStore(sharedFolder);
                return;
            }
            m_sharedFolder->dropboxMissingUserLocated(*folder, [this](bool located) {
                if (located) {
                    initBasedOnPreferences();
                    return;
                }
                m_dialogs.inform(QStringLiteral("Dropbox Clipboards Missing"),
                    QStringLiteral("Your clipboards can still not be found.  Quillbox will quit now to allow you to "
                                   "find, move, or rename the \"Apps/Quillbox\" folder and come back here, or just "
                                   "come back here and reset your clipboards."),
                    [this] { quit(); });
            });
        });
}

void AppDelegate::hotKeyRegistrationRefused(PreferenceKeys::HotKey hotKey, int keyCode, quint32 modifiers)
{
    const QString keys =
        KeyCombinationText::combination(modifiers, keyCode, m_platform.keyEvents.nameForKeyCode(keyCode));
    qCWarning(lcApp) << "another program holds" << keys << "so the hotkey to" << HotKeySummary::action(hotKey)
                     << "is off";
    m_dialogs.inform(QStringLiteral("The key combination %1 can't be used!").arg(keys),
        QStringLiteral("The key combination \"%1\" can't be used because it's already used by another program, "
                       "so Quillbox cannot %2 with it.")
            .arg(keys, HotKeySummary::action(hotKey)),
        [] {});
}

QString AppDelegate::corruptPreferencesMessage()
{
    return PreferencesController::corruptPreferencesMessage();
}

// --- Start-up --------------------------------------------------------------------

void AppDelegate::applicationDidFinishLaunching()
{
    // Being run from a particular folder does not apply here: there is no bundle.
    initNotDependentOnPreferences();
    m_firstRunPrompt.clear();
    stopTimers();
    m_crypt = std::make_unique<VXCrypt>(kProgram, kProgram, m_platform.keychain);
    if (m_encryptionDialogs)
        createStoreEncryption();

    const QString prefsPath = m_platform.paths.preferencesFile(QString(applicationId));
    bool firstRun = !QFileInfo::exists(prefsPath);
    const bool legacyFound = firstRun &&
        QFileInfo::exists(m_platform.paths.preferencesFile(QString(legacyApplicationId))) && takeOverLegacyProduct();
    m_prefs = std::make_unique<VXPrefs>(m_platform.paths, VXPrefs::ImportSource {}, QString(applicationId));
    // A first run counts once it was completed: the preferences window writes
    // the file while it is open, and a quit then must not leave the next
    // start running on a half-made configuration.
    if (m_prefs->boolForKey(QString(Keys::firstRunUnfinished))) {
        qCInfo(lcApp) << "the first run was cut short: it starts again";
        firstRun = true;
    }
    createSharedFolderController();
    if (firstRun) {
        // Whatever writes the file before the first run is completed writes
        // the mark with it; a file already there (taken over) gets it now.
        m_prefs->setBool(true, QString(Keys::firstRunUnfinished));
        if (QFileInfo::exists(prefsPath))
            m_prefs->synchronize();
        const KeyEvents &keys = m_platform.keyEvents;
        const PreferenceValues hotKeys = HotKeySummary::hotKeysOf(
            *m_prefs, true, [&keys](const QString &key) { return PreferenceDefaults::keyCodeForKey(keys, key); });
        m_firstRunPrompt = firstRunMessage(
            legacyFound, HotKeySummary::lines(hotKeys, [&keys](int code) { return keys.nameForKeyCode(code); }));
    }

    if (!m_firstRunPrompt.isEmpty()) {
        // Nothing runs until the preferences window closes (preferencesClosed).
        if (m_dialogs.attended()) {
            displayPreferences();
            return;
        }
        m_dialogs.inform(QStringLiteral("Quillbox First Run"), m_firstRunPrompt, [this] { acceptFirstRun(); });
        return;
    }
    const bool keysHeld = preferencesKeysHeld();
    const bool started = initBasedOnPreferences();
    finishLaunching();
    if (keysHeld && started)
        displayPreferences();
}

bool AppDelegate::preferencesKeysHeld() const
{
    const quint64 held = m_platform.keyEvents.currentModifierFlags();
    const bool keysHeld = (held & (ModifierFlags::Command | ModifierFlags::Option)) != 0;
    if (keysHeld)
        qCInfo(lcApp) << "Ctrl or Alt held at start: showing the preferences";
    return keysHeld;
}

void AppDelegate::displayPreferences()
{
    if (!m_prefs)
        return;
    if (!m_preferences) {
        m_preferences = std::make_unique<PreferencesController>(
            *m_prefs, m_platform.keyEvents, m_platform.hotKeys, [this](bool on) { turnSaving(on); });
        connect(m_preferences.get(), &PreferencesController::closed, this, &AppDelegate::preferencesClosed);
        connect(m_preferences.get(), &PreferencesController::helpRequested, this, &AppDelegate::showHelp);
        m_preferences->setLoginItem(m_loginItem);
    }
    if (!m_preferences->isDisplayed()) {
        // The program stands still while the window is open: no poll, no
        // save timer, no hotkey, no tray icon; what ran is saved first.
        const bool wasRunning = isRunning();
        stopTimers();
        if (m_hotKeyController) {
            m_hotKeyController->unregisterHotKeys();
            m_hotKeyController->setPreferencesWindowOpen(true);
        }
        if (m_gridController)
            m_gridController->window().hide();
        if (wasRunning)
            save();
        if (m_trayController)
            m_trayController->removeIcon();
        // A rebuilt file lost the saving switch: a store on disk turns it on again.
        if (m_prefs->boolForKey(QString(Keys::reconstructedAfterCorruption))) {
            const bool localStore = QFileInfo::exists(ClipboardSetManager::localStoreRoot(m_platform.paths));
            if (localStore || m_prefs->contains(QString(Keys::dropboxClipboards)))
                m_prefs->setBool(true, QString(Keys::saveClipboards));
        }
    }
    m_preferences->display(m_firstRunPrompt);
    if (m_preferences->window())
        m_sharedFolder->addSwitchTo(m_preferences->window()->basicPane()->savingLayout());
    if (m_encryption)
        m_encryption->attachTo(*m_preferences);
    showApplicationRules();
}

void AppDelegate::showApplicationRules()
{
    PreferencesWindow *window = m_preferences->window();
    if (!window)
        return;
    if (!m_applicationRules) {
        // Capture and pasting follow the rules once the window closes and everything is read again.
        m_applicationRules = std::make_unique<ApplicationRulesController>(*m_sets, *m_prefs, m_platform.workspace,
            [this] { PreferenceReader(*m_prefs).readApplicationRules(m_values); });
        m_applicationRules->attachTo(*window);
    }
    m_applicationRules->refresh();
}

QString AppDelegate::notRunningReason() const
{
    if (m_terminated)
        return QStringLiteral("Quillbox is quitting.");
    // Started from the preferences window, which stays open through it.
    if (m_encryption && m_encryption->isRunning())
        return QStringLiteral("Quillbox is busy %1 the clipboards, and runs again once that has finished.")
            .arg(m_encryption->decryptEncryptMessage().toLower());
    if (preferencesDisplayed())
        return QStringLiteral("The preferences window is open; the command can run once it is closed.");
    if (m_badPassword)
        return QStringLiteral("Quillbox is waiting for the password of its clipboard store.");
    if (m_startStopped)
        return QStringLiteral("Quillbox is not running: its message on the screen says why and awaits an answer.");
    if (!m_firstRunPrompt.isEmpty() && !m_finishedLaunching)
        return QStringLiteral("Quillbox is waiting for its first-run message to be answered.");
    if (m_prefs && m_prefs->boolForKey(QString(Keys::reconstructedAfterCorruption)))
        return QStringLiteral("Quillbox is waiting for its message about the rebuilt preferences to be answered.");
    return QStringLiteral("Quillbox is still starting.");
}

bool AppDelegate::preferencesDisplayed() const
{
    return m_preferences && m_preferences->isDisplayed();
}

void AppDelegate::preferencesClosed()
{
    if (m_hotKeyController)
        m_hotKeyController->setPreferencesWindowOpen(false);
    if (!m_firstRunPrompt.isEmpty()) {
        acceptFirstRun();
        return;
    }
    initBasedOnPreferences();
    if (!m_finishedLaunching)
        finishLaunching();
}

void AppDelegate::turnSaving(bool on)
{
    if (!on) {
        m_values.saveClipboards = false;
        const QString shared = m_prefs->objectForKey(QString(Keys::dropboxClipboards)).toString();
        const QString local = ClipboardSetManager::localStoreRoot(m_platform.paths);
        if (!shared.isEmpty() || m_sets->sharedStore()) {
            // Other computers use the shared store: it stays, set aside as
            // when leaving the synced folder, and this computer's store goes.
            qCInfo(lcApp) << "saving turned off: the store of this computer in" << local
                          << "is deleted; the shared store stays in"
                          << (shared.isEmpty() ? m_sets->storeRoot() : shared);
            if (m_sets->setsInfo() != nullptr)
                m_sets->doSaveClipboardsOff(local);
            else
                SharedFolderStore::removeStore(local);
            m_prefs->setObject(
                shared.isEmpty() ? m_sets->storeRoot() : shared, QString(Keys::dropboxClipboardsUnsynced));
            m_prefs->removeObjectForKey(QString(Keys::dropboxClipboards));
            m_prefs->setBool(false, QString(Keys::dropbox));
            m_prefs->synchronize();
            m_sets->setSharedStore(false);
            m_sets->setStoreRoot(local);
            if (m_sharedFolder)
                m_sharedFolder->storeLeftSharedFolder();
            return;
        }
        // Only a store that was opened has sets to delete (not on a first run).
        if (m_sets->setsInfo() != nullptr) {
            qCInfo(lcApp) << "saving turned off: the sets of" << m_sets->storeRoot() << "are deleted";
            m_sets->doSaveClipboardsOff();
        }
        return;
    }
    // An existing store is opened as it is when the window closes; only a
    // missing one is started, so turning saving on never overwrites one.
    if (!m_prefs->contains(QString(Keys::dropboxClipboards)))
        m_sets->setStoreRoot(ClipboardSetManager::localStoreRoot(m_platform.paths));
    if (!QFileInfo::exists(m_sets->setsInfoPath()) &&
        !QFileInfo::exists(m_sets->setsInfoPath() + StoreFiles::EncryptedSuffix)) {
        qCInfo(lcApp) << "saving turned on: a new store in" << m_sets->storeRoot();
        m_sets->doSaveClipboardsOn();
    }
}

void AppDelegate::finishLaunching()
{
    m_finishedLaunching = true;
    if (!m_clipboardToImport.isEmpty())
        importClipboard(std::exchange(m_clipboardToImport, QString()));
    m_support->warnAuthorization();
    connect(&m_platform.workspace, &Workspace::didWake, this, &AppDelegate::systemDidWake, Qt::UniqueConnection);
}

void AppDelegate::openFile(const QString &path)
{
    if (m_finishedLaunching)
        importClipboard(path);
    else
        m_clipboardToImport = path;
}

bool AppDelegate::importClipboard(const QString &path)
{
    const auto cannotImport = [this, &path](const QString &problem) {
        qCWarning(lcApp).noquote() << "cannot import" << path << ":" << problem;
        m_dialogs.inform(QStringLiteral(" Cannot import clipboard"),
            QStringLiteral("%1: %2.").arg(QFileInfo(path).fileName(), problem), [] {});
        return false;
    };
    if (!isRunning() || !m_capture)
        return cannotImport(QStringLiteral("Quillbox is not running"));
    ClipboardImport::Read read = ClipboardImport::readFile(path, *m_capture);
    if (!read.record)
        return cannotImport(read.problem);
    if (!ClipboardImport::insert(std::move(read), *m_sets, m_values.saveClipboards))
        return cannotImport(QStringLiteral("every clipboard of the set \"%1\" is locked, so it has no place; unlock "
                                           "one and open the file again")
                                .arg(m_sets->clipboardSetsCurrentName()));
    qCInfo(lcApp) << "imported a clipboard into" << m_sets->clipboardSetsCurrentName();
    if (m_gridController)
        m_gridController->refreshIfShown();
    return true;
}

void AppDelegate::acceptFirstRun()
{
    // What closing the preferences window does on a first run: the window's
    // defaults are stored, and switching saving on creates the store.
    m_prefs->removeObjectForKey(QString(Keys::firstRunUnfinished));
    PreferenceDefaults::storeDefaultPreferences(*m_prefs, m_platform.keyEvents);
    m_prefs->synchronize();
    if (m_prefs->boolForKey(QString(Keys::saveClipboards))) {
        m_sets->setStoreRoot(ClipboardSetManager::localStoreRoot(m_platform.paths));
        if (!QFileInfo::exists(m_sets->setsInfoPath()) &&
            !QFileInfo::exists(m_sets->setsInfoPath() + StoreFiles::EncryptedSuffix))
            m_sets->doSaveClipboardsOn();
    }
    m_firstRunPrompt.clear();
    initBasedOnPreferences();
    finishLaunching();
}

bool AppDelegate::takeOverLegacyProduct()
{
    // A store of ours (its preferences file may have been deleted to reset
    // the preferences) is never replaced: then both products' files stay as
    // they are, and the first run starts on our store.
    const QString ourStore = ClipboardSetManager::localStoreRoot(m_platform.paths);
    if (QFileInfo::exists(ourStore) || PrivateFiles::isLink(ourStore)) {
        qCInfo(lcApp) << "not taking over the legacy product's files: Quillbox has a store of its own in" << ourStore;
        return false;
    }
    const QString legacyPrefs = m_platform.paths.preferencesFile(QString(legacyApplicationId));
    const QString prefsPath = m_platform.paths.preferencesFile(QString(applicationId));
    QDir().mkpath(QFileInfo(prefsPath).absolutePath());
    copyPrivately(legacyPrefs, prefsPath, VXPrefs::kMaxFileSize);
    const QString legacyStore = m_platform.paths.dataHome + QStringLiteral("/Ravelin");
    if (!QFileInfo(legacyStore).isDir())
        return true;
    const QString ours = m_platform.paths.applicationSupport();
    if (!PrivateFiles::makeFolder(ours)) {
        qCWarning(lcApp) << "not taking over the legacy store: cannot make" << ours;
        return true;
    }
    // Entry by entry, beside what is ours: nothing of ours is removed or
    // written over. Errors are logged and skipped, as for the rest of the take-over.
    const QDir from(legacyStore);
    for (const QFileInfo &entry :
        from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = ours + QLatin1Char('/') + entry.fileName();
        if (QFileInfo::exists(target) || PrivateFiles::isLink(target)) {
            qCInfo(lcApp) << "not taking over" << entry.filePath() << ": Quillbox has its own";
        } else if (entry.isSymLink()) {
            qCWarning(lcApp) << "not taking over" << entry.filePath() << ": a link";
        } else if (entry.isDir()) {
            SharedFolderStore::copyTree(entry.filePath(), target);
        } else if (entry.isFile()) {
            copyPrivately(entry.filePath(), target, StoreFiles::kMaxFileSize);
        }
    }
    return true;
}

void AppDelegate::removeLegacyLeftovers()
{
    const QString prefix = QString(legacyApplicationId) + QStringLiteral(".plist.");
    QDir config(m_platform.paths.configHome);
    for (const QString &name : config.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        config.remove(name);
    QDir legacyStore(m_platform.paths.dataHome + QStringLiteral("/Ravelin"));
    for (const QString &name : legacyStore.entryList({QStringLiteral(".dat*")}, QDir::Files | QDir::Hidden))
        legacyStore.remove(name);
}

void AppDelegate::initNotDependentOnPreferences()
{
    removeLegacyLeftovers();
    // Earlier versions made the folder of the store and the logs readable by all.
    const QString ours = m_platform.paths.applicationSupport();
    if (QFileInfo::exists(ours) && !PrivateFiles::makeFolder(ours))
        qCWarning(lcApp) << "cannot make" << ours << "private";
    if (m_capture) {
        m_capture->setPasteboardChangeCount(0);
        m_capture->setCurrentClipboardFromExclusionApplication(false);
    }
    connect(&m_platform.workspace, &Workspace::frontmostApplicationChanged, this, &AppDelegate::frontProcessChanged,
        Qt::UniqueConnection);
    connect(&m_platform.workspace, &Workspace::urlOpenerMissing, this, &AppDelegate::urlOpenerMissing,
        Qt::UniqueConnection);
}

void AppDelegate::urlOpenerMissing(const QString &missing)
{
    // Once a run for each thing missing: "Go To All URLs" would otherwise
    // say it once for every address of the set.
    if (m_toldUrlOpenerMissing.contains(missing))
        return;
    m_toldUrlOpenerMissing.insert(missing);
    m_dialogs.inform(QStringLiteral("Cannot Open Addresses"),
        QStringLiteral("Quillbox could not open the address: %1").arg(missing), [] {});
}

bool AppDelegate::initBasedOnPreferences()
{
    // The store is changing form; the end of that opens it again.
    if (m_encryption && m_encryption->isRunning())
        return false;
    m_sets->holdWrites(false);
    const bool wasRunning = isRunning();
    stopTimers();
    if (m_hotKeyController)
        m_hotKeyController->unregisterHotKeys();
    keepClipboardsNotOnDisk(wasRunning);
    // That save found the store sealed or damaged elsewhere: the user is
    // already being asked or told, and answering opens the store again.
    if (wasRunning && m_sets->changedStoreUnreadable())
        return false;
    if (m_prefs->boolForKey(QString(Keys::reconstructedAfterCorruption))) {
        // The preferences window tells the user, and its close starts everything.
        if (m_dialogs.attended()) {
            displayPreferences();
            return false;
        }
        m_dialogs.inform(
            QStringLiteral("Quillbox"), corruptPreferencesMessage(), [this] { acceptRebuiltPreferences(); });
        return false;
    }
    PreferenceReader(*m_prefs).readPreferences(m_values);
    if (!m_capture) {
        m_capture = std::make_unique<ClipboardCapture>(m_platform.pasteboards.general(), m_platform.workspace, *m_sets,
            m_values, *m_prefs, *m_recognizer, *m_ignoredLog);
        // A tick's read is answered after the tick returned: the poll is
        // armed again from what the answer left.
        connect(m_capture.get(), &ClipboardCapture::clipboardChecked, this, &AppDelegate::armPollTimer);
        // A note for another set, and a set just switched to, take the clipboard at once.
        m_sets->setCaptureHook([this] { m_capture->actuallyCheckClipboard(); });
        m_keeper = std::make_unique<ClipboardKeeper>(
            m_platform.pasteboards.general(), *m_capture, *m_sets, m_files, [this] { return isRunning(); });
        createPasteEngine();
    }

    m_dropbox = false;
    m_badPassword = false;
    m_startStopped = false;
    if (m_values.saveClipboards) {
        const QString dropboxFolder = m_prefs->objectForKey(QString(Keys::dropboxClipboards)).toString();
        // A store killed while changing form is whole again before anything
        // looks for it: between two renames its folder is briefly missing.
        StoreEncryptionController::recoverInterruptedOperation(storeRootInPreferences(), m_platform.systemLog);
        if (!dropboxFolder.isEmpty()) {
            if (!QFileInfo(dropboxFolder).isDir()) {
                m_platform.systemLog.write(SystemLog::Level::Error, QStringLiteral("missing clipboards"));
                offerLocalStore(dropboxFolder);
                return false;
            }
            m_sets->setStoreRoot(dropboxFolder);
            m_dropbox = true;
        } else {
            m_sets->setStoreRoot(ClipboardSetManager::localStoreRoot(m_platform.paths));
        }
        m_sets->setSharedStore(m_dropbox);
        m_files.setCipher(nullptr);
        if (!QFileInfo::exists(m_sets->setsInfoPath()) &&
            QFileInfo::exists(m_sets->setsInfoPath() + StoreFiles::EncryptedSuffix)) {
            // A password the user typed this session holds even where the
            // keychain could not keep it.
            if (m_crypt->hasDecryptKey() || m_crypt->getPasswordFromKeychain() == 0) {
                m_files.setCipher(m_crypt.get());
            } else {
                askForStorePassword(badPasswordMessage());
                return false;
            }
        }
    }
    switch (m_sets->openStore()) {
    case ClipboardSetManager::OpenResult::Opened:
        m_capture->restoreClipboards(m_clipboardsNotOnDiskSet, std::exchange(m_clipboardsNotOnDisk, {}));
        break;
    case ClipboardSetManager::OpenResult::SavingOff:
        // The list in memory stays as it is.
        m_clipboardsNotOnDisk.clear();
        break;
    case ClipboardSetManager::OpenResult::BadPassword:
        askForStorePassword(badPasswordMessage());
        return false;
    case ClipboardSetManager::OpenResult::StoreMissing:
    case ClipboardSetManager::OpenResult::SetsInfoCorrupt:
        // The set manager wrote the system-log line.
        offerNewStore();
        return false;
    }

    m_sets->groupLockedClipboards();
    m_sets->recountLockedClipboards();
    if (m_desktopUrlFunctions)
        m_desktopUrlFunctions->setSettings(DesktopUrlFunctions::Settings::fromPreferences(*m_prefs));
    if (m_gridController)
        m_gridController->applyPreferences();
    m_hotKeyController->registerHotKeys();
    if (m_trayController)
        m_trayController->applyPreferences(gridHotKeyText());
    // What is on the clipboard at start is new to this program, but the X11
    // pasteboard counts changes from our own start: without this, a copy
    // made while Quillbox was not running waits for the next copy and is
    // never taken. A clipboard already saved is found a duplicate.
    if (!std::exchange(m_examinedClipboardAtStart, true))
        m_capture->setPasteboardChangeCount(m_platform.pasteboards.general().changeCount() - 1);
    m_keeper->setKeeping(m_values.keepClipboardWhenApplicationQuits);
    startTimers();
    qCInfo(lcApp) << "running; saving" << (m_values.saveClipboards ? "on" : "off");
    return true;
}

QString AppDelegate::storeRootInPreferences() const
{
    const QString shared = m_prefs->objectForKey(QString(Keys::dropboxClipboards)).toString();
    return shared.isEmpty() ? ClipboardSetManager::localStoreRoot(m_platform.paths) : shared;
}

void AppDelegate::createStoreEncryption()
{
    StoreEncryptionController::StoreAccess access {
        // The store the preferences name: with their window open, a move into
        // or out of a synced folder has chosen the store the program opens
        // when it closes, and that is the one the switch speaks of.
        [this] { return storeRootInPreferences(); },
        [this] {
            m_runningBeforeEncryption = isRunning();
            m_sets->saveCurrentClipboardSet();
            m_sets->waitForSaves();
            stopTimers();
            if (m_hotKeyController)
                m_hotKeyController->unregisterHotKeys();
            if (m_gridController)
                m_gridController->window().hide();
            m_sets->holdWrites(true);
        },
        [this] {
            // Stopped by the preferences window, whose closing opens the
            // store again.
            if (m_runningBeforeEncryption || !preferencesDisplayed())
                initBasedOnPreferences();
        },
    };
    m_encryption = std::make_unique<StoreEncryptionController>(
        *m_crypt, m_platform.keychain, *m_encryptionDialogs, std::move(access));
}

void AppDelegate::keepClipboardsNotOnDisk(bool wasRunning)
{
    // Opening the store replaces the list with what is on disk, and the
    // store's root and cipher may change on the way: no write may still be
    // running then, and what changed since the last save is written first.
    if (wasRunning)
        m_sets->saveCurrentClipboardSet();
    m_sets->waitForSaves();
    // What that save could not write (the store was sealed or damaged
    // elsewhere, or the write failed) or never writes ("Do Not Save") is
    // put back once the store is open. Taken again on each attempt: a
    // failed one leaves the list in memory as it was.
    if (m_sets->setsInfo() == nullptr)
        return;
    m_clipboardsNotOnDisk = m_sets->clipboardsNotOnDisk();
    m_clipboardsNotOnDiskSet = m_sets->clipboardSetsCurrentName();
}

void AppDelegate::createPasteEngine()
{
    m_pasteEngine = std::make_unique<PasteEngine>(
        m_platform.pasteboards, m_platform.keyEvents, m_platform.workspace, *m_capture, m_files, m_values);
    m_pasteEngine->findPasteAndCopyCodes();
    m_pasteEngine->setFrontApplication(m_frontApplication);
    m_dispatcher = std::make_unique<ClipboardDispatcher>(*m_sets, *m_capture, *m_pasteEngine, m_values);
    if (!m_urlFunctions) {
        m_desktopUrlFunctions = std::make_unique<DesktopUrlFunctions>(
            m_platform.workspace, DesktopUrlFunctions::Settings::fromPreferences(*m_prefs));
        m_urlFunctions = m_desktopUrlFunctions.get();
    }
    m_dispatcher->setUrlFunctions(m_urlFunctions);
    if (m_searchController)
        m_searchController->setUrlFunctions(m_urlFunctions);
    m_dispatcher->setDeleteConfirmation([this](const QString &count) { return deleteConfirmedForClipboards(count); });

    m_hotKeyController =
        std::make_unique<HotKeyController>(m_platform.hotKeys, m_values, *m_sets, *m_capture, *m_pasteEngine,
            *m_dispatcher, m_platform.pasteboards, m_platform.workspace, QCoreApplication::applicationName());
    connect(m_hotKeyController.get(), &HotKeyController::registrationRefused, this,
        &AppDelegate::hotKeyRegistrationRefused);
    // Resuming capture passes over what was copied while it was suspended,
    // and only that: skipping "the next new clipboard" instead would drop
    // the first copy after a suspension in which nothing was copied.
    connect(m_sets.get(), &ClipboardSetManager::suspendSavingChanged, this, [this](bool suspended) {
        if (!suspended)
            m_capture->setPasteboardChangeCount(m_platform.pasteboards.general().changeCount());
        armPollTimer();
    });
    // An emptied set takes the clipboard again at the next tick.
    connect(m_sets.get(), &ClipboardSetManager::clipboardListChanged, this, &AppDelegate::armPollTimer,
        Qt::UniqueConnection);
    connect(m_dispatcher.get(), &ClipboardDispatcher::alertRequested, this,
        [this](const QString &title, const QString &text) { m_dialogs.inform(title, text, [] {}); });

    // The panel is a widget: runs without widgets (the core tests) have none.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr) {
        m_gridController = std::make_unique<GridController>(*m_sets, m_files, m_values, *m_prefs, *m_pasteEngine,
            *m_dispatcher, *m_hotKeyController, [this] { save(); });
        // A grid that stays on screen (paste-multiple and drag modes) shows each new capture.
        connect(m_capture.get(), &ClipboardCapture::clipboardCaptured, m_gridController.get(),
            &GridController::refreshIfShown);
        connect(&m_gridController->window(), &PasteboardGridWindow::helpRequested, this, &AppDelegate::showHelp);
        connect(m_gridController.get(), &GridController::preferencesRequested, this, &AppDelegate::displayPreferences);
        connect(&m_gridController->window(), &PasteboardGridWindow::quitRequested, this, &AppDelegate::quit);
        m_dialogPresenter = std::make_unique<DialogPresenter>(*m_pasteEngine, m_gridController.get());
        m_transferController =
            std::make_unique<TransferController>(*m_sets, m_files, *m_dispatcher, m_dialogs, *m_dialogPresenter);
        m_setsEditor = std::make_unique<SetsEditorController>(
            *m_sets, m_values, *m_prefs, m_dialogs, [this] { applicationRulesChanged(); });
        m_setsEditor->setPresenter(m_dialogPresenter.get());
        connect(&m_gridController->window(), &PasteboardGridWindow::editSetsRequested, m_setsEditor.get(),
            &SetsEditorController::ClipboardSetsEdit);
        createNotesAndEditing();
        createTray();
    }
}

void AppDelegate::createNotesAndEditing()
{
    m_notesController = std::make_unique<NotesController>(*m_sets, *m_capture, *m_pasteEngine, *m_dispatcher, m_values,
        *m_prefs, m_dialogs, m_gridController.get(), *m_dialogPresenter);
    connect(m_hotKeyController.get(), &HotKeyController::noteDialogRequested, m_notesController.get(),
        &NotesController::displayEnterNoteDialog);
    connect(m_gridController.get(), &GridController::newNoteRequested, m_notesController.get(),
        &NotesController::displayEnterNoteDialog);
    m_editController = std::make_unique<EditController>(
        *m_sets, m_files, *m_dispatcher, *m_recognizer, m_gridController.get(), *m_dialogPresenter);
    connect(m_dispatcher.get(), &ClipboardDispatcher::editRequested, m_editController.get(),
        &EditController::editClipboard);
}

void AppDelegate::createTray()
{
    // What every clipboard's function menu shares, in the grid and the tray.
    const auto functionMenuContext = [this] {
        FunctionMenu::Context context;
        context.lockedCount = m_sets->lockedCount();
        context.capacity = m_values.saveCount;
        context.webAvailable =
            m_desktopUrlFunctions ? m_desktopUrlFunctions->webAvailable() : m_urlFunctions != nullptr;
        context.shortenerAvailable =
            m_desktopUrlFunctions ? m_desktopUrlFunctions->shortenerAvailable() : m_urlFunctions != nullptr;
        for (const SetMenuEntry &set : m_sets->setMenus().gMoveToSetMenu)
            context.otherSets.append(set.setName);
        return context;
    };
    m_gridController->setFunctionMenuContext(functionMenuContext);

    TrayController::Hooks hooks;
    hooks.trayAvailable = [this] {
        return m_trayAvailable ? m_trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    };
    hooks.modifierFlags = [] { return modifierFlagsFromQt(QGuiApplication::queryKeyboardModifiers()); };
    hooks.functionMenuContext = functionMenuContext;
    hooks.quit = [this] { quit(); };
    hooks.save = [this] { save(); };
    hooks.showHelp = [this] { showHelp(QString(HelpAnchors::TrayMenu)); };
    hooks.emailTheAuthor = [this] { m_support->emailTheAuthor(); };
    hooks.openPreferences = [this] { displayPreferences(); };
    hooks.editSets = [this] { m_setsEditor->ClipboardSetsEdit(); };
    hooks.newNote = [this] { m_notesController->displayEnterNoteDialog(); };
    m_trayController = std::make_unique<TrayController>(*m_sets, m_values, *m_pasteEngine, *m_dispatcher,
        m_platform.workspace, *m_gridController, m_dialogs, std::move(hooks));
    createSearch(functionMenuContext);
}

void AppDelegate::createSearch(const std::function<FunctionMenu::Context()> &functionMenuContext)
{
    m_searchController = std::make_unique<SearchController>(
        *m_sets, m_files, *m_pasteEngine, *m_gridController, *m_prefs, functionMenuContext);
    m_searchController->setUrlFunctions(m_urlFunctions);
    SearchController *search = m_searchController.get();
    const auto open = &SearchController::displayHotkeySearchDialog;
    const auto again = &SearchController::searchNextClipboardSet;
    connect(m_hotKeyController.get(), &HotKeyController::searchDialogRequested, search, open);
    connect(m_trayController.get(), &TrayController::searchDialogRequested, search, open);
    connect(m_trayController.get(), &TrayController::searchAgainRequested, search, again);
    connect(&m_gridController->window(), &PasteboardGridWindow::searchDialogRequested, search, open);
    connect(&m_gridController->window(), &PasteboardGridWindow::searchAgainRequested, search, again);
    TransferController *transfer = m_transferController.get();
    connect(search, &SearchController::exportRequested, transfer,
        [transfer](const SearchMatch &found) { transfer->exportRecord(found.clipboard, found.setFolder); });
    connect(search, &SearchController::printRequested, transfer,
        [transfer](const SearchMatch &found) { transfer->printRecord(found.clipboard, found.setFolder); });
}

void AppDelegate::applicationRulesChanged()
{
    PreferenceReader(*m_prefs).readApplicationRules(m_values);
    save();
}

QString AppDelegate::gridHotKeyText() const
{
    const QString suffix = QStringLiteral(": ") + HotKeySummary::action(Keys::HotKey::Main);
    const KeyEvents &keys = m_platform.keyEvents;
    for (const QString &line :
        HotKeySummary::lines(m_values, [&keys](int code) { return keys.nameForKeyCode(code); })) {
        if (line.endsWith(suffix))
            return line.chopped(suffix.size());
    }
    return {};
}

void AppDelegate::showHelp(const QString &anchor)
{
    m_support->showHelp(anchor);
}

void AppDelegate::setUrlFunctions(UrlFunctions *urls)
{
    m_urlFunctions = urls;
    if (m_dispatcher)
        m_dispatcher->setUrlFunctions(urls);
    if (m_searchController)
        m_searchController->setUrlFunctions(urls);
}

AppDelegate::HandOver AppDelegate::anotherStartHandedOver()
{
    if (preferencesDisplayed()) {
        displayPreferences();
        return HandOver::Preferences;
    }
    if (!isRunning() || !m_pasteEngine) {
        qCInfo(lcApp) << "another start handed over while this one is not running";
        return HandOver::NotRunning;
    }
    if (m_trayController && m_trayController->openMenu())
        return HandOver::TrayMenu;
    // Without a tray the window of the settings is what a start opens.
    displayPreferences();
    return HandOver::Preferences;
}

void AppDelegate::clipboardChosenAtIndex(int index, const QString &function)
{
    if (!isRunning() || !m_dispatcher) {
        qCInfo(lcApp) << "ignoring" << function << ": the program is not running";
        return;
    }
    m_dispatcher->clipboardChosenAtIndex(index, function);
}

bool AppDelegate::deleteConfirmedForClipboards(const QString &count)
{
    if (m_deleteConfirmation == nullptr) {
        qCInfo(lcApp) << "not deleting" << count << "clipboards: nothing can ask the user";
        return false;
    }
    // Asked from a hotkey, the question takes the focus from the application
    // in front; it gets it back once answered.
    const bool gridShown = m_pasteEngine && m_pasteEngine->gridDisplayed();
    bool confirmed = false;
    // Asked from the grid's menu, it opens over the grid, which stays up and
    // gets the keyboard back.
    if (gridShown && m_dialogPresenter) {
        m_dialogPresenter->runModal(
            [&](QWidget *parent) { confirmed = m_deleteConfirmation->deleteConfirmedForClipboards(count, parent); });
    } else {
        confirmed = m_deleteConfirmation->deleteConfirmedForClipboards(count, nullptr);
    }
    if (!gridShown && m_pasteEngine)
        m_pasteEngine->activateFrontApplication();
    qCInfo(lcApp) << "deleting" << count << "clipboards" << (confirmed ? "confirmed" : "declined");
    return confirmed;
}

void AppDelegate::acceptRebuiltPreferences()
{
    m_prefs->removeObjectForKey(QString(Keys::reconstructedAfterCorruption));
    // The rebuilt file starts empty: what closing the preferences window
    // stores on a first run (hotkeys, the shortcuts table, "ignoreFormatting")
    // is stored again, or the program runs without them.
    PreferenceDefaults::storeDefaultPreferences(*m_prefs, m_platform.keyEvents);
    const bool localStore = QFileInfo::exists(ClipboardSetManager::localStoreRoot(m_platform.paths));
    if (localStore || m_prefs->contains(QString(Keys::dropboxClipboards)))
        m_prefs->setBool(true, QString(Keys::saveClipboards));
    m_prefs->synchronize();
    initBasedOnPreferences();
}

// --- Running -----------------------------------------------------------------------

void AppDelegate::startPollTimer()
{
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("checkClipboardsTimer"));
    timer->setInterval(pollInterval);
    connect(timer, &QTimer::timeout, this, &AppDelegate::checkClipboard);
    m_checkClipboardsTimer = timer;
    armPollTimer();
}

// The pasteboard announces every change it counts, so a tick with nothing
// left from the last one and no announced change would find nothing: the
// timer runs only while a tick has something to look at, and an idle
// program does not wake up four times a second.
void AppDelegate::armPollTimer()
{
    QTimer *timer = m_checkClipboardsTimer;
    if (timer == nullptr)
        return;
    if (m_capture && m_capture->hasClipboardToCheck()) {
        if (!timer->isActive())
            timer->start();
    } else {
        timer->stop();
    }
}

void AppDelegate::startTimers()
{
    startPollTimer();
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("saveTimer"));
    timer->setInterval(saveInterval);
    connect(timer, &QTimer::timeout, this, &AppDelegate::save);
    timer->start();
    m_saveTimer = timer;
    if (!m_pasteboardConnected) {
        // The poll stays as the safety net; a change announced by the
        // platform is taken at once.
        connect(&m_platform.pasteboards.general(), &Pasteboard::changed, this, [this] {
            if (isRunning())
                checkClipboard();
        });
        m_pasteboardConnected = true;
    }
}

void AppDelegate::stopTimers()
{
    delete m_checkClipboardsTimer.data();
    delete m_saveTimer.data();
}

void AppDelegate::checkClipboard()
{
    // Never waits for the clipboard's owner: the capture is done when the
    // pasteboard answers, and an owner that never does holds up nothing.
    if (m_capture)
        m_capture->checkClipboard();
    armPollTimer();
}

void AppDelegate::systemDidWake()
{
    if (!isRunning())
        return;
    checkClipboard();
    delete m_checkClipboardsTimer.data();
    startPollTimer();
}

void AppDelegate::frontProcessChanged()
{
    const ApplicationInfo front = m_platform.workspace.frontmostApplication();
    if (front.isValid() && front.bundleIdentifier != QCoreApplication::applicationName()) {
        m_frontApplication = front;
        if (m_pasteEngine)
            m_pasteEngine->setFrontApplication(front);
    }
}

void AppDelegate::writeRunTimePreferences()
{
    VXPrefs &p = *m_prefs;
    const PreferenceValues &v = m_values;
    const std::pair<QLatin1StringView, bool> booleans[] = {
        {Keys::allowMeToPositionGrid, v.allowMeToPositionGrid},
        {Keys::displayGridNearCursor, v.displayGridNearCursor},
        {Keys::displayLargeHoverImages, v.gDisplayLargeHoverImages},
        {Keys::doNotEliminateDuplicatesOnCreateMultiple, v.doNotEliminateDuplicatesOnCreateMultiple},
        {Keys::moveSelected, v.moveSelected},
        {Keys::groupLocked, v.groupLockedEnd},
        {Keys::groupLockedStart, v.groupLockedStart},
        {Keys::pasteTextClipboardsAsUnformattedByDefault, v.pasteTextClipboardsAsUnformattedByDefault},
        {Keys::goToURLClipboaardsByDefault, v.goToURLClipboardsByDefault},
        {Keys::typeTextClipboardsByDefault, v.typeTextClipboardsByDefault},
        {Keys::displayTextClipboardsAsUnformatted, v.displayTextClipboardsAsUnformatted},
        {Keys::useClassicGridDisplay, v.useClassicGridDisplay},
        {Keys::gridShowHelp, v.gridShowHelp},
        {Keys::pasteMultiple, v.pasteMultiple},
        {Keys::gDragMode, v.gDragMode},
        {Keys::deleteMode, v.deleteMode},
        {Keys::useFewestRows, v.useFewestRows},
        {Keys::useFewestColumns, v.useFewestColumns},
        {Keys::pasteMultipleTab, v.pasteMultipleTab},
    };
    for (const auto &[key, value] : booleans)
        p.setBool(value, QString(key));
    p.setInteger(v.menuSize, QString(Keys::menuSize));
    p.setInteger(m_hotKeyController ? m_hotKeyController->gridSizeToSave() : v.gridSize, QString(Keys::gridSize));
    p.setInteger(v.pasteMultipleShowTag, QString(Keys::pasteMultipleShow));
}

void AppDelegate::save()
{
    if (!m_prefs || !m_firstRunPrompt.isEmpty())
        return;
    writeRunTimePreferences();
    if (m_gridController)
        m_gridController->window().storeGridFrame();
    m_sets->saveCurrentClipboardSet();
    m_prefs->synchronize();
}

void AppDelegate::quit()
{
    applicationShouldTerminate();
    QCoreApplication::quit();
}

void AppDelegate::applicationShouldTerminate()
{
    // Several ways out may come together (a signal's quit, then the end of
    // the event loop); the final work runs once.
    if (m_terminated)
        return;
    m_terminated = true;
    stopTimers();
    m_support->terminateHelp();
    if (m_hotKeyController)
        m_hotKeyController->unregisterHotKeys();
    if (m_encryption && m_encryption->isRunning()) {
        // Whatever changed was saved before it started, and nothing may be
        // written into a store between two forms.
        m_encryption->waitForOperation();
        qCInfo(lcApp) << "quitting without saving: the store has just changed form";
        return;
    }
    // Without preferences start-up never ran, and the store was never opened.
    if (m_badPassword || m_startStopped || !m_prefs) {
        qCInfo(lcApp) << "quitting without saving: the store could not be opened";
        return;
    }
    m_sets->fireAutoDeleteTimersForTermination();
    save();
    m_sets->waitForSaves();
}

} // namespace quillbox
