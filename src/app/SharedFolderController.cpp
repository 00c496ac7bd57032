/*
 * Moves the clipboard store into a synced folder and out again, and keeps the preferences and the
 * switch in step with where it is. One preference holds the root of the shared store in use,
 * another the root of one that was left behind and can still be deleted. Each move is a chain of
 * dialogs whose callbacks carry on the work, with the folder under consideration kept in
 * m_dropboxClipboards between them. Files are copied before the preferences are changed, so a
 * failed copy leaves the old store in use.
 */
#include "app/SharedFolderController.h"

#include "app/AppLog.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/SharedFolderStore.h"
#include "core/store/StoreFiles.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/preferences/SharedFolderSwitch.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

namespace quillbox {

namespace {

namespace Keys = PreferenceKeys;

const QString kStopTitle = QStringLiteral("Stop saving in Dropbox");

} // namespace

const QString SharedFolderController::kTitle = QStringLiteral("Save in Dropbox folder");

SharedFolderController::SharedFolderController(
    VXPrefs &prefs, StartupDialogs &dialogs, QString home, QString localRoot, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_dialogs(dialogs)
    , m_home(std::move(home))
    , m_localRoot(std::move(localRoot))
    , m_hooks(std::move(hooks))
{ }

// The stored path decides, not the separate on/off value; a missing entry reads as an empty string
// and means off.
bool SharedFolderController::sharedFolderOn() const
{
    return !m_prefs.objectForKey(QString(Keys::dropboxClipboards)).toString().isEmpty();
}

// True while the root of an abandoned shared store is remembered, which is the one dropboxDelete()
// removes.
bool SharedFolderController::canDeleteUnsynced() const
{
    return !m_prefs.objectForKey(QString(Keys::dropboxClipboardsUnsynced)).toString().isEmpty();
}

// The switch is created on the first call that brings a layout. Later calls, also those with a
// null layout, only refresh its state and leave it where it is.
void SharedFolderController::addSwitchTo(QVBoxLayout *layout)
{
    if (!m_switch && layout != nullptr) {
        m_switch = new SharedFolderSwitch;
        layout->addWidget(m_switch);
        connectSwitch();
    }
    if (m_switch) {
        m_switch->setOn(sharedFolderOn());
        m_switch->setDeleteOffered(canDeleteUnsynced());
    }
}

// Signals run both ways: the switch reports clicks, and the controller sets what it shows. Code
// here that changes the state emits a signal and need not know whether a switch exists.
void SharedFolderController::connectSwitch()
{
    connect(m_switch, &SharedFolderSwitch::switched, this, &SharedFolderController::dropboxChanged);
    connect(m_switch, &SharedFolderSwitch::deleteRequested, this, &SharedFolderController::dropboxDelete);
    connect(this, &SharedFolderController::switchChanged, m_switch, &SharedFolderSwitch::setOn);
    connect(this, &SharedFolderController::deleteOfferChanged, m_switch, &SharedFolderSwitch::setDeleteOffered);
}

void SharedFolderController::tell(const QString &title, const QString &text)
{
    m_dialogs.inform(title, text, [] {});
}

// The action takes no arguments, so the folder it works on must already be in m_dropboxClipboards.
// Answer 0 is the proceed button; any other answer, such as Cancel, forgets the folder.
void SharedFolderController::ask(const QString &text, const QString &proceed, void (SharedFolderController::*action)())
{
    m_dialogs.choose(kTitle, text, {proceed, QStringLiteral("Cancel")}, [this, action](int choice) {
        if (choice == 0)
            (this->*action)();
        else
            m_dropboxClipboards.clear();
    });
}

// A click on an off switch puts it back to off first; it turns on when finishMove() reports
// success. A request for the state already in force starts nothing.
void SharedFolderController::dropboxChanged(bool on)
{
    // The switch follows the store: it changes only once a move succeeded.
    Q_EMIT switchChanged(sharedFolderOn());
    if (on && !sharedFolderOn())
        enableDropboxStart();
    else if (!on && sharedFolderOn())
        disableDropbox();
}

// A cancelled or empty choice ends here with nothing changed.
void SharedFolderController::enableDropboxStart()
{
    m_dialogs.chooseFolder(QStringLiteral("Choose the folder your sync service keeps in step on all your computers "
                                          "(your Dropbox, Nextcloud or Syncthing folder)."),
        QStringLiteral("This is my Dropbox Folder"), SharedFolderStore::defaultSyncedFolder(m_home),
        [this](const std::optional<QString> &folder) {
            if (folder && !folder->isEmpty())
                enableDropboxUserLocated(*folder);
        });
}

// Decides by what the chosen folder already holds: an existing store is offered for use, a problem
// with "Apps" is reported, and an empty place receives a copy of the local store.
void SharedFolderController::enableDropboxUserLocated(const QString &folder)
{
    const SharedFolderStore::Location location = SharedFolderStore::locate(folder);
    // Set before the cases are told apart, because the actions started from them read it. The two
    // failing cases clear it again.
    m_dropboxClipboards = location.root;
    switch (location.found) {
    case SharedFolderStore::Found::PlainStore:
        ask(QStringLiteral("Your Dropbox already contains unencrypted clipboards.  Do you want to use them now "
                           "instead of the clipboards you are currently using?\n\nIf you want your current "
                           "clipboards to be in your Dropbox, then click \"Cancel\", use the \"Delete Clipboards\" "
                           "button to delete the clipboards stored in Dropbox, then re-check \"Save in Dropbox "
                           "folder\""),
            QStringLiteral("Use Dropbox Clipboards"),
            &SharedFolderController::enableDropboxUseDropboxClipboardsUnencrypted);
        return;
    case SharedFolderStore::Found::SealedStore:
        ask(QStringLiteral("Your Dropbox already contains encrypted clipboards.  Do you want to use them now "
                           "instead of the clipboards you are currently using?\n\nIf you want your current "
                           "clipboards to be in your Dropbox, then click \"Cancel\", use the \"Delete Clipboards\" "
                           "button to delete the clipboards stored in Dropbox, then re-check \"Save in Dropbox "
                           "folder\""),
            QStringLiteral("Use Dropbox Clipboards"),
            &SharedFolderController::enableDropboxUseDropboxClipboardsEncrypted);
        return;
    case SharedFolderStore::Found::AppsIsAFile:
        m_dropboxClipboards.clear();
        tell(kTitle,
            QStringLiteral("You have a file named \"Apps\" in your Dropbox folder.\n\nThis is a problem because with "
                           "Dropbox, application syncing data must be in a FOLDER named \"Apps\". \n\nTherefore, if "
                           "you want to be able to sync your clipboards, you need to rename or remove the file "
                           "\"Apps\" and try again."));
        return;
    case SharedFolderStore::Found::CannotMakeApps:
        m_dropboxClipboards.clear();
        tell(kTitle,
            QStringLiteral("Your clipboards could not be saved in your Dropbox folder because creating the folder "
                           "\"Apps\" failed.  Are you sure your Dropbox folder is writeable?"));
        return;
    case SharedFolderStore::Found::NoStore:
        break;
    }
    // An encrypted local store is copied without a further question; a plain one needs the user's
    // consent first.
    if (localStoreSealed()) {
        copyLocalClipboardsToDropbox();
        return;
    }
    ask(QStringLiteral("When your clipboards are in your Dropbox their contents may be more vulnerable then when "
                       "they are just stored on your machine.  If want to encrypt them before syncing them via "
                       "Dropbox, click \"Cancel\", encrypt your clipboards, and then re-check \"Save in Dropbox "
                       "folder\""),
        QStringLiteral("Proceed with unencrypted clipboards"), &SharedFolderController::copyLocalClipboardsToDropbox);
}

// Encrypted means that setsInfo exists only under its name with the suffix. If both files or
// neither are there, the store counts as unencrypted.
bool SharedFolderController::localStoreSealed() const
{
    const QString setsInfo = QDir(m_localRoot).filePath(QStringLiteral("setsInfo"));
    return !QFileInfo::exists(setsInfo) && QFileInfo::exists(setsInfo + StoreFiles::EncryptedSuffix);
}

void SharedFolderController::copyLocalClipboardsToDropbox()
{
    // Changes still held in memory must reach the disk first, or the copy would lack them.
    if (m_hooks.flushStore)
        m_hooks.flushStore();
    QString error;
    if (!SharedFolderStore::copyStore(m_localRoot, m_dropboxClipboards, &error)) {
        qCWarning(lcApp).noquote() << "the store was not copied into the shared folder:" << error;
        m_dropboxClipboards.clear();
        tell(kTitle,
            QStringLiteral("Your clipboards could not be copied into your Dropbox folder.  Are you sure your Dropbox "
                           "folder is writeable?"));
        return;
    }
    // Reached only with a complete copy in place, so the stored root points at files that exist.
    m_prefs.setObject(m_dropboxClipboards, QString(Keys::dropboxClipboards));
    m_prefs.setBool(true, QString(Keys::dropbox));
    m_prefs.synchronize();
    qCInfo(lcApp) << "the store was copied into" << m_dropboxClipboards;
    finishMove(true, kTitle, QStringLiteral("Your clipboards are now saved in your Dropbox."));
}

// The common end of each successful move. The preferences must be written before it is called,
// since the switch and the hook announce the new state.
void SharedFolderController::finishMove(bool on, const QString &title, const QString &notice)
{
    Q_EMIT switchChanged(on);
    if (m_hooks.recordChange)
        m_hooks.recordChange();
    tell(title, notice);
}

// Switches to a store that is already in the folder. Nothing is copied and the local store stays
// as it was, so disableDropbox() can offer to return to it.
void SharedFolderController::useExisting(const QString &notice)
{
    m_prefs.setObject(m_dropboxClipboards, QString(Keys::dropboxClipboards));
    // The remembered root could be the very store now coming into use; forgetting it keeps the
    // delete button from removing live clipboards.
    m_prefs.removeObjectForKey(QString(Keys::dropboxClipboardsUnsynced));
    m_prefs.setBool(true, QString(Keys::dropbox));
    m_prefs.synchronize();
    qCInfo(lcApp) << "using the shared store in" << m_dropboxClipboards;
    Q_EMIT deleteOfferChanged(false);
    finishMove(true, kTitle, notice);
}

void SharedFolderController::enableDropboxUseDropboxClipboardsUnencrypted()
{
    useExisting(QStringLiteral("You are now using the unencrypted clipboards that are in your Dropbox."));
}

// Asks until a password opens the store or the user cancels. Each wrong password brings up a new
// dialog, while m_dropboxClipboards keeps the folder.
void SharedFolderController::enableDropboxUseDropboxClipboardsEncrypted()
{
    const QString setsInfo = QDir(m_dropboxClipboards).filePath(QStringLiteral("setsInfo"));
    m_dialogs.askPassword(kTitle,
        QStringLiteral("Please enter the password to access the encrypted clipboards in your Dropbox.  If you have "
                       "no password that works, you can click \"Cancel\" to not use the Dropbox clipboards."),
        [this, setsInfo](const std::optional<QString> &password) {
            if (!password) {
                m_dropboxClipboards.clear();
                return;
            }
            // Without the hook no password can be checked, so each one is refused and only Cancel
            // leads out.
            if (!m_hooks.passwordOpens || !m_hooks.passwordOpens(*password, setsInfo)) {
                qCInfo(lcApp) << "the password typed does not open the shared store";
                enableDropboxUseDropboxClipboardsEncrypted();
                return;
            }
            useExisting(QStringLiteral("You are now using the encrypted clipboards that are in your Dropbox."));
        });
}

void SharedFolderController::disableDropbox()
{
    // Read now and captured by the callback, which still needs the path after removing its
    // preference.
    const QString root = m_prefs.objectForKey(QString(Keys::dropboxClipboards)).toString();
    m_dialogs.choose(kStopTitle,
        QStringLiteral("When you stop syncing your clipboards with Dropbox, do you want to use a local copy of the "
                       "clipboards in your Dropbox, or use the original clipboards you had before syncing with "
                       "Dropbox?  In either case, you clipboards will be left in Dropbox until you delete them."),
        {QStringLiteral("Dropbox Clipboards"), QStringLiteral("Original Clipboards")}, [this, root](int choice) {
            QString notice;
            // The shared store is the one in use, so it is flushed before it replaces the local
            // one. A failed copy returns ahead of the preference changes, and the shared store
            // stays in use.
            if (choice == 0) {
                if (m_hooks.flushStore)
                    m_hooks.flushStore();
                QString error;
                if (!SharedFolderStore::replaceWithCopy(root, m_localRoot, &error)) {
                    tell(kStopTitle, QStringLiteral("Stop saving in Dropbox failed (%1)").arg(error));
                    return;
                }
                notice = QStringLiteral(
                    "Your clipboards are no longer being saved in your Dropbox, and you are now using a copy of the "
                    "clipboards that remain in your Dropbox in case another computer is using them.  You can "
                    "delete them from your Dropbox with the \"Delete Clipboards\" button.");
            } else if (choice == 1) {
                notice = QStringLiteral(
                    "Your clipboards are no longer being saved in your Dropbox, and you are now using the clipboards "
                    "you had before using Dropbox. Your Dropbox clipboards remain in your Dropbox in case another "
                    "computer is using them.  You can delete them from your Dropbox with the \"Delete "
                    "Clipboards\" button.");
            } else {
                return; // closed without an answer: nothing changes
            }
            // The root moves from one key to the other: sharedFolderOn() turns false and
            // canDeleteUnsynced() true, which is what the two signals below report.
            m_prefs.setObject(root, QString(Keys::dropboxClipboardsUnsynced));
            m_prefs.setBool(false, QString(Keys::dropbox));
            m_prefs.removeObjectForKey(QString(Keys::dropboxClipboards));
            m_prefs.synchronize();
            m_dropboxClipboards.clear();
            qCInfo(lcApp) << "the store left the shared folder" << root;
            Q_EMIT deleteOfferChanged(true);
            finishMove(false, kStopTitle, notice);
        });
}

// Brings the switch and the delete button up to date when the store was moved elsewhere. It writes
// no preferences; they must already hold the result, because the delete offer is read from them.
void SharedFolderController::storeLeftSharedFolder()
{
    m_dropboxClipboards.clear();
    Q_EMIT deleteOfferChanged(canDeleteUnsynced());
    Q_EMIT switchChanged(false);
}

// Deletes only the store left behind, never the root recorded as in use.
void SharedFolderController::dropboxDelete()
{
    m_dialogs.choose(QStringLiteral("Delete Dropbox Clipboards Confirmation"),
        QStringLiteral(" Are you sure you want to delete the clipboards saved in your Dropbox folder? Some other "
                       "computer may be synced to them even though you are not."),
        {QStringLiteral("Delete"), QStringLiteral("Cancel")}, [this](int choice) {
            if (choice != 0)
                return;
            // Read after the confirmation, so it is the value valid at that moment.
            const QString root = m_prefs.objectForKey(QString(Keys::dropboxClipboardsUnsynced)).toString();
            if (!SharedFolderStore::removeStore(root)) {
                tell(kTitle, QStringLiteral("Deleting your clipboards failed for an unknown reason."));
                return;
            }
            // Forgotten only after the removal succeeded; on failure the entry stays and the
            // button can be used again.
            m_prefs.removeObjectForKey(QString(Keys::dropboxClipboardsUnsynced));
            m_prefs.synchronize();
            Q_EMIT deleteOfferChanged(false);
            tell(kTitle, QStringLiteral("Your saved clipboards have now been deleted from your Dropbox."));
        });
}

// Points the preferences at a store the user has located. The root is only looked for, not
// created, and a folder without it changes nothing. The callback runs before this method returns,
// after the new path is written, and must not be empty, since it is called unchecked.
void SharedFolderController::dropboxMissingUserLocated(const QString &folder, const std::function<void(bool)> &located)
{
    const QString root = SharedFolderStore::rootIn(folder);
    if (QFileInfo(root).isDir()) {
        m_prefs.setObject(root, QString(Keys::dropboxClipboards));
        m_prefs.synchronize();
        located(true);
        return;
    }
    located(false);
}

} // namespace quillbox
