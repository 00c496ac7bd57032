/*
 * Encrypts the store, decrypts it or changes its password, one operation at a time. A request
 * passes through the dialogs to start(), which holds the store and runs a StoreCrypter on a new
 * thread; finished() then runs back on the controller's thread, settles the password, reopens the
 * store and reports. The operation's message doubles as the running flag: start() sets it, and
 * whichever of finished() and waitForOperation() takes it first settles the outcome. Whether the
 * store is encrypted is read from its files at every question, not remembered.
 */
#include "app/StoreEncryptionController.h"

#include "app/AppLog.h"
#include "app/PreferencesController.h"
#include "core/crypto/VXCrypt.h"
#include "core/encryption/StoreCryptJournal.h"
#include "core/encryption/StoreCrypter.h"
#include "core/store/StoreFiles.h"
#include "platform/Keychain.h"
#include "platform/SystemLog.h"
#include "ui/encryption/EncryptionControls.h"
#include "ui/encryption/EncryptionDialogs.h"
#include "ui/preferences/BasicPane.h"
#include "ui/preferences/PreferencesWindow.h"

#include <QFileInfo>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace quillbox {

namespace {

const QString kProgram = QStringLiteral("Quillbox");

// The plain name, whichever form the store has: storeForm() adds the sealed suffix itself, and
// opensStore() hands this name to StoreFiles.
QString setsInfoOf(const QString &root)
{
    return root + QStringLiteral("/setsInfo");
}

} // namespace

StoreEncryptionController::StoreEncryptionController(
    VXCrypt &crypt, Keychain &keychain, EncryptionDialogs &dialogs, StoreAccess store, QObject *parent)
    : QObject(parent)
    , m_crypt(crypt)
    , m_keychain(keychain)
    , m_dialogs(dialogs)
    , m_store(std::move(store))
{ }

StoreEncryptionController::~StoreEncryptionController()
{
    // The operation's progress callbacks capture this object and post to it, so it must not go
    // while the thread still runs.
    waitForOperation();
}

// Static, and needs only the root: the journal found there decides between undoing and finishing.
// A store without an interrupted operation leaves no line in the log.
void StoreEncryptionController::recoverInterruptedOperation(const QString &storeRoot, SystemLog &systemLog)
{
    switch (StoreCryptJournal(storeRoot).recover()) {
    case StoreCryptJournal::Recovery::Nothing:
        return;
    case StoreCryptJournal::Recovery::RolledBack:
        systemLog.write(SystemLog::Level::Warning,
            QStringLiteral("an interrupted encryption of the clipboards was undone; the store is as it was"));
        return;
    case StoreCryptJournal::Recovery::Finished:
        systemLog.write(SystemLog::Level::Warning,
            QStringLiteral("an interrupted encryption of the clipboards was "
                           "finished; the store is in its new form"));
        return;
    case StoreCryptJournal::Recovery::Failed:
        break;
    }
    systemLog.write(SystemLog::Level::Error,
        QStringLiteral("an interrupted encryption of the clipboards could not be finished or undone"));
}

void StoreEncryptionController::attachTo(PreferencesController &preferences)
{
    // Set before the window is looked at, so it holds even when the rest returns early. The lambda
    // asks isRunning() at each attempt to close, and answers with an empty string when nothing
    // runs.
    preferences.setCloseRefusal(
        [this] { return isRunning() ? EncryptionDialogs::pleaseWaitMessage(m_decryptEncryptMessage) : QString(); });
    if (auto *controls = qobject_cast<EncryptionControls *>(m_controls))
        controls->refresh();
    // The pointer to the controls clears itself when the window takes them down with it, so a new
    // window gets new controls, while one shown again keeps its own, refreshed above.
    if (preferences.window() == nullptr || m_controls)
        return;
    // The controls get a function instead of a value, so each refresh reads the store's form from
    // disk again.
    auto *controls = new EncryptionControls([this] { return storeForm(); });
    m_controls = controls;
    preferences.window()->basicPane()->savingLayout()->addWidget(controls);
    connect(controls, &EncryptionControls::encryptChanged, this, &StoreEncryptionController::encryptChanged);
    connect(controls, &EncryptionControls::changePasswordRequested, this, &StoreEncryptionController::changePassword);
    // Also emitted when the user cancels or the operation fails, which brings a switch already
    // turned back to the store's real form.
    connect(this, &StoreEncryptionController::decryptEncryptFinished, controls, &EncryptionControls::refresh);
}

// Only the display needs renewing: the root is asked of the application at each use, so no path is
// kept here that could go stale. Does nothing while the controls do not exist.
void StoreEncryptionController::storeMoved()
{
    if (auto *controls = qobject_cast<EncryptionControls *>(m_controls))
        controls->refresh();
}

// Judged by which sets information file exists: the plain one gives false, the suffixed one true,
// neither gives nullopt. The plain file is looked for first, so it decides should both be there.
std::optional<bool> StoreEncryptionController::storeForm() const
{
    const QString setsInfo = setsInfoOf(m_store.storeRoot());
    if (QFileInfo::exists(setsInfo))
        return false;
    if (QFileInfo::exists(setsInfo + StoreFiles::EncryptedSuffix))
        return true;
    return std::nullopt;
}

bool StoreEncryptionController::storeIsEncrypted() const
{
    // No store counts as not encrypted; callers that must tell the two apart use storeForm().
    return storeForm().value_or(false);
}

void StoreEncryptionController::encryptChanged(bool on)
{
    // A switch that merely comes to show the form the store already has must not start an
    // operation: on with an encrypted store, or off with a plain one, ends here.
    if (isRunning() || on == storeIsEncrypted())
        return;
    if (on)
        enableEncryption();
    else
        disableEncryption();
}

// The answer may come before this returns (a keyring is available) or later from the dialog, so
// callers do all further work inside the callback and check isRunning() again there.
void StoreEncryptionController::proceedWithoutKeyring(
    const QString &question, const QString &proceed, std::function<void(bool)> answered)
{
    if (m_keychain.isAvailable()) {
        answered(true);
        return;
    }
    qCWarning(lcApp) << "no keyring answers: a new password would hold for this session only";
    m_dialogs.askToProceed(
        QStringLiteral("No keyring answers on this desktop (no Secret Service is running, or it stays locked), so "
                       "Quillbox cannot keep the password: it holds only until Quillbox quits, and every start "
                       "after that asks for it.  Without it your clipboards cannot be read, and nobody can recover "
                       "it for you: write it down where you will find it.\n\n") +
            question,
        proceed, std::move(answered));
}

void StoreEncryptionController::enableEncryption()
{
    if (isRunning())
        return;
    proceedWithoutKeyring(
        QStringLiteral("Encrypt your clipboards anyway?"), QStringLiteral("Encrypt Anyway"), [this](bool proceed) {
            if (!proceed) {
                // Nothing was changed, but the switch already shows on; the signal makes the
                // controls read the store's form again.
                Q_EMIT decryptEncryptFinished(false, storeIsEncrypted());
                return;
            }
            m_dialogs.askNewPassword([this](const std::optional<QString> &password) {
                // Checked again because another operation may have begun while the dialog was
                // open. An empty password is treated like a cancelled dialog, since start() takes
                // an empty one to mean that no new password is set.
                if (!password || password->isEmpty() || isRunning()) {
                    Q_EMIT decryptEncryptFinished(false, storeIsEncrypted());
                    return;
                }
                start(QStringLiteral("Encrypting"), false, *password, nullptr);
            });
        });
}

void StoreEncryptionController::disableEncryption()
{
    if (isRunning())
        return;
    // Decrypting with an empty new password means the store stays plain afterwards. No opener is
    // given, so the store's own cipher reads it.
    start(QStringLiteral("Decrypting"), true, QString(), nullptr);
}

void StoreEncryptionController::changePassword()
{
    if (isRunning())
        return;
    proceedWithoutKeyring(
        QStringLiteral("Change the password anyway?"), QStringLiteral("Change Anyway"), [this](bool proceed) {
            // Declining needs no signal, unlike in enableEncryption(): no switch was turned that
            // would have to go back.
            if (proceed)
                askForPasswordChange();
        });
}

void StoreEncryptionController::askForPasswordChange()
{
    m_dialogs.askPasswordChange([this](const std::optional<EncryptionDialogs::PasswordChange> &change) {
        // An empty new password must stop here: start() would get the same decrypt flag and empty
        // password as from disableEncryption(), and the store would end up plain instead of
        // resealed.
        if (!change || change->newPassword.isEmpty() || isRunning())
            return;
        // Opened with a cipher of its own: the store's keys stay as they are
        // until the store is sealed with the new password.
        auto opener = std::make_shared<VXCrypt>(kProgram, kProgram, m_keychain, m_crypt.iterations());
        // Setting the key is not proof enough of the password, so the sealed sets information is
        // actually opened with it before the store is held or any file is touched.
        if (!opener->setKeyFrom(change->oldPassword, false) || !opensStore(*opener)) {
            qCInfo(lcApp) << "the old password typed does not open the store";
            m_dialogs.promptWith(QStringLiteral("The old password is not the one your clipboards are encrypted "
                                                "with.  Nothing has been changed."));
            return;
        }
        start(QStringLiteral("Changing the password for"), true, change->newPassword, opener);
    });
}

// Uses a StoreFiles of its own, so the encrypted setting and the cipher under test do not reach
// the open store. The contents read are dropped; only whether there are any counts.
bool StoreEncryptionController::opensStore(const VXCrypt &cipher) const
{
    StoreFiles files(&cipher);
    files.setEncrypted(true);
    return files.unarchive(setsInfoOf(m_store.storeRoot()), StoreFiles::kMaxSetsInfoSize).has_value();
}

void StoreEncryptionController::start(
    const QString &message, bool decrypt, const QString &newPassword, const std::shared_ptr<VXCrypt> &opener)
{
    // From here isRunning() is true, which turns away further requests and keeps the preferences
    // window open.
    m_decryptEncryptMessage = message;
    m_dialogs.setOperationName(message);
    // Only a decryption without a new password is labelled as one: (true, "") gives Decrypt, while
    // (false, "abc") and a password change, (true, "abc"), both give Encrypt.
    m_dialogs.setLabel(StoreCrypter::labelFor(
        decrypt && newPassword.isEmpty() ? StoreCrypter::Operation::Decrypt : StoreCrypter::Operation::Encrypt));
    // Must come before the thread starts: it saves pending changes and stops the writers, so that
    // nothing else writes the files being converted. finished() undoes it with reopenStore().
    m_store.holdStore();
    qCInfo(lcApp).noquote() << message << "the clipboards";

    auto crypter = std::make_shared<StoreCrypter>(opener ? *opener : m_crypt, m_store.storeRoot());
    // The operation's thread reports; the dialogs hear of it on this one.
    const auto onMainThread = [this](auto show) { QMetaObject::invokeMethod(this, show, Qt::QueuedConnection); };
    // These run on the operation's thread, so they touch no dialog themselves; each copies its
    // value into a call queued for the controller's thread.
    crypter->setProgress({
        [this, onMainThread](const QString &text) {
            // Between passes the panel stays up: only the end of the operation hides it.
            if (!text.isEmpty())
                onMainThread([this, text] { m_dialogs.setLabel(text); });
        },
        [this, onMainThread](
            int value) { onMainThread([this, value] { m_dialogs.setProgressIndicatorMaxValue(value); }); },
        [this, onMainThread](
            int value) { onMainThread([this, value] { m_dialogs.setProgressIndicatorValue(value); }); },
    });
    // Shared by the thread that writes it, the finished handler and waitForOperation(), so it
    // outlives whichever is done first.
    auto succeeded = std::make_shared<std::atomic_bool>(false);
    m_succeeded = succeeded;
    m_newPassword = newPassword;
    // The captured opener looks idle but keeps the cipher of a password change alive as long as
    // the crypter may use it.
    m_thread = QThread::create([crypter, opener, decrypt, newPassword, succeeded] {
        succeeded->store(crypter->decryptThenEncryptWith(decrypt, newPassword));
    });
    connect(m_thread, &QThread::finished, this,
        [this, succeeded, newPassword] { finished(succeeded->load(), newPassword); });
    // Owned too, so that it goes with the controller when no event loop
    // runs any more to delete it.
    m_thread->setParent(this);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    // Started only after both connections are made, so even an operation that ends at once is
    // reported.
    m_thread->start();
}

bool StoreEncryptionController::keepNewPassword(bool succeeded, const QString &newPassword)
{
    bool kept = true;
    // The keyring is written only after a success with a new password; a failed operation or a
    // plain decryption leaves it alone and still returns true, as nothing was lost.
    if (succeeded && !newPassword.isEmpty() && !m_crypt.savePasswordInKeychain(newPassword)) {
        // The store is sealed with it now: it must open the store this session.
        qCWarning(lcApp) << "the keyring did not keep the new password; it holds for this session only";
        m_crypt.setKeyFrom(newPassword, false);
        m_crypt.setKeyFrom(newPassword, true);
        kept = false;
    }
    // Last: \a newPassword may be this very member.
    m_newPassword.clear();
    return kept;
}

void StoreEncryptionController::finished(bool succeeded, const QString &newPassword)
{
    // The finished signal is queued, so it can still arrive after waitForOperation() has taken the
    // message and settled the password.
    if (m_decryptEncryptMessage.isEmpty())
        return; // ended at quit, unreported
    // The password comes before reopenStore(), which needs the keys of the store's new form.
    const bool kept = keepNewPassword(succeeded, newPassword);
    // Taking the message ends the running state before the store is reopened and listeners are
    // told. It also fills the text: "Encrypting" becomes "Encrypting your clipboards was
    // successful."
    const QString message = std::exchange(m_decryptEncryptMessage, QString());
    m_dialogs.setLabel(QString());
    m_dialogs.setOperationName(QString());
    // Done after a failure too, because start() held the store in either case.
    m_store.reopenStore();
    QString outcome = succeeded ? QStringLiteral("%1 your clipboards was successful.").arg(message)
                                : QStringLiteral("%1 your clipboards failed for an unknown reason.").arg(message);
    if (!kept)
        outcome += QStringLiteral("  The keyring did not keep the password: it holds until Quillbox quits, and the "
                                  "next start asks for it.");
    m_dialogs.promptWith(outcome);
    Q_EMIT decryptEncryptFinished(succeeded, storeIsEncrypted());
}

void StoreEncryptionController::waitForOperation()
{
    if (!m_thread)
        return;
    m_thread->wait();
    // Already empty when finished() has reported and only the thread object was still waiting to
    // be deleted; the password must not be handled twice.
    if (std::exchange(m_decryptEncryptMessage, QString()).isEmpty())
        return;
    // Unreported, but a store sealed with a new password must find it in the
    // keychain at the next start, as after an operation that ended first.
    keepNewPassword(m_succeeded && m_succeeded->load(), m_newPassword);
    m_dialogs.setLabel(QString());
    m_dialogs.setOperationName(QString());
}

} // namespace quillbox
