// Sealed files on disk and their secure removal, under a temporary HOME.
#include "TemporaryHome.h"
#include "core/crypto/VXCrypt.h"
#include "platform/fake/FakeKeychain.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace quillbox {
namespace {

// An absent or unreadable file and an empty one both come back empty, so only a match with
// non-empty bytes proves that the file exists and opens.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file or replaces what it held. Empty data succeeds too, as write() then returns 0
// and so does data.size(); the zero-byte placeholder below is made that way.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class VXCryptFileTest : public ::testing::Test
{
protected:
    // The second argument picks the direction: true sets the sealing key, false the opening key.
    // The two are separate, so a test can change one and leave the other.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("pw"), true));
        ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("pw"), false));
    }

    test::TemporaryHome home;
    // Stands before crypt because members are initialised in declaration order and crypt's
    // initialiser takes keychain.
    FakeKeychain keychain;
    VXCrypt crypt {QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain, 1000};
};

TEST_F(VXCryptFileTest, SealedFileIsPrivateAndOpensIntoItsTarget)
{
    const QString sealed = home.filePath(QStringLiteral("metadata.kdx"));
    const QString plain = home.filePath(QStringLiteral("metadata"));
    ASSERT_TRUE(crypt.encrypt(QByteArrayLiteral("records"), sealed));
    // Qt reports the owner's rights twice when the file belongs to the current user, as Owner and
    // as User, so the four flags together mean mode 0600. Equality also rules out any group or
    // other bit.
    EXPECT_EQ(QFile::permissions(sealed),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    ASSERT_TRUE(crypt.decrypt(sealed, plain, false));
    EXPECT_EQ(readFile(plain), QByteArrayLiteral("records"));
    EXPECT_TRUE(QFile::exists(sealed));

    // The target is still there from the first opening, so this call must cope with an existing
    // file as well as remove the source.
    ASSERT_TRUE(crypt.decrypt(sealed, plain, true));
    EXPECT_FALSE(QFile::exists(sealed));
}

TEST_F(VXCryptFileTest, FailedOpenLeavesTheSourceEvenWhenDeletionWasAsked)
{
    const QString sealed = home.filePath(QStringLiteral("items.kdx"));
    const QString plain = home.filePath(QStringLiteral("items"));
    ASSERT_TRUE(crypt.encrypt(QByteArrayLiteral("items"), sealed));
    const QByteArray before = readFile(sealed);

    // Only the opening key changes. The file was sealed under "pw", so the failure comes from the
    // key and not from the bytes.
    ASSERT_TRUE(crypt.setKeyFrom(QStringLiteral("wrong"), false));
    EXPECT_FALSE(crypt.decrypt(sealed, plain, true));
    EXPECT_EQ(readFile(sealed), before);
    EXPECT_FALSE(QFile::exists(plain));

    EXPECT_FALSE(crypt.decrypt(home.filePath(QStringLiteral("missing.kdx")), plain, true));
    // An empty placeholder is not a sealed file either.
    const QString placeholder = home.filePath(QStringLiteral("XXabcd"));
    ASSERT_TRUE(writeFile(placeholder, QByteArray()));
    EXPECT_FALSE(crypt.decrypt(placeholder, plain, true));
    EXPECT_TRUE(QFile::exists(placeholder));
}

TEST_F(VXCryptFileTest, SecureDeleteWipesOnlyWhatItOwns)
{
    const QString lone = home.filePath(QStringLiteral("lone"));
    ASSERT_TRUE(writeFile(lone, QByteArray(200'000, 'p')));
    EXPECT_TRUE(VXCrypt::secureDelete(lone));
    EXPECT_FALSE(QFile::exists(lone));

    // Another name for the same data keeps it: only this name goes.
    const QString linked = home.filePath(QStringLiteral("linked"));
    const QString other = home.filePath(QStringLiteral("other"));
    ASSERT_TRUE(writeFile(linked, QByteArrayLiteral("shared")));
    // Both names now lead to the same data on disk, so wiping it through one name would destroy
    // what the other still shows.
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(other).constData()), 0);
    EXPECT_TRUE(VXCrypt::secureDelete(linked));
    EXPECT_FALSE(QFile::exists(linked));
    EXPECT_EQ(readFile(other), QByteArrayLiteral("shared"));

    // A symbolic link is refused and its target untouched.
    const QString target = home.filePath(QStringLiteral("target"));
    const QString symlink = home.filePath(QStringLiteral("symlink"));
    ASSERT_TRUE(writeFile(target, QByteArrayLiteral("keep me")));
    ASSERT_TRUE(QFile::link(target, symlink));
    EXPECT_FALSE(VXCrypt::secureDelete(symlink));
    EXPECT_EQ(readFile(target), QByteArrayLiteral("keep me"));

    EXPECT_FALSE(VXCrypt::secureDelete(home.filePath(QStringLiteral("missing"))));
    // A directory is refused just as a missing path is.
    EXPECT_FALSE(VXCrypt::secureDelete(home.path()));
}

} // namespace
} // namespace quillbox
