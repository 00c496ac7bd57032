#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quillbox {

class VXCrypt;

/// Encrypts a whole store, decrypts it, or gives it a new password, so that
/// a process killed at any moment leaves it wholly in one form
/// (StoreCryptJournal): the new form is built beside the store, then swapped
/// in by rename.
///
/// Every file the store's writer makes ("setsInfo", "metadata", items and
/// preview files) changes form: sealed under its name plus ".kdx", or opened
/// back to its plain name. Sealed files are opened and sealed again in
/// memory for a new password, so no plain copy ever reaches the disk. Other
/// files and links the user keeps in the store's folder come across as they
/// are; the temporary files of a write that was cut short are left behind.
///
/// Runs on any one thread; VXCrypt may be shared with the main thread. The
/// caller makes sure nothing else writes the store meanwhile.
class StoreCrypter
{
public:
    enum class Operation { Encrypt, Decrypt, ChangePassword };

    /// What the user is shown while it runs; each may be called from the
    /// operation's thread.
    struct Progress
    {
        /// "Encrypting:" or "Decrypting:"; empty once the pass is over.
        std::function<void(const QString &)> setLabel;
        std::function<void(int)> setMaxValue;
        std::function<void(int)> setValue;
    };

    StoreCrypter(VXCrypt &crypt, QString storeRoot);

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    /// One operation: with \a decrypt the store is opened with the current
    /// opening key; with a \a newPassword it is sealed with it (a fresh salt).
    /// Both: a new password. True once the store is wholly in its new form;
    /// on false it is wholly as it was. The keychain is the caller's.
    bool decryptThenEncryptWith(bool decrypt, const QString &newPassword);

    /// The files that made the last operation fail (logged too).
    [[nodiscard]] const QStringList &failedFiles() const { return m_failedFiles; }

    /// The label shown while \a operation runs.
    [[nodiscard]] static QString labelFor(Operation operation);

private:
    /// Builds the store's new form from \a source into \a target.
    bool encryptDecryptTempFolder(const QString &source, const QString &target, Operation operation);
    void report(const std::function<void(int)> &to, int value) const;

    VXCrypt &m_crypt;
    QString m_storeRoot;
    Progress m_progress;
    QStringList m_failedFiles;
};

} // namespace quillbox
