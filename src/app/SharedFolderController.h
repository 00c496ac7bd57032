#pragma once

#include "ui/preferences/SharedFolderSwitch.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QVBoxLayout;

namespace quillbox {

class StartupDialogs;
class VXPrefs;

/// Moves the store into a folder that a sync tool shares between computers
/// (Dropbox, Nextcloud, Syncthing...), adopts a store another computer put
/// there, moves back out and deletes a shared store that was set aside.
/// The preference "dropboxClipboards" names the shared store's root; the
/// application applies the preferences again after every change.
///
/// Every question and notice goes through the dialogs; nothing here waits.
class SharedFolderController final : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        /// Writes what is not yet on disk and waits for the writer: the
        /// store is about to be copied.
        std::function<void()> flushStore;
        /// Whether \a password opens the sealed sets information of
        /// \a setsInfoPath (its plain name); the application keeps a
        /// password that does.
        std::function<bool(const QString &password, const QString &setsInfoPath)> passwordOpens;
        /// The preferences changed: the store is opened again from them.
        std::function<void()> recordChange;
    };

    SharedFolderController(VXPrefs &prefs, StartupDialogs &dialogs, QString home, QString localRoot, Hooks hooks,
        QObject *parent = nullptr);

    /// The store is in a shared folder.
    [[nodiscard]] bool sharedFolderOn() const;
    /// A shared store set aside can be deleted ("Delete Clipboards").
    [[nodiscard]] bool canDeleteUnsynced() const;
    /// Puts the switch and its "Delete Clipboards" button into \a layout
    /// (the preferences window's saving group) and keeps them in step; once
    /// there, shows them as the preferences are now.
    void addSwitchTo(QVBoxLayout *layout);

    /// The switch was turned: on moves the store into a shared folder, off
    /// moves it out. The switch shows sharedFolderOn() until one succeeds.
    void dropboxChanged(bool on);
    void enableDropboxStart();
    void enableDropboxUserLocated(const QString &folder);
    void copyLocalClipboardsToDropbox();
    void enableDropboxUseDropboxClipboardsUnencrypted();
    void enableDropboxUseDropboxClipboardsEncrypted();
    void disableDropbox();
    /// Saving was turned off with the store in a shared folder: the shared
    /// store stays for the other computers, set aside ("Delete Clipboards"),
    /// and the switch shows off.
    void storeLeftSharedFolder();
    /// "Delete Clipboards": removes the shared store set aside.
    void dropboxDelete();
    /// The shared root is gone: the folder it was in is asked for again;
    /// answers through \a located (true: found and stored).
    void dropboxMissingUserLocated(const QString &folder, const std::function<void(bool)> &located);

    static const QString kTitle; ///< "Save in Dropbox folder"

Q_SIGNALS:
    /// The store moved in or out: the switch shows \a on.
    void switchChanged(bool on);
    /// "Delete Clipboards" is offered or no longer.
    void deleteOfferChanged(bool offered);

private:
    void tell(const QString &title, const QString &text);
    void ask(const QString &text, const QString &proceed, void (SharedFolderController::*action)());
    void useExisting(const QString &notice);
    /// A move succeeded: the switch shows \a on, the change is recorded and
    /// the user told.
    void finishMove(bool on, const QString &title, const QString &notice);
    void connectSwitch();
    /// Whether the local store is sealed as it is on disk now: an
    /// encryption or decryption just made in the open preferences window
    /// counts, though the store opens in its new form only once it closes.
    [[nodiscard]] bool localStoreSealed() const;

    VXPrefs &m_prefs;
    StartupDialogs &m_dialogs;
    QString m_home;
    QString m_localRoot;
    Hooks m_hooks;
    /// The shared root being worked on.
    QString m_dropboxClipboards;
    QPointer<SharedFolderSwitch> m_switch;
};

} // namespace quillbox
