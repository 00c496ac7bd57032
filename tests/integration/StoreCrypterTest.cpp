// Encrypting, decrypting and re-keying a whole store on real files.
#include "core/encryption/StoreCrypter.h"

#include "StoreCryptFixture.h"
#include "core/encryption/StoreCryptJournal.h"
#include "core/files/PrivateFiles.h"

#include <QCryptographicHash>

namespace quillbox::test {
namespace {

const QString kPassword = QStringLiteral("correct horse");
// The letters outside ASCII make the test depend on the password being turned into the same key
// bytes by the operation that seals with it and by the cipher that later reads with it.
const QString kNewPassword = QStringLiteral("battery staple ünïcode");

/// Every file and link under the store's parent folder with a digest of
/// its bytes: the store and anything an operation leaves beside it.
QMap<QString, QByteArray> snapshotBeside(const QString &root)
{
    QMap<QString, QByteArray> files;
    const QDir parent = QFileInfo(root).dir();
    // Links are listed but not followed into folders, and System brings in links whose target is
    // gone. Hidden takes in dot files, such as torn temporary writes.
    QDirIterator it(parent.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // isFile() follows links, so a link to a file is digested by its target's bytes. Folders,
        // links to folders and files that cannot be opened share one marker, so for those a
        // comparison shows just that the name is there.
        const QByteArray digest = it.fileInfo().isFile() && file.open(QIODevice::ReadOnly)
            ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
            : QByteArray("folder or link");
        files.insert(parent.relativeFilePath(path), digest);
    }
    return files;
}

// Gives each test a freshly filled plain store in its own temporary home, with its contents read
// back as the baseline in plain. Tests convert the store through run() and compare what
// readStore() then returns with that baseline.
class StoreCrypterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The instance ends with SetUp, so it does not hold the store open while a test converts
        // it.
        StoreInstance store {home.paths()};
        fillStore(store);
        root = store.manager->storeRoot();
        const std::optional<StoreContents> contents = readStore(home.paths(), nullptr);
        ASSERT_TRUE(contents);
        // Guards the baseline: if the records had not been read, later comparisons could pass with
        // nothing on either side. fillStore() puts four records in each of the two sets.
        ASSERT_EQ(contents->value(QStringLiteral("Work")).size(), 4);
        plain = *contents;
    }

    /// Runs one operation with \a cipher, recording the progress it shows.
    bool run(VXCrypt &crypt, bool decrypt, const QString &password)
    {
        StoreCrypter crypter(crypt, root);
        // Labels pile up over successive runs, so a test that checks them after a second run
        // clears them first. The maximum and the value are simply overwritten.
        crypter.setProgress({[this](const QString &label) { labels.append(label); },
            [this](int max) { maxValue = max; }, [this](int value) { lastValue = value; }});
        return crypter.decryptThenEncryptWith(decrypt, password);
    }

    TemporaryHome home;
    QString root;
    StoreContents plain;
    QStringList labels;
    // Starts at a value no real progress would report. If no callback ran, both numbers would
    // still be -1 and equal, so a test must also check that the maximum is large enough.
    int maxValue = -1;
    int lastValue = -1;
};

TEST_F(StoreCrypterTest, EncryptsDecryptsAndChangesThePasswordKeepingEveryClipboard)
{
    TestCipher cipher(kPassword);
    ASSERT_TRUE(run(cipher.crypt, false, kPassword));
    // One label for the whole operation, then an empty one at its end.
    EXPECT_EQ(labels, QStringList({QStringLiteral("Encrypting:"), QString()}));
    // The store has 8 records, so a maximum of 9 or more shows that the progress covers more than
    // one step for each record.
    EXPECT_GT(maxValue, 8);
    EXPECT_EQ(lastValue, maxValue);

    // Every store file sealed; only the writer's empty placeholders stay plain.
    const QStringList files = filesBelow(root);
    EXPECT_TRUE(files.contains(QStringLiteral("setsInfo.kdx")));
    EXPECT_TRUE(files.contains(QStringLiteral("clipboards/metadata.kdx")));
    for (const QString &file : files) {
        if (!file.endsWith(StoreFiles::EncryptedSuffix)) {
            EXPECT_EQ(QFileInfo(root + QLatin1Char('/') + file).size(), 0) << qPrintable(file) << " left plain";
        } else if (!file.endsWith(QStringLiteral("metadata.kdx")) && file.contains(QLatin1Char('/'))) {
            // Cuts off ".kdx", so "clipboards/abc.kdx" needs an empty "clipboards/abc" beside it,
            // which keeps the unique name taken. The metadata files and the top-level setsInfo
            // have fixed names and are left out of this check.
            EXPECT_TRUE(files.contains(file.chopped(4))) << qPrintable(file) << " has no placeholder";
        }
    }
    EXPECT_EQ(readStore(home.paths(), &cipher.crypt), plain);
    const TestCipher guess(QStringLiteral("guess"));
    EXPECT_EQ(readStore(home.paths(), &guess.crypt), std::nullopt);

    // A new password: the old one no longer opens anything.
    ASSERT_TRUE(run(cipher.crypt, true, kNewPassword));
    TestCipher renewed(kNewPassword);
    EXPECT_EQ(readStore(home.paths(), &renewed.crypt), plain);
    // Also shows that the operation leaves the caller's cipher with its old decrypting key: had it
    // been switched to the new password, this read would succeed.
    EXPECT_EQ(readStore(home.paths(), &cipher.crypt), std::nullopt);
    // The records refer to their items and previews by path, so a change of password must keep the
    // same set of file names.
    EXPECT_EQ(filesBelow(root), files);

    labels.clear();
    ASSERT_TRUE(run(renewed.crypt, true, QString()));
    EXPECT_EQ(labels, QStringList({QStringLiteral("Decrypting:"), QString()}));
    EXPECT_EQ(readStore(home.paths(), nullptr), plain);
    for (const QString &file : filesBelow(root))
        EXPECT_FALSE(file.endsWith(StoreFiles::EncryptedSuffix)) << qPrintable(file);
    // Nothing is left beside the store.
    EXPECT_EQ(QDir(QFileInfo(root).path()).entryList({QStringLiteral("Converted*")}, QDir::AllEntries | QDir::Hidden),
        QStringList {QStringLiteral("Converted")});
}

TEST_F(StoreCrypterTest, AWrongPasswordOrAMissingOneChangesNothing)
{
    TestCipher cipher(kPassword);
    ASSERT_TRUE(run(cipher.crypt, false, kPassword));
    // Taken once the store is sealed, so that the one comparison at the end covers all four
    // refused operations below.
    const QMap<QString, QByteArray> before = snapshotBeside(root);

    TestCipher wrong(QStringLiteral("wrong"));
    StoreCrypter decrypting(wrong.crypt, root);
    EXPECT_FALSE(decrypting.decryptThenEncryptWith(true, QString()));
    // Just the sets information is reported, not the whole list of sealed files: a wrong password
    // is noticed there, before the sets' own files count as failures.
    EXPECT_EQ(decrypting.failedFiles(), QStringList {root + QStringLiteral("/setsInfo.kdx")});
    EXPECT_FALSE(StoreCrypter(wrong.crypt, root).decryptThenEncryptWith(true, kNewPassword));
    FakeKeychain keychain;
    // No setKeyFrom() call and an empty keychain: this cipher has no key to decrypt with.
    VXCrypt keyless(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain, kCryptTestIterations);
    EXPECT_FALSE(StoreCrypter(keyless, root).decryptThenEncryptWith(true, QString()));
    // Encrypting a store that is already sealed would seal its files twice.
    EXPECT_FALSE(StoreCrypter(cipher.crypt, root).decryptThenEncryptWith(false, kNewPassword));

    EXPECT_EQ(snapshotBeside(root), before);
    const TestCipher reader(kPassword);
    EXPECT_EQ(readStore(home.paths(), &reader.crypt), plain);
}

TEST_F(StoreCrypterTest, DamagedSealedFileFailsTheWholeDecryption)
{
    TestCipher cipher(kPassword);
    ASSERT_TRUE(run(cipher.crypt, false, kPassword));
    // The metadata of the second set, "Work"; "Main" lives in "clipboards". The sets information
    // still opens, so the password is accepted and the failure comes from a file further in.
    const QString metadata = root + QStringLiteral("/clipboardsWork/metadata.kdx");
    QFile file(metadata);
    // ReadWrite keeps the existing bytes, where WriteOnly alone would empty the file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Every bit of the byte turned: writing a fixed byte left the file whole
    // whenever the ciphertext held that byte there already.
    ASSERT_TRUE(file.seek(60));
    char byte = 0;
    ASSERT_TRUE(file.getChar(&byte));
    // getChar() moved the position on to 61, so it must go back for the same byte to be
    // overwritten. A byte of 0x3A, for example, becomes 0xC5.
    ASSERT_TRUE(file.seek(60));
    ASSERT_TRUE(file.putChar(static_cast<char>(~byte)));
    // Closing flushes the changed byte to disk; the snapshot below reads the file through another
    // handle and must see the damage.
    file.close();
    const QMap<QString, QByteArray> before = snapshotBeside(root);

    StoreCrypter crypter(cipher.crypt, root);
    EXPECT_FALSE(crypter.decryptThenEncryptWith(true, QString()));
    EXPECT_EQ(crypter.failedFiles(), QStringList {metadata});
    EXPECT_EQ(snapshotBeside(root), before);
}

TEST_F(StoreCrypterTest, LeavesTheUsersFilesAndLinksAsTheyAreAndDropsInterruptedWrites)
{
    const QString other = home.filePath(QStringLiteral("elsewhere.txt"));
    ASSERT_TRUE(PrivateFiles::write(other, "someone else's"));
    ASSERT_TRUE(PrivateFiles::write(root + QStringLiteral("/notes.txt"), "the user's own"));
    ASSERT_TRUE(PrivateFiles::write(root + QStringLiteral("/clipboards/README"), "kept"));
    ASSERT_TRUE(QFile::link(other, root + QStringLiteral("/clipboards/link")));
    // A hidden name made of the target's name and a random ending, as a write that was cut off
    // leaves it. Unlike README beside it, it belongs to the store's writer and may be dropped.
    ASSERT_TRUE(PrivateFiles::write(root + QStringLiteral("/clipboards/.metadata.Ab12Cd"), "torn plain write"));

    TestCipher cipher(kPassword);
    ASSERT_TRUE(run(cipher.crypt, false, kPassword));
    const QStringList files = filesBelow(root);
    EXPECT_FALSE(files.contains(QStringLiteral("clipboards/.metadata.Ab12Cd")));
    EXPECT_FALSE(files.contains(QStringLiteral("notes.txt.kdx")));
    ASSERT_TRUE(run(cipher.crypt, true, QString()));

    const auto contentOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(contentOf(root + QStringLiteral("/notes.txt")), "the user's own");
    EXPECT_EQ(contentOf(root + QStringLiteral("/clipboards/README")), "kept");
    // The link must come back as a link with the same target, not as a copy of the file it points
    // to. The next check shows that nothing was sealed through it either.
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/clipboards/link")).symLinkTarget(), other);
    EXPECT_EQ(contentOf(other), "someone else's");
    EXPECT_EQ(readStore(home.paths(), nullptr), plain);
}

TEST_F(StoreCrypterTest, AStoreFolderThatIsALinkStaysALink)
{
    const QString real = home.filePath(QStringLiteral("synced/Quillbox"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(real).path()));
    // Moves the filled store away and puts a link in its place, so the operation still gets the
    // old path. The rename needs the parent folder to exist already, but not the target itself.
    ASSERT_TRUE(QDir().rename(root, real));
    ASSERT_TRUE(QFile::link(real, root));

    TestCipher cipher(kPassword);
    ASSERT_TRUE(run(cipher.crypt, false, kPassword));
    EXPECT_TRUE(QFileInfo(root).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(real + QStringLiteral("/setsInfo.kdx")));
    EXPECT_EQ(readStore(home.paths(), &cipher.crypt), plain);
    // Scratch and backup folders or a journal left next to the real folder, rather than next to
    // the link, would show up here.
    EXPECT_EQ(QDir(QFileInfo(real).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("Quillbox")});
}

// The states a process killed in each phase leaves, and what the next start
// makes of them. "old" and "new" mark which form a folder holds.
TEST(StoreCryptJournalTest, RecoversEveryStateAnOperationCanBeKilledIn)
{
    using Phase = StoreCryptJournal::Phase;
    using Recovery = StoreCryptJournal::Recovery;
    struct Case
    {
        const char *name;
        // Without a value no journal is written, as before an operation has recorded its first
        // phase.
        std::optional<Phase> phase;
        const char *store, *scratch, *backup; // nullptr: absent
        Recovery expected;
        const char *result;
    };
    // The journal's phase decides which form wins: up to Building the old store stays and the
    // scratch folder is thrown away; from Swapping on the new form is complete and the swap is
    // carried through. With the store absent, "new" in scratch and "old" in backup, recovery moves
    // scratch into place and removes the backup. If all three folders exist while swapping, it
    // refuses and leaves the store as it is.
    const Case cases[] = {
        {"no operation", std::nullopt, "old", nullptr, nullptr, Recovery::Nothing, "old"},
        {"clearing a stale scratch folder", std::nullopt, "old", "half", nullptr, Recovery::Nothing, "old"},
        {"building", Phase::Building, "old", "half", nullptr, Recovery::RolledBack, "old"},
        {"journal written, nothing built", Phase::Building, "old", nullptr, nullptr, Recovery::RolledBack, "old"},
        {"swap not started", Phase::Swapping, "old", "new", nullptr, Recovery::Finished, "new"},
        {"between the renames", Phase::Swapping, nullptr, "new", "old", Recovery::Finished, "new"},
        {"removing the backup", Phase::Swapping, "new", nullptr, "old", Recovery::Finished, "new"},
        {"backup removed", Phase::Swapping, "new", nullptr, nullptr, Recovery::Finished, "new"},
        {"store, backup and new form all there", Phase::Swapping, "x", "new", "old", Recovery::Failed, "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        const QString root = home.filePath(QStringLiteral("Converted"));
        const StoreCryptJournal journal(root);
        // Marks a folder by writing its form as the content of setsInfo, so reading that one file
        // later tells which folder ended up as the store.
        const auto place = [](const QString &folder, const char *form) {
            if (form) {
                ASSERT_TRUE(PrivateFiles::makeFolder(folder) &&
                    PrivateFiles::write(folder + QStringLiteral("/setsInfo"), form));
            }
        };
        place(root, c.store);
        place(journal.scratchFolder(), c.scratch);
        place(journal.backupFolder(), c.backup);
        if (c.phase) {
            ASSERT_TRUE(journal.write(*c.phase, QStringLiteral("decrypting")));
        }

        EXPECT_EQ(journal.recover(), c.expected);
        EXPECT_EQ(PrivateFiles::read(root + QStringLiteral("/setsInfo"), 16).data, QByteArray(c.result));
        if (c.expected != Recovery::Failed) {
            EXPECT_FALSE(QFileInfo::exists(journal.path()));
            // Holds for the stale scratch folder too: recovery reports Nothing there, yet must
            // have cleared it.
            EXPECT_FALSE(QFileInfo::exists(journal.scratchFolder()));
            EXPECT_FALSE(QFileInfo::exists(journal.backupFolder()));
            EXPECT_EQ(journal.recover(), Recovery::Nothing) << "a second start has nothing left to do";
        }
    }
}

} // namespace
} // namespace quillbox::test
