#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;
class QWidget;

namespace quillbox {

class EncryptionDialogs;
class PreferencesController;
class Keychain;
class SystemLog;
class VXCrypt;

/// Encrypts the store, decrypts it and changes its password: asks for the
/// passwords, runs the operation (StoreCrypter) on a thread of its own with
/// its progress shown, keeps the new password in the keychain and tells the
/// user how it went. The application controller holds the store while an
/// operation runs and opens it again after.
class StoreEncryptionController final : public QObject
{
    Q_OBJECT
public:
    /// What the application controller does around an operation: \a holdStore
    /// saves what changed and stops everything that writes the store;
    /// \a reopenStore opens it again in its new form.
    struct StoreAccess
    {
        std::function<QString()> storeRoot;
        std::function<void()> holdStore;
        std::function<void()> reopenStore;
    };

    StoreEncryptionController(
        VXCrypt &crypt, Keychain &keychain, EncryptionDialogs &dialogs, StoreAccess store, QObject *parent = nullptr);
    ~StoreEncryptionController() override;

    /// Finishes or rolls back an operation a killed process left in the store
    /// at \a storeRoot, before anything opens it. Logs what it did.
    static void recoverInterruptedOperation(const QString &storeRoot, SystemLog &systemLog);

    /// Puts the encryption switch and the password change on the Basic tab
    /// of the preferences window once it exists, and keeps the window open
    /// while an operation runs. Called each time the window is shown.
    void attachTo(PreferencesController &preferences);

    /// Whether the store is encrypted: what the encryption switch shows.
    [[nodiscard]] bool storeIsEncrypted() const;
    /// storeIsEncrypted(), or std::nullopt when there is no store.
    [[nodiscard]] std::optional<bool> storeForm() const;

    /// The encryption switch was turned on (encrypt) or off (decrypt).
    void encryptChanged(bool on);
    /// Asks for a new password, then encrypts the store with it.
    void enableEncryption();
    /// Decrypts the store with the password it was opened with.
    void disableEncryption();
    /// Asks for the old and new passwords, then seals the store anew.
    void changePassword();
    /// The preferences now name another store (moved into or out of a synced
    /// folder): the switch shows its form.
    void storeMoved();

    /// The running operation's name ("Encrypting", "Decrypting", "Changing
    /// the password for"); empty when none runs.
    [[nodiscard]] const QString &decryptEncryptMessage() const { return m_decryptEncryptMessage; }
    [[nodiscard]] bool isRunning() const { return !m_decryptEncryptMessage.isEmpty(); }
    /// Blocks until a running operation has ended (at quit); its outcome is
    /// not reported.
    void waitForOperation();

Q_SIGNALS:
    /// An operation ended; \a encrypted tells the store's form now.
    void decryptEncryptFinished(bool succeeded, bool encrypted);

private:
    /// Runs one operation on a new thread; \a opener opens the store in
    /// place of the store's own cipher.
    void start(
        const QString &message, bool decrypt, const QString &newPassword, const std::shared_ptr<VXCrypt> &opener);
    void finished(bool succeeded, const QString &newPassword);
    /// A store now sealed with \a newPassword gets it kept in the keyring
    /// (or for this session where the keyring refuses); false then.
    bool keepNewPassword(bool succeeded, const QString &newPassword);
    /// Without a keyring a new password holds for this session only: the
    /// user hears so before it is chosen, and \a answered tells whether to
    /// go on (at once, true, where a keyring answers).
    void proceedWithoutKeyring(const QString &question, const QString &proceed, std::function<void(bool)> answered);
    void askForPasswordChange();
    /// Whether \a cipher opens the store's sealed sets information.
    [[nodiscard]] bool opensStore(const VXCrypt &cipher) const;

    VXCrypt &m_crypt;
    Keychain &m_keychain;
    EncryptionDialogs &m_dialogs;
    StoreAccess m_store;
    QString m_decryptEncryptMessage;
    QPointer<QThread> m_thread;
    /// The running operation's outcome and the password it seals with, for
    /// a quit that waits for it.
    std::shared_ptr<std::atomic_bool> m_succeeded;
    QString m_newPassword;
    QPointer<QWidget> m_controls;
};

} // namespace quillbox
