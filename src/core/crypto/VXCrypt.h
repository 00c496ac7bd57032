#pragma once

#include "core/crypto/DataCipher.h"
#include "core/crypto/SecureBytes.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <mutex>

namespace quillbox {

class Keychain;

/// Seals whole store files with a key derived from the user's password, and
/// keeps that password in the desktop's keychain.
///
/// A sealed file carries everything needed to open it but the password: a
/// versioned header with the key-derivation parameters, a random salt and a
/// random nonce, then AES-256-GCM ciphertext and its tag (docs/encryption.md).
/// A wrong password, a changed byte or a truncated file opens as nothing.
///
/// There are two keys, theKeyE for sealing and theKeyD for opening, so that a
/// store can be opened with the old password and sealed with a new one. Each
/// holds its password in secure memory and the keys derived from it, one per
/// salt: a store's files share its salt, so a store costs one derivation.
/// Sealing uses the salt of the store last opened with the same password,
/// else a fresh random one. A file is opened only when its iteration count
/// is at most the one we seal with, and a key is kept only once it opened a
/// file, a few per password.
///
/// All members may be called from any thread.
class VXCrypt : public DataCipher
{
public:
    /// PBKDF2-HMAC-SHA256 rounds for new files; a file records its own count.
    static constexpr quint32 kDefaultIterations = 600'000;
    /// What getPasswordFromKeychain() answers when there is no password to read.
    static constexpr int kKeychainReadFailed = -1;

    /// \a program and \a name are the keychain item's account and service.
    /// \a iterations is the derivation cost for new files (tests lower it).
    VXCrypt(QString program, QString name, Keychain &keychain, quint32 iterations = kDefaultIterations);
    ~VXCrypt() override;
    VXCrypt(const VXCrypt &) = delete;
    VXCrypt &operator=(const VXCrypt &) = delete;

    /// Sets the password for sealing (\a encrypt) or for opening. Sealing
    /// derives at once, with a fresh salt: a new password starts a new store.
    /// False for an empty password or when derivation failed; the key is then unset.
    bool setKeyFrom(const QString &password, bool encrypt);

    /// Reads the password from the keychain and makes it the password of both
    /// keys. 0 on success, else kKeychainReadFailed with the keys untouched.
    int getPasswordFromKeychain();
    /// Whether the keychain holds exactly \a password. Only reads.
    [[nodiscard]] bool passwordIsInKeychain(const QString &password);
    /// Stores \a password in the keychain, replacing any earlier one, and on
    /// success makes it the password of both keys. False for an empty password.
    bool savePasswordInKeychain(const QString &password);
    bool deletePasswordFromKeychain();

    [[nodiscard]] std::optional<QByteArray> encrypt(const QByteArray &plaintext) const override;
    [[nodiscard]] std::optional<QByteArray> decrypt(const QByteArray &sealed) const override;

    /// Seals \a data into the file \a path (mode 0600), atomically.
    bool encrypt(const QByteArray &data, const QString &path) const;
    /// Opens the sealed file \a source into the file \a target (mode 0600),
    /// atomically, then securely deletes \a source when \a andDelete. On any
    /// failure \a source stays where it was.
    bool decrypt(const QString &source, const QString &target, bool andDelete) const;

    /// Overwrites a regular file's bytes with zeros, flushes them to the disk
    /// and unlinks it. A file with other hard links is only unlinked, so the
    /// other names keep their data. On SSDs and copy-on-write file systems the
    /// old blocks may survive: this is a best effort.
    static bool secureDelete(const QString &path);
    /// secureDelete() without the flush and the unlink, for many files at
    /// once: the caller flushes the file system, then removes them.
    static bool overwrite(const QString &path);

    /// PBKDF2-HMAC-SHA256 of \a password with \a salt, 32 bytes; null when
    /// libgcrypt refused. Exposed for tests and benchmarks.
    [[nodiscard]] static SecureBytes deriveKey(QByteArrayView password, QByteArrayView salt, quint32 iterations);

    [[nodiscard]] bool hasEncryptKey() const;
    [[nodiscard]] bool hasDecryptKey() const;
    /// The derivation cost this instance seals with.
    [[nodiscard]] quint32 iterations() const { return m_iterations; }
    /// How many derived keys both keys hold, for tests: bounded however many
    /// salts the files opened name.
    [[nodiscard]] std::size_t cachedKeyCount() const;

private:
    struct KeySlot;

    static void setPassword(KeySlot &slot, QByteArrayView password);

    const QString thePgm;
    const QString theName;
    Keychain &m_keychain;
    const quint32 m_iterations;

    mutable std::mutex m_mutex;
    // Mutable: opening a file of a salt not seen before adds its key.
    const std::unique_ptr<KeySlot> theKeyE;
    const std::unique_ptr<KeySlot> theKeyD;
};

} // namespace quillbox
