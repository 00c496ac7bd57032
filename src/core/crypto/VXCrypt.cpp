/*
 * Seals byte arrays and files with AES-256-GCM under keys derived from a password by PBKDF2, and
 * opens them again. Passwords reach two slots, one for sealing and one for opening, from the
 * caller or the keychain, and each slot caches the keys derived from its password. Sealing and
 * opening copy a key out of a slot under m_mutex, then do the cipher work without the lock. The
 * file versions wrap the in-memory ones; separate functions overwrite and remove plain files. A
 * password has to be set first.
 */
#include "core/crypto/VXCrypt.h"

#include "core/crypto/CryptoLog.h"
#include "core/crypto/GcryptInit.h"
#include "platform/Keychain.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <fcntl.h>
#include <gcrypt.h>
#include <string.h> // explicit_bzero
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace quillbox {

namespace {

// The sealed-file layout; docs/encryption.md describes it byte by byte.
constexpr std::array<char, 4> kMagic = {'Q', 'B', 'X', 'S'};
constexpr quint8 kFormatVersion = 1;
constexpr quint8 kKdfPbkdf2Sha256 = 1;
constexpr qsizetype kSaltSize = 16;
constexpr qsizetype kNonceSize = 12;
constexpr qsizetype kTagSize = 16;
constexpr qsizetype kKeySize = 32;
// Fixed offsets into the header: magic at 0, version at 4, derivation method at 5, a four-byte
// count at 6, salt at 10, nonce at 26. The header is 38 bytes and the tag adds 16, so an empty
// plaintext seals to 54 bytes and 100 bytes to 154. Moving an offset makes existing files
// unreadable.
constexpr qsizetype kVersionAt = 4;
constexpr qsizetype kKdfAt = 5;
constexpr qsizetype kIterationsAt = 6;
constexpr qsizetype kSaltAt = 10;
constexpr qsizetype kNonceAt = kSaltAt + kSaltSize;
constexpr qsizetype kHeaderSize = kNonceAt + kNonceSize;
// Keys kept per password: a store has one salt, so a few cover the local
// store, a synced one and a password change under way.
constexpr std::size_t kMaxCachedKeys = 4;

struct DerivedKey
{
    QByteArray salt;
    quint32 iterations = 0;
    SecureBytes key;
};

/// A password and the keys derived from it so far, one per salt and count.
struct KeyRing
{
    SecureBytes password;
    std::vector<DerivedKey> keys;

    [[nodiscard]] bool hasPassword() const { return !password.isNull(); }
    [[nodiscard]] bool samePassword(const KeyRing &other) const
    {
        return hasPassword() && other.hasPassword() && password.equals(other.password.view());
    }
    // The pointer goes into the vector and holds only until a key is added or removed, so callers
    // copy what they need before releasing the lock.
    [[nodiscard]] const DerivedKey *find(QByteArrayView salt, quint32 iterations) const
    {
        for (const DerivedKey &derived : keys) {
            if (derived.iterations == iterations && derived.salt == salt)
                return &derived;
        }
        return nullptr;
    }
    void clear()
    {
        password = SecureBytes();
        keys.clear();
    }
};

SecureBytes utf8Of(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    SecureBytes bytes = SecureBytes::copyOf(utf8);
    // Wipes the temporary copy; explicit_bzero is used because a compiler may remove a plain
    // memset on a buffer about to be destroyed.
    explicit_bzero(utf8.data(), static_cast<size_t>(utf8.size()));
    return bytes;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    gcry_randomize(bytes.data(), static_cast<size_t>(size), GCRY_STRONG_RANDOM);
    return bytes;
}

/// The key for \a salt and \a iterations: found in \a ring or in \a sibling
/// (when both hold the same password), else derived and kept in \a ring.
const DerivedKey *keyFor(KeyRing &ring, const KeyRing &sibling, const QByteArray &salt, quint32 iterations)
{
    if (const DerivedKey *found = ring.find(salt, iterations))
        return found;
    if (!ring.hasPassword())
        return nullptr;
    SecureBytes key;
    // PBKDF2 is slow by design, so a key the other slot already has is copied. That holds only for
    // equal passwords, since salt and count alone do not fix the key.
    const DerivedKey *shared = ring.samePassword(sibling) ? sibling.find(salt, iterations) : nullptr;
    key = shared ? shared->key.clone() : VXCrypt::deriveKey(ring.password.view(), salt, iterations);
    if (key.isNull())
        return nullptr;
    // The oldest goes first; the newest, the store last opened, stays.
    if (ring.keys.size() >= kMaxCachedKeys)
        ring.keys.erase(ring.keys.begin());
    ring.keys.push_back(DerivedKey {salt, iterations, std::move(key)});
    return &ring.keys.back();
}

/// Forgets the key for \a salt and \a iterations, kept for a file that then
/// did not open: only keys that opened something stay, so files naming salts
/// of their own can neither push the store's key out nor become the salt we
/// seal under.
void forgetKey(KeyRing &ring, QByteArrayView salt, quint32 iterations)
{
    std::erase_if(
        ring.keys, [&](const DerivedKey &derived) { return derived.iterations == iterations && derived.salt == salt; });
}

/// An open libgcrypt cipher, closed (and wiped by libgcrypt) on every path.
class GcmCipher
{
public:
    // The order is fixed: key, then nonce, then the header as authenticated data, all before any
    // payload. The header is not encrypted, but a change to its count, salt or other fields makes
    // the tag check fail.
    GcmCipher(const SecureBytes &key, QByteArrayView nonce, QByteArrayView header)
    {
        if (gcry_cipher_open(&m_handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0) != 0) {
            m_handle = nullptr;
            return;
        }
        m_ok = gcry_cipher_setkey(m_handle, key.data(), static_cast<size_t>(key.size())) == 0 &&
            gcry_cipher_setiv(m_handle, nonce.data(), static_cast<size_t>(nonce.size())) == 0 &&
            gcry_cipher_authenticate(m_handle, header.data(), static_cast<size_t>(header.size())) == 0;
    }
    ~GcmCipher()
    {
        if (m_handle)
            gcry_cipher_close(m_handle);
    }
    GcmCipher(const GcmCipher &) = delete;
    GcmCipher &operator=(const GcmCipher &) = delete;

    [[nodiscard]] bool isValid() const { return m_handle && m_ok; }
    [[nodiscard]] gcry_cipher_hd_t handle() const { return m_handle; }

private:
    gcry_cipher_hd_t m_handle = nullptr;
    bool m_ok = false;
};

bool writeAtomically(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and renames it on commit(), so a failure leaves the
    // previous file as it was. Owner-only permissions are set before that, so the new content does
    // not appear under path with wider ones.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        qCWarning(lcCrypto) << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

// pwrite may write less than asked, so it is repeated from where it stopped: 1000 of 4096 bytes
// written leaves 3096 at offset + 1000. A result of zero counts as failure, which keeps the loop
// from spinning.
bool writeAll(int fd, const char *data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        size -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

} // namespace

struct VXCrypt::KeySlot : KeyRing
{
};

VXCrypt::VXCrypt(QString program, QString name, Keychain &keychain, quint32 iterations)
    : thePgm(std::move(program))
    , theName(std::move(name))
    , m_keychain(keychain)
    , m_iterations(iterations)
    , theKeyE(std::make_unique<KeySlot>())
    , theKeyD(std::make_unique<KeySlot>())
{
    if (!initGcrypt())
        qCCritical(lcCrypto, "the cipher is unusable: libgcrypt did not initialise");
}

// Defined here, where KeySlot is complete, because destroying the slots needs the full type.
VXCrypt::~VXCrypt() = default;

// Returns null bytes for an empty password, a zero count, failed memory or a libgcrypt error. The
// result depends only on password, salt and count, so a file that carries salt and count can be
// opened with the password alone.
SecureBytes VXCrypt::deriveKey(QByteArrayView password, QByteArrayView salt, quint32 iterations)
{
    if (password.isEmpty() || iterations == 0 || !initGcrypt())
        return {};
    SecureBytes key(kKeySize);
    if (key.isNull())
        return {};
    const gcry_error_t error =
        gcry_kdf_derive(password.data(), static_cast<size_t>(password.size()), GCRY_KDF_PBKDF2, GCRY_MD_SHA256,
            salt.data(), static_cast<size_t>(salt.size()), iterations, static_cast<size_t>(key.size()), key.data());
    if (error != 0) {
        qCWarning(lcCrypto, "key derivation failed: %s", gcry_strerror(error));
        return {};
    }
    return key;
}

// Takes no lock itself; callers hold m_mutex. A different password drops the cached keys, which
// belong to the old one.
void VXCrypt::setPassword(KeySlot &slot, QByteArrayView password)
{
    // The same password keeps its keys: re-reading the keychain costs nothing.
    if (slot.hasPassword() && slot.password.equals(password))
        return;
    slot.clear();
    slot.password = SecureBytes::copyOf(password);
}

// For opening, only the password is stored, as the salt is not known until a file is read. For
// sealing, a new salt is drawn and its key derived at once, even for an unchanged password, so a
// failure shows up in the result. An empty password clears the slot and returns false.
bool VXCrypt::setKeyFrom(const QString &password, bool encrypt)
{
    const SecureBytes utf8 = utf8Of(password);
    const std::lock_guard lock(m_mutex);
    KeySlot &slot = encrypt ? *theKeyE : *theKeyD;
    if (utf8.isNull()) {
        slot.clear();
        return false;
    }
    if (!encrypt) {
        setPassword(slot, utf8.view());
        return true;
    }
    slot.clear();
    slot.password = utf8.clone();
    if (!keyFor(slot, *theKeyD, randomBytes(kSaltSize), m_iterations)) {
        slot.clear();
        return false;
    }
    return true;
}

int VXCrypt::getPasswordFromKeychain()
{
    // The keychain may run a nested event loop: never call it under the lock.
    const std::optional<QString> password = m_keychain.readPassword(theName, thePgm);
    if (!password || password->isEmpty())
        return kKeychainReadFailed;
    const SecureBytes utf8 = utf8Of(*password);
    const std::lock_guard lock(m_mutex);
    setPassword(*theKeyE, utf8.view());
    setPassword(*theKeyD, utf8.view());
    return 0;
}

bool VXCrypt::passwordIsInKeychain(const QString &password)
{
    const std::optional<QString> stored = m_keychain.readPassword(theName, thePgm);
    return stored && utf8Of(*stored).equals(utf8Of(password).view());
}

bool VXCrypt::savePasswordInKeychain(const QString &password)
{
    if (password.isEmpty())
        return false;
    // Writing replaces the item in one step, so a failed write keeps the old one.
    if (!m_keychain.writePassword(theName, thePgm, password))
        return false;
    const SecureBytes utf8 = utf8Of(password);
    const std::lock_guard lock(m_mutex);
    setPassword(*theKeyE, utf8.view());
    setPassword(*theKeyD, utf8.view());
    return true;
}

// Only the keychain item goes. The slots keep any password they have, so sealing and opening go on
// working in this process.
bool VXCrypt::deletePasswordFromKeychain()
{
    return m_keychain.deletePassword(theName, thePgm);
}

bool VXCrypt::hasEncryptKey() const
{
    const std::lock_guard lock(m_mutex);
    return theKeyE->hasPassword();
}

bool VXCrypt::hasDecryptKey() const
{
    const std::lock_guard lock(m_mutex);
    return theKeyD->hasPassword();
}

std::size_t VXCrypt::cachedKeyCount() const
{
    const std::lock_guard lock(m_mutex);
    return theKeyE->keys.size() + theKeyD->keys.size();
}

std::optional<QByteArray> VXCrypt::encrypt(const QByteArray &plaintext) const
{
    QByteArray salt;
    SecureBytes key;
    {
        const std::lock_guard lock(m_mutex);
        KeySlot &slot = *theKeyE;
        // setPassword stores no key, so the first seal after it derives one here. If the opening
        // slot's newest key has the same password and count, it is copied and nothing is derived;
        // with a lower count its salt is reused but a new key is derived under m_iterations.
        if (slot.keys.empty()) {
            // Keep a store on one salt: reuse the one it was opened with.
            const bool sameStore = slot.samePassword(*theKeyD) && !theKeyD->keys.empty();
            const QByteArray chosen = sameStore ? theKeyD->keys.back().salt : randomBytes(kSaltSize);
            if (!keyFor(slot, *theKeyD, chosen, m_iterations))
                return std::nullopt;
        }
        // A key is added to this slot only when it has none, so front() is its single key and the
        // salt stays the same until the slot is cleared. The copy lets the cipher run after the
        // lock is released.
        salt = slot.keys.front().salt;
        key = slot.keys.front().key.clone();
    }
    if (key.isNull())
        return std::nullopt;

    QByteArray sealed(kHeaderSize + plaintext.size() + kTagSize, Qt::Uninitialized);
    char *out = sealed.data();
    std::memcpy(out, kMagic.data(), kMagic.size());
    out[kVersionAt] = static_cast<char>(kFormatVersion);
    out[kKdfAt] = static_cast<char>(kKdfPbkdf2Sha256);
    // Must be the count the key was derived with, since decrypt() reads it back to derive the same
    // key; keys in this slot are made with m_iterations.
    qToBigEndian(m_iterations, out + kIterationsAt);
    std::memcpy(out + kSaltAt, salt.constData(), kSaltSize);
    // A fresh nonce for each seal, because the key is reused and GCM breaks down when a nonce
    // repeats under one key. It is written before the cipher is set up, as the whole header is
    // authenticated.
    gcry_randomize(out + kNonceAt, kNonceSize, GCRY_STRONG_RANDOM);

    const QByteArrayView header(out, kHeaderSize);
    GcmCipher cipher(key, header.sliced(kNonceAt, kNonceSize), header);
    if (!cipher.isValid())
        return std::nullopt;
    const auto length = static_cast<size_t>(plaintext.size());
    if (length > 0 &&
        gcry_cipher_encrypt(cipher.handle(), out + kHeaderSize, length, plaintext.constData(), length) != 0)
        return std::nullopt;
    if (gcry_cipher_gettag(cipher.handle(), out + kHeaderSize + plaintext.size(), kTagSize) != 0)
        return std::nullopt;
    return sealed;
}

std::optional<QByteArray> VXCrypt::decrypt(const QByteArray &sealed) const
{
    // The size check comes first: the header reads below need 38 bytes, and anything under 54
    // would make the payload length negative.
    if (sealed.size() < kHeaderSize + kTagSize || !sealed.startsWith(QByteArrayView(kMagic.data(), kMagic.size()))) {
        qCDebug(lcCrypto, "not a sealed file");
        return std::nullopt;
    }
    const QByteArrayView header(sealed.constData(), kHeaderSize);
    // Lowering the count given to the constructor makes files sealed with the higher one
    // unreadable; raising it keeps older files readable.
    const auto iterations = qFromBigEndian<quint32>(header.data() + kIterationsAt);
    // A count above the one we seal with is no file of ours: deriving it
    // would let one crafted file cost seconds.
    if (header[kVersionAt] != kFormatVersion || header[kKdfAt] != kKdfPbkdf2Sha256 || iterations == 0 ||
        iterations > m_iterations) {
        qCDebug(lcCrypto, "sealed file of an unknown version or with bad key-derivation parameters");
        return std::nullopt;
    }

    const QByteArray salt = header.sliced(kSaltAt, kSaltSize).toByteArray();
    SecureBytes key;
    bool derivedHere = false;
    {
        const std::lock_guard lock(m_mutex);
        // Has to be asked before keyFor, which adds the key. A key that was already cached is kept
        // even if this file fails.
        derivedHere = theKeyD->find(salt, iterations) == nullptr;
        const DerivedKey *derived = keyFor(*theKeyD, *theKeyE, salt, iterations);
        if (!derived)
            return std::nullopt;
        key = derived->key.clone();
    }
    // Takes the lock itself, so it is called only after the block above has ended.
    const auto forgetUnproven = [&] {
        if (derivedHere) {
            const std::lock_guard lock(m_mutex);
            forgetKey(*theKeyD, salt, iterations);
        }
    };
    if (key.isNull())
        return std::nullopt;

    GcmCipher cipher(key, header.sliced(kNonceAt, kNonceSize), header);
    if (!cipher.isValid()) {
        forgetUnproven();
        return std::nullopt;
    }
    const qsizetype length = sealed.size() - kHeaderSize - kTagSize;
    QByteArray plaintext(length, Qt::Uninitialized);
    const char *ciphertext = sealed.constData() + kHeaderSize;
    if (length > 0 &&
        gcry_cipher_decrypt(cipher.handle(), plaintext.data(), static_cast<size_t>(length), ciphertext,
            static_cast<size_t>(length)) != 0) {
        forgetUnproven();
        return std::nullopt;
    }
    if (gcry_cipher_checktag(cipher.handle(), ciphertext + length, kTagSize) != 0) {
        // Never hand out, or leave lying in memory, bytes that did not authenticate.
        if (length > 0)
            explicit_bzero(plaintext.data(), static_cast<size_t>(length));
        forgetUnproven();
        qCDebug(lcCrypto, "sealed file did not authenticate: wrong password or changed bytes");
        return std::nullopt;
    }
    return plaintext;
}

bool VXCrypt::encrypt(const QByteArray &data, const QString &path) const
{
    const std::optional<QByteArray> sealed = encrypt(data);
    return sealed && writeAtomically(path, *sealed);
}

// The source is deleted only once the target has been written. If that deletion fails the result
// is still true, because the plaintext is in place.
bool VXCrypt::decrypt(const QString &source, const QString &target, bool andDelete) const
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCrypto) << "cannot read" << source << file.errorString();
        return false;
    }
    const std::optional<QByteArray> plaintext = decrypt(file.readAll());
    file.close();
    if (!plaintext) {
        qCWarning(lcCrypto) << "cannot decrypt" << source;
        return false;
    }
    if (!writeAtomically(target, *plaintext))
        return false;
    if (andDelete && !secureDelete(source))
        qCWarning(lcCrypto) << "decrypted" << source << "but could not delete it";
    return true;
}

namespace {

// Opens a regular file for overwriting, never through a link (a link planted
// in the store must not make us wipe its target); -1 otherwise, logged.
int openToOverwrite(const QString &path, struct stat &info)
{
    // Opened without O_TRUNC, since truncating would free the old blocks before zeros could be
    // written over them.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcCrypto) << "cannot open for deletion" << path << std::strerror(errno);
        return -1;
    }
    // Checks the open descriptor and not the path, so the file tested is the file written to even
    // if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        qCWarning(lcCrypto) << "not a regular file, left in place:" << path;
        return -1;
    }
    return fd;
}

// Zeros over the file's bytes, unless other names share them.
bool overwriteWithZeros(int fd, const struct stat &info)
{
    if (info.st_nlink != 1)
        return true;
    static constexpr size_t kChunk = 64 * 1024;
    const std::vector<char> zeros(kChunk, 0);
    bool overwritten = true;
    for (off_t offset = 0; overwritten && offset < info.st_size; offset += static_cast<off_t>(kChunk)) {
        // The last piece is cut to the file's end so the file does not grow: 150000 bytes go as
        // 65536, 65536 and 18928.
        const auto count = std::min(kChunk, static_cast<size_t>(info.st_size - offset));
        overwritten = writeAll(fd, zeros.data(), count, offset);
    }
    return overwritten;
}

} // namespace

bool VXCrypt::secureDelete(const QString &path)
{
    struct stat info = {};
    const int fd = openToOverwrite(path, info);
    if (fd < 0)
        return false;
    // fsync comes before unlink, because the kernel may discard unwritten pages of a file whose
    // last name is gone.
    const bool overwritten = overwriteWithZeros(fd, info) && ::fsync(fd) == 0;
    ::close(fd);
    if (!overwritten)
        qCWarning(lcCrypto) << "could not overwrite" << path << std::strerror(errno);
    // Runs even when overwriting failed, so a false result does not mean that the file is still
    // there.
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        qCWarning(lcCrypto) << "cannot delete" << path << std::strerror(errno);
        return false;
    }
    return overwritten;
}

// Leaves the file in place at its old length and, unlike secureDelete, does not wait for the disk.
bool VXCrypt::overwrite(const QString &path)
{
    struct stat info = {};
    const int fd = openToOverwrite(path, info);
    if (fd < 0)
        return false;
    const bool overwritten = overwriteWithZeros(fd, info);
    ::close(fd);
    return overwritten;
}

} // namespace quillbox
