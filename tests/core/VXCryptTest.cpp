// Sealing and opening in memory: the format, the key derivation, and every
// way a sealed file can be wrong.
#include "core/crypto/VXCrypt.h"

#include "platform/fake/FakeKeychain.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quillbox {
namespace {

// Low enough to keep the suite quick; the format records the count anyway.
constexpr quint32 kTestIterations = 1000;
// The offsets used in these tests add up to it: 6 fixed bytes, 4 for the iteration count, 16 for
// the salt from offset 10 and 12 for the nonce from offset 26, which ends at 38.
constexpr qsizetype kHeaderSize = 38;
// The 16 bytes after the ciphertext are the GCM tag. GCM adds no padding, so a sealed file is
// always 54 bytes longer than its plaintext, and empty data seals to exactly 54.
constexpr qsizetype kOverhead = kHeaderSize + 16;

QByteArray saltOf(const QByteArray &sealed)
{
    return sealed.mid(10, 16);
}

class VXCryptTest : public ::testing::Test
{
protected:
    // Returns the new object directly, so it is built in the caller's variable without a copy or
    // move. Every instance made here shares the fixture's keychain but sets up its keys on its
    // own.
    VXCrypt makeCrypt()
    {
        return VXCrypt(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain, kTestIterations);
    }

    FakeKeychain keychain;
};

TEST_F(VXCryptTest, RoundTripsEmptySmallAndLargeData)
{
    QByteArray large(10 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run. The size is a multiple of four, so
    // 2,621,440 32-bit values fill the 10 MiB exactly and leave no uninitialised tail.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(large.data()), large.size() / 4);
    // The sizes cover nothing at all, less than one AES block, exactly one block and many. The
    // UTF-8 text takes 15 bytes, so the search for visible plaintext below skips it and runs on
    // the 16-byte and the large case.
    const QList<QByteArray> cases = {
        QByteArray(), QByteArrayLiteral("x"), QByteArray(16, 'a'), QStringLiteral("Grüße, 世界").toUtf8(), large};

    VXCrypt crypt = makeCrypt();
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("secret"), true));
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("secret"), false));
    for (const QByteArray &plain : cases) {
        SCOPED_TRACE(plain.size());
        const std::optional<QByteArray> sealed = crypt.encrypt(plain);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(sealed->size(), plain.size() + kOverhead);
        // Long enough that random bytes cannot contain it by chance.
        if (plain.size() >= 16) {
            EXPECT_FALSE(sealed->contains(plain.left(64))) << "plaintext visible in the sealed bytes";
        }
        // For the empty case this must be an optional holding empty bytes. A failed opening gives
        // an optional without a value, which would not compare equal.
        EXPECT_EQ(crypt.decrypt(*sealed), plain);
    }
}

TEST_F(VXCryptTest, WithoutAKeyNothingIsSealedOrOpened)
{
    VXCrypt crypt = makeCrypt();
    EXPECT_FALSE(crypt.encrypt(QByteArrayLiteral("data")));
    // An empty password is refused and must not leave a key behind, which the next line checks.
    EXPECT_FALSE(crypt.setKeyFrom(QString(), true));
    EXPECT_FALSE(crypt.hasEncryptKey());

    VXCrypt other = makeCrypt();
    ASSERT_TRUE(other.setKeyFrom(QStringLiteral("pw"), true));
    // The other instance seals valid data, so the refusal can only come from the missing opening
    // key.
    EXPECT_FALSE(crypt.decrypt(*other.encrypt(QByteArrayLiteral("data"))));
}

TEST_F(VXCryptTest, SealedHeaderRecordsItsParameters)
{
    VXCrypt crypt = makeCrypt();
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("pw"), true));
    const QByteArray sealed = *crypt.encrypt(QByteArrayLiteral("abc"));
    EXPECT_EQ(sealed.left(6), QByteArrayLiteral("QBXS\x01\x01"));
    // Big-endian, right after the six fixed bytes, whatever the byte order of the machine.
    EXPECT_EQ(qFromBigEndian<quint32>(sealed.constData() + 6), kTestIterations);
}

// Written by an independent AES-GCM and PBKDF2 implementation (Python's
// hashlib and cryptography) from the documented layout: if this stops
// opening, files already on users' disks stop opening too.
TEST_F(VXCryptTest, OpensAFileSealedByAnotherImplementation)
{
    // 75 bytes in all: the 38-byte header, 21 of ciphertext for the 21-byte text expected below,
    // and the 16-byte tag.
    const QByteArray sealed = QByteArray::fromHex(
        "514258530101000003e8000102030405060708090a0b0c0d0e0fa0a1a2a3a4a5a6a7a8a9aaaba67ea0b34fd7c7cc7883fc12c3807bc44"
        "51f69659b33f77b5fe087fe93ecaca901fc900582");
    VXCrypt crypt = makeCrypt();
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("correct horse"), false));
    EXPECT_EQ(crypt.decrypt(sealed), QByteArrayLiteral("Quillbox sealed file\n"));
}

TEST(VXCryptKeyDerivation, MatchesPublishedPbkdf2Sha256Vectors)
{
    // RFC 7914, section 11; a 32-byte key is the first half of the 64-byte output.
    struct Vector
    {
        QByteArray password, salt;
        quint32 iterations;
        QByteArray key;
    };
    const Vector vectors[] = {
        {"passwd", "salt", 1, QByteArray::fromHex("55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5")},
        {"Password", "NaCl", 80000,
            QByteArray::fromHex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56")},
    };
    for (const Vector &v : vectors) {
        const SecureBytes key = VXCrypt::deriveKey(v.password, v.salt, v.iterations);
        ASSERT_FALSE(key.isNull());
        // Compared as hex so that a mismatch prints readable digits.
        EXPECT_EQ(key.view().toByteArray().toHex(), v.key.toHex()) << v.password.constData();
    }
    // PBKDF2 itself would accept an empty password, but deriveKey answers with a null key for it,
    // as it does for an iteration count of zero. Callers have to test isNull() before using the
    // result.
    EXPECT_TRUE(VXCrypt::deriveKey("", "salt", 1).isNull());
    EXPECT_TRUE(VXCrypt::deriveKey("pw", "salt", 0).isNull());
}

TEST_F(VXCryptTest, WrongPasswordFailsCleanly)
{
    VXCrypt crypt = makeCrypt();
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("right"), true));
    const QByteArray sealed = *crypt.encrypt(QByteArrayLiteral("clipboard history"));
    // The near misses differ in letter case or by one trailing blank, so a password that was
    // trimmed or folded on its way to the key would open the file here.
    for (const QString &wrong : {QStringLiteral("wrong"), QStringLiteral("Right"), QStringLiteral("right ")}) {
        // Setting a wrong password succeeds, because nothing can be checked against it yet. The
        // mistake shows only when a file is opened.
        ASSERT_TRUE(crypt.setKeyFrom(wrong, false));
        EXPECT_FALSE(crypt.decrypt(sealed)) << qPrintable(wrong);
    }
}

TEST_F(VXCryptTest, EveryChangedByteFailsCleanly)
{
    VXCrypt crypt = makeCrypt();
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("pw"), true));
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("pw"), false));
    const QByteArray sealed = *crypt.encrypt(QByteArrayLiteral("hello"));
    // Proves that the untouched bytes open, so that each refusal in the loop is due to the changed
    // byte.
    ASSERT_TRUE(crypt.decrypt(sealed));
    // 5 bytes of text and 54 of overhead give 59 positions, each tried with its lowest and its
    // highest bit flipped. The header is covered as well: flipping the top bit of the count's last
    // byte turns 1000 into 872, which is within the accepted range, so that file has to fail
    // later, at authentication.
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        for (const char mask : {'\x01', '\x80'}) {
            QByteArray damaged = sealed;
            damaged[i] = static_cast<char>(damaged[i] ^ mask);
            EXPECT_FALSE(crypt.decrypt(damaged)) << "byte " << i << " mask " << int(mask);
        }
    }
}

TEST_F(VXCryptTest, TruncatedOrExtendedFilesFailCleanly)
{
    VXCrypt crypt = makeCrypt();
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("pw"), true));
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("pw"), false));
    const QByteArray sealed = *crypt.encrypt(QByteArrayLiteral("hello, world"));
    // The sealed data is 12 + 54 = 66 bytes, so the lengths run from 0 to 65. Below 54 there is no
    // room for header and tag; from 54 on the size is possible, and the tag has to give the cut
    // away.
    for (qsizetype length = 0; length < sealed.size(); ++length)
        EXPECT_FALSE(crypt.decrypt(sealed.left(length))) << "length " << length;
    EXPECT_FALSE(crypt.decrypt(sealed + '\0'));
    // Long enough to hold a header and a tag, so length alone does not rule it out.
    EXPECT_FALSE(crypt.decrypt(QByteArray(100, '\0')));
}

TEST_F(VXCryptTest, OpensOnlyIterationCountsUpToTheOneItSealsWith)
{
    struct Case
    {
        quint32 writerIterations;
        bool opens;
    };
    // The reader's own count is 1000: 1 and 1000 open, 1001 and 50000 do not. The count comes from
    // the file before anything is authenticated, so without a limit a damaged or foreign file
    // could make the reader derive for as long as it liked.
    const Case cases[] = {
        {1, true}, {kTestIterations, true}, {kTestIterations + 1, false}, {kTestIterations * 50, false}};
    VXCrypt reader = makeCrypt();
    ASSERT_TRUE(reader.setKeyFrom(QStringLiteral("pw"), false));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.writerIterations);
        // Built directly and not through makeCrypt, which fixes the count at 1000.
        VXCrypt writer(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain, c.writerIterations);
        ASSERT_TRUE(writer.setKeyFrom(QStringLiteral("pw"), true));
        const std::optional<QByteArray> sealed = writer.encrypt(QByteArrayLiteral("history"));
        ASSERT_TRUE(sealed);
        EXPECT_EQ(reader.decrypt(*sealed).has_value(), c.opens);
    }
}

TEST_F(VXCryptTest, KeyCacheStaysBoundedWhateverSaltsFilesName)
{
    VXCrypt reader = makeCrypt();
    ASSERT_TRUE(reader.setKeyFrom(QStringLiteral("pw"), true));
    ASSERT_TRUE(reader.setKeyFrom(QStringLiteral("pw"), false));
    const QByteArray own = *reader.encrypt(QByteArrayLiteral("ours"));
    ASSERT_TRUE(reader.decrypt(own));
    // Taken after one sealing and one opening, so the keys the instance needs for its own store
    // are already counted.
    const std::size_t settled = reader.cachedKeyCount();

    // Files under salts of their own that do not open (wrong password,
    // changed bytes) leave nothing behind.
    for (int i = 0; i < 20; ++i) {
        VXCrypt other = makeCrypt();
        // Even rounds use another password. Odd rounds use the right one, so the derived key is
        // correct and only the altered tag fails; that key must not be kept either.
        ASSERT_TRUE(other.setKeyFrom(i % 2 == 0 ? QStringLiteral("other") : QStringLiteral("pw"), true));
        QByteArray sealed = *other.encrypt(QByteArrayLiteral("theirs"));
        // Flips one bit in the last byte, which belongs to the tag, in all twenty files.
        sealed[sealed.size() - 1] = static_cast<char>(sealed.back() ^ 1);
        EXPECT_FALSE(reader.decrypt(sealed));
    }
    EXPECT_EQ(reader.cachedKeyCount(), settled);
    // The rejected files must not have pushed out or replaced the key for the reader's own store.
    EXPECT_EQ(reader.decrypt(own), QByteArrayLiteral("ours"));

    // Files that do open, each under a salt of its own, keep a few keys only.
    for (int i = 0; i < 20; ++i) {
        VXCrypt other = makeCrypt();
        ASSERT_TRUE(other.setKeyFrom(QStringLiteral("pw"), true));
        EXPECT_TRUE(reader.decrypt(*other.encrypt(QByteArrayLiteral("theirs"))));
    }
    // The sealing key and a few opening keys.
    EXPECT_LE(reader.cachedKeyCount(), 5U);
}

TEST_F(VXCryptTest, EachSealingUsesAFreshNonceUnderTheStoreSalt)
{
    VXCrypt crypt = makeCrypt();
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("pw"), true));
    const QByteArray plain = QByteArrayLiteral("same data");
    const QByteArray first = *crypt.encrypt(plain);
    const QByteArray second = *crypt.encrypt(plain);
    EXPECT_NE(first, second);
    // Same key and same plaintext, so the nonce alone keeps the two results apart. Repeating a
    // nonce under one key breaks both the secrecy and the authentication of GCM.
    EXPECT_NE(first.mid(26, 12), second.mid(26, 12));
    EXPECT_EQ(saltOf(first), saltOf(second));
}

TEST_F(VXCryptTest, EachNewStoreGetsItsOwnSalt)
{
    VXCrypt a = makeCrypt();
    VXCrypt b = makeCrypt();
    // Neither instance has opened a file, so there is no salt to take over and each must make one.
    ASSERT_TRUE(a.setKeyFrom(QStringLiteral("pw"), true));
    ASSERT_TRUE(b.setKeyFrom(QStringLiteral("pw"), true));
    const QByteArray fromA = *a.encrypt(QByteArrayLiteral("a"));
    const QByteArray fromB = *b.encrypt(QByteArrayLiteral("b"));
    EXPECT_NE(saltOf(fromA), saltOf(fromB));

    // One opener reads both: keys are kept per salt.
    VXCrypt reader = makeCrypt();
    // The reader needs no sealing key: it derives an opening key from the password and the salt it
    // finds in each file.
    ASSERT_TRUE(reader.setKeyFrom(QStringLiteral("pw"), false));
    EXPECT_EQ(reader.decrypt(fromA), QByteArrayLiteral("a"));
    EXPECT_EQ(reader.decrypt(fromB), QByteArrayLiteral("b"));
}

TEST_F(VXCryptTest, WritesBackIntoTheStoreItOpened)
{
    VXCrypt writer = makeCrypt();
    ASSERT_TRUE(writer.setKeyFrom(QStringLiteral("pw"), true));
    const QByteArray existing = *writer.encrypt(QByteArrayLiteral("setsInfo"));

    // A later run: the password comes from the keychain, the store is opened,
    // and what is written next must carry the store's salt, not a new one.
    ASSERT_TRUE(keychain.writePassword(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), QStringLiteral("pw")));
    VXCrypt later = makeCrypt();
    ASSERT_EQ(later.getPasswordFromKeychain(), 0);
    // The order matters: the keychain supplies only the password, and the salt becomes known by
    // opening a file. Sealing before this line would start from a salt of its own.
    ASSERT_TRUE(later.decrypt(existing));
    EXPECT_EQ(saltOf(*later.encrypt(QByteArrayLiteral("metadata"))), saltOf(existing));
}

TEST_F(VXCryptTest, PasswordChangeOpensWithTheOldAndSealsWithTheNew)
{
    VXCrypt crypt = makeCrypt();
    ASSERT_TRUE(crypt.savePasswordInKeychain(QStringLiteral("old")));
    const QByteArray oldFile = *crypt.encrypt(QByteArrayLiteral("history"));

    // Changes the sealing side only, so the next line still opens with "old" while the sealing
    // after it uses "new".
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("new"), true));
    const std::optional<QByteArray> plain = crypt.decrypt(oldFile);
    ASSERT_TRUE(plain);
    const QByteArray newFile = *crypt.encrypt(*plain);
    // Opening the old file must not hand its salt to the sealing side here, unlike in the test
    // above, because the two directions now have different passwords.
    EXPECT_NE(saltOf(newFile), saltOf(oldFile));

    // Saving moves the opening key to "new" too, which is why the old file stops opening two lines
    // below.
    ASSERT_TRUE(crypt.savePasswordInKeychain(QStringLiteral("new")));
    EXPECT_EQ(crypt.decrypt(newFile), QByteArrayLiteral("history"));
    EXPECT_FALSE(crypt.decrypt(oldFile));
    // The re-keyed store keeps the salt it was re-sealed with.
    EXPECT_EQ(saltOf(*crypt.encrypt(QByteArrayLiteral("next"))), saltOf(newFile));
}

TEST_F(VXCryptTest, SealsAndOpensFromManyThreads)
{
    VXCrypt sealer = makeCrypt();
    ASSERT_TRUE(sealer.setKeyFrom(QStringLiteral("pw"), true));
    const QByteArray sealed = *sealer.encrypt(QByteArrayLiteral("shared"));

    // The opener derives its key on first use, from whichever thread gets there first.
    VXCrypt crypt = makeCrypt();
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("pw"), false));
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("pw"), true));
    // One slot per thread, sized before any thread starts, so the counters need no lock and the
    // vector does not move while they are in use.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        // The index is captured by value because the loop changes t while earlier threads are
        // still running.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // The last digit is the thread's index, so the text differs between threads and a
                // result mixed up between them would be noticed. Round 12 of thread 3 seals "123".
                const QByteArray mine = QByteArray::number(i) + QByteArray::number(static_cast<int>(t));
                if (crypt.decrypt(sealed) != QByteArrayLiteral("shared") || crypt.decrypt(*crypt.encrypt(mine)) != mine)
                    ++failures[t];
            }
        });
    }
    // All threads are joined before the counters are read.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
}

} // namespace
} // namespace quillbox
