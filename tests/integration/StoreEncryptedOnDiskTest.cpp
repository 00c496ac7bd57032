// An encrypted store with the real cipher on real files.
#include "StoreFixture.h"
#include "core/crypto/VXCrypt.h"
#include "platform/fake/FakeKeychain.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>

namespace quillbox::test {
namespace {

// Low enough to keep the suite quick; each sealed file records its own count.
constexpr quint32 kTestIterations = 1000;

const QString kPassword = QStringLiteral("correct horse");
const QString kSecret = QStringLiteral("the launch code is 0000");

/// Every file under \a root with a digest of its bytes, to show that nothing
/// was removed or rewritten.
QMap<QString, QByteArray> snapshotOf(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

/// A store instance that seals and opens its files with \a password.
struct EncryptedInstance
{
    EncryptedInstance(const Paths &paths, const QString &password)
        : crypt(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain, kTestIterations)
        , store(paths)
    {
        EXPECT_TRUE(crypt.setKeyFrom(password, true));
        EXPECT_TRUE(crypt.setKeyFrom(password, false));
        store.files.setCipher(&crypt);
    }

    FakeKeychain keychain;
    VXCrypt crypt;
    StoreInstance store;
};

class EncryptedStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new store, then its sets information sealed in place of the plain
        // one: what encrypting a fresh store leaves behind.
        StoreInstance &store = writer.store;
        store.manager->doSaveClipboardsOn();
        ASSERT_TRUE(QFile::remove(store.manager->setsInfoPath()));
        QDir(store.manager->filePathForClipboardSet(QStringLiteral("Main"))).removeRecursively();
        store.files.setEncrypted(true);
        ASSERT_TRUE(store.files.archive(SetsInfo::fresh().toCbor(), store.manager->setsInfoPath()));
        ASSERT_EQ(store.manager->openStore(), ClipboardSetManager::OpenResult::Opened);
        ASSERT_TRUE(store.files.encrypted());

        store.capture(kSecret);
        store.capture(QStringLiteral("second"));
        store.saveNow();
    }

    QString root() const { return writer.store.manager->storeRoot(); }
    QString mainFolder() const { return writer.store.manager->filePathForClipboardSet(QStringLiteral("Main")); }

    TemporaryHome home;
    EncryptedInstance writer {home.paths(), kPassword};
};

TEST_F(EncryptedStoreTest, WritesOnlySealedFiles)
{
    const QMap<QString, QByteArray> files = snapshotOf(root());
    int sealed = 0;
    for (const QString &path : files.keys()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(kSecret.toUtf8())) << qPrintable(path) << " holds the clipboard in the clear";
        if (path.endsWith(StoreFiles::EncryptedSuffix))
            ++sealed;
        else // the empty file that keeps a sealed file's unique name taken
            EXPECT_TRUE(bytes.isEmpty()) << qPrintable(path) << " is a plain store file";
    }
    EXPECT_TRUE(files.contains(root() + QStringLiteral("/setsInfo.kdx")));
    EXPECT_TRUE(files.contains(mainFolder() + QStringLiteral("/metadata.kdx")));
    EXPECT_EQ(sealed, 4); // setsInfo, metadata, two items files
}

TEST_F(EncryptedStoreTest, ReloadsWithTheSamePassword)
{
    EncryptedInstance reader {home.paths(), kPassword};
    ASSERT_EQ(reader.store.manager->openStore(), ClipboardSetManager::OpenResult::Opened);
    ClipboardList &list = reader.store.manager->clipboards();
    ASSERT_EQ(texts(list), QStringList({QStringLiteral("second"), kSecret}));
    ASSERT_TRUE(reader.store.files.getItemsFromPathIfNeeded(list[1]));
    EXPECT_EQ(list[1].items()->items().at(0).data(QStringLiteral("public.utf8-plain-text")), kSecret.toUtf8());
}

TEST_F(EncryptedStoreTest, WrongPasswordFailsCleanlyAndKeepsTheStore)
{
    const QMap<QString, QByteArray> before = snapshotOf(root());
    {
        EncryptedInstance reader {home.paths(), QStringLiteral("wrong")};
        EXPECT_EQ(reader.store.manager->openStore(), ClipboardSetManager::OpenResult::BadPassword);
        EXPECT_TRUE(reader.store.manager->clipboards().isEmpty());
        // Saving what it has must not overwrite the store it could not open.
        reader.store.manager->markClipboardsChanged();
        reader.store.saveNow();
    }
    EXPECT_EQ(snapshotOf(root()), before);
}

enum class Outcome { BadPassword, SetReadsEmpty, ItemsUnreadable };

struct TamperCase
{
    const char *name;
    const char *file; ///< relative to the store root; empty for the newest record's items file
    bool truncate; ///< cut the file short instead of changing a byte
    Outcome outcome;
};

class TamperedFileTest : public EncryptedStoreTest, public ::testing::WithParamInterface<TamperCase>
{
};

TEST_P(TamperedFileTest, ReadsAsTheDocumentedFailure)
{
    const TamperCase &c = GetParam();
    const QString itemsName = QFileInfo(*writer.store.manager->clipboards().at(0).itemsPath()).fileName();
    const QString path = *c.file ? QString(root() + QLatin1Char('/') + QString::fromLatin1(c.file))
                                 : QString(mainFolder() + QLatin1Char('/') + itemsName + StoreFiles::EncryptedSuffix);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 60);
    if (c.truncate) {
        bytes.chop(1);
    } else {
        bytes[bytes.size() / 2] = static_cast<char>(bytes.at(bytes.size() / 2) ^ 0x01);
    }
    ASSERT_TRUE(file.resize(0));
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    const QMap<QString, QByteArray> before = snapshotOf(root());

    {
        EncryptedInstance reader {home.paths(), kPassword};
        const ClipboardSetManager::OpenResult result = reader.store.manager->openStore();
        switch (c.outcome) {
        case Outcome::BadPassword:
            EXPECT_EQ(result, ClipboardSetManager::OpenResult::BadPassword);
            break;
        case Outcome::SetReadsEmpty:
            EXPECT_EQ(result, ClipboardSetManager::OpenResult::Opened);
            EXPECT_TRUE(reader.store.manager->clipboards().isEmpty());
            break;
        case Outcome::ItemsUnreadable: {
            ASSERT_EQ(result, ClipboardSetManager::OpenResult::Opened);
            ClipboardList &list = reader.store.manager->clipboards();
            ASSERT_EQ(list.size(), 2);
            EXPECT_FALSE(reader.store.files.getItemsFromPathIfNeeded(list[0]));
            EXPECT_TRUE(reader.store.files.getItemsFromPathIfNeeded(list[1]));
            break;
        }
        }
    }
    // Reading a damaged store repairs nothing and removes nothing; damaged
    // metadata is only copied aside.
    QMap<QString, QByteArray> expected = before;
    if (c.outcome == Outcome::SetReadsEmpty)
        expected.insert(path + QStringLiteral(".corrupt"), before.value(path));
    EXPECT_EQ(snapshotOf(root()), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TamperedFileTest,
    ::testing::Values(TamperCase {"SetsInfoByte", "setsInfo.kdx", false, Outcome::BadPassword},
        TamperCase {"MetadataByte", "clipboards/metadata.kdx", false, Outcome::SetReadsEmpty},
        TamperCase {"MetadataCut", "clipboards/metadata.kdx", true, Outcome::SetReadsEmpty},
        TamperCase {"ItemsByte", "", false, Outcome::ItemsUnreadable}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace quillbox::test
