// The password's life in the keychain, through the in-memory keychain.
#include "core/crypto/VXCrypt.h"
#include "platform/fake/FakeKeychain.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

const QString kService = QStringLiteral("Quillbox");
const QString kAccount = QStringLiteral("Quillbox");
// Characters outside ASCII make a difference in encoding between saving, reading back and deriving
// the key show up as a failed opening.
const QString kPassword = QStringLiteral("pässwörd ✓ 密码");

class VXCryptKeychainTest : public ::testing::Test
{
protected:
    VXCrypt crypt {kAccount, kService, keychain, 1000};
    FakeKeychain keychain;
};

TEST_F(VXCryptKeychainTest, SavedPasswordKeysBothDirectionsLikeSetKeyFrom)
{
    // No setKeyFrom call follows: a successful save must itself install the sealing and the
    // opening key, or the next two steps fail.
    ASSERT_TRUE(crypt.savePasswordInKeychain(kPassword));
    EXPECT_EQ(keychain.readPassword(kService, kAccount), kPassword);
    const QByteArray sealed = *crypt.encrypt(QByteArrayLiteral("data"));
    // The result is an optional, and an empty one never equals a value, so this single comparison
    // checks both that opening worked and that the bytes match.
    EXPECT_EQ(crypt.decrypt(sealed), QByteArrayLiteral("data"));

    // A non-ASCII password derives the same key typed in as read from the keychain.
    VXCrypt typed(kAccount, kService, keychain, 1000);
    ASSERT_TRUE(typed.setKeyFrom(kPassword, false));
    EXPECT_EQ(typed.decrypt(sealed), QByteArrayLiteral("data"));
}

TEST_F(VXCryptKeychainTest, SaveReplacesAnExistingItem)
{
    ASSERT_TRUE(crypt.savePasswordInKeychain(QStringLiteral("first")));
    ASSERT_TRUE(crypt.savePasswordInKeychain(QStringLiteral("second")));
    EXPECT_EQ(keychain.readPassword(kService, kAccount), QStringLiteral("second"));
    EXPECT_TRUE(crypt.passwordIsInKeychain(QStringLiteral("second")));
}

TEST_F(VXCryptKeychainTest, FailedSavesLeaveKeysAndItemAlone)
{
    ASSERT_TRUE(crypt.savePasswordInKeychain(QStringLiteral("kept")));
    // Sealed under "kept" before the failures, so that opening it at the end shows whether the
    // opening key survived them.
    const QByteArray sealed = *crypt.encrypt(QByteArrayLiteral("data"));

    EXPECT_FALSE(crypt.savePasswordInKeychain(QString()));
    keychain.setUnavailable(true);
    // The password itself is acceptable here and only the keychain fails. Installing the keys
    // before the write had succeeded would leave crypt on "other" while the stored item still says
    // "kept".
    EXPECT_FALSE(crypt.savePasswordInKeychain(QStringLiteral("other")));
    keychain.setUnavailable(false);

    EXPECT_EQ(keychain.readPassword(kService, kAccount), QStringLiteral("kept"));
    EXPECT_EQ(crypt.decrypt(sealed), QByteArrayLiteral("data"));
}

TEST_F(VXCryptKeychainTest, GetPasswordAnswersZeroOnlyWhenThereIsOne)
{
    EXPECT_EQ(crypt.getPasswordFromKeychain(), VXCrypt::kKeychainReadFailed);
    EXPECT_FALSE(crypt.hasEncryptKey());
    EXPECT_FALSE(crypt.hasDecryptKey());

    // Written straight to the keychain, past crypt, so the item exists while crypt still has no
    // key.
    ASSERT_TRUE(keychain.writePassword(kService, kAccount, kPassword));
    keychain.setUnavailable(true);
    // An item that cannot be reached gives the same code as a missing one, and again no key is
    // installed.
    EXPECT_EQ(crypt.getPasswordFromKeychain(), VXCrypt::kKeychainReadFailed);
    EXPECT_FALSE(crypt.hasDecryptKey());

    keychain.setUnavailable(false);
    EXPECT_EQ(crypt.getPasswordFromKeychain(), 0);
    EXPECT_TRUE(crypt.hasEncryptKey());
    EXPECT_TRUE(crypt.hasDecryptKey());
    EXPECT_EQ(crypt.decrypt(*crypt.encrypt(QByteArrayLiteral("x"))), QByteArrayLiteral("x"));
}

TEST_F(VXCryptKeychainTest, PasswordIsInKeychainMatchesExactlyAndOnlyReads)
{
    EXPECT_FALSE(crypt.passwordIsInKeychain(kPassword)) << "no item";
    ASSERT_TRUE(keychain.writePassword(kService, kAccount, kPassword));
    EXPECT_TRUE(crypt.passwordIsInKeychain(kPassword));
    // Near misses: the empty password, a prefix, a trailing blank and another letter case. A match
    // must not trim, fold case or stop early.
    const QStringList others = {
        QString(), QStringLiteral("pässwörd"), kPassword + QLatin1Char(' '), kPassword.toUpper()};
    for (const QString &other : others)
        EXPECT_FALSE(crypt.passwordIsInKeychain(other)) << qPrintable(other);
    EXPECT_FALSE(crypt.hasDecryptKey()) << "a query must not install a key";
}

TEST_F(VXCryptKeychainTest, DeleteRemovesTheItem)
{
    ASSERT_TRUE(crypt.savePasswordInKeychain(kPassword));
    EXPECT_TRUE(crypt.deletePasswordFromKeychain());
    EXPECT_FALSE(keychain.readPassword(kService, kAccount));
    // With the item gone, a second deletion reports failure and not a silent success.
    EXPECT_FALSE(crypt.deletePasswordFromKeychain());
}

} // namespace
} // namespace quillbox
