/*
 * Checks how StoreFiles puts CBOR values on disk and gets them back, plain or sealed by a cipher.
 * Tests write through archive() and read through unarchive(), and use the raw helpers to look at
 * or damage the bytes behind its back. The fixture sets up one current set folder, which decides
 * where items are looked up by name and whose metadata updates the recorded read time. With
 * encryption on, the same path stands for a file with the suffix ".kdx", so raw access has to add
 * it. Refused or unreadable files show up as an empty optional.
 */
#include "core/store/StoreFiles.h"

#include "PipeWriter.h"
#include "RecordFixtures.h"
#include "TemporaryHome.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace quillbox {
namespace {

using test::str;

// Reads past StoreFiles, so a sealed file gives its sealed bytes. A file that cannot be opened
// gives the same empty array as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the content in place and reports success only if every byte was accepted. Opening
// follows links, unlike the writes made by StoreFiles.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// A file of exactly \a size bytes that is one well-formed CBOR byte string,
// sparse, so that only a reader that ignores the size pays for it.
bool writeByteStringFile(const QString &path, qint64 size)
{
    QByteArray header(9, '\0');
    header[0] = char(0x5b); // a byte string with an eight-byte length
    // The length counts the bytes after the nine of the header: a file of 1009 bytes announces
    // 1000. The size must therefore be at least nine.
    qToBigEndian<quint64>(quint64(size - header.size()), header.data() + 1);
    QFile file(path);
    // Growing the file by resize() supplies the remaining bytes as zeros without writing them.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(header) == header.size() &&
        file.resize(size);
}

// Gives only the permission bits. For a missing file the zeroed structure stays as it is and the
// result is 0, which fails a comparison with 0600. stat() follows links, so for a link this is the
// mode of its target.
mode_t modeOf(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

class StoreFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setFolder = home.filePath(str("store/clipboards"));
        ASSERT_TRUE(QDir().mkpath(setFolder));
        // Must come before tests that fetch items by name or compare read times, as both depend on
        // the current folder.
        files.setCurrentClipboardSetPath(setFolder);
    }

    QString inSet(const char *name) const { return QDir(setFolder).filePath(str(name)); }

    test::TemporaryHome home;
    test::FakeCipher cipher;
    // Holds the address of the cipher, so the cipher is declared first and outlives it. Encryption
    // is off until a test switches it on.
    StoreFiles files {&cipher};
    QString setFolder;
    const QCborValue record = test::everyKeyRecord().toCbor();
};

TEST_F(StoreFilesTest, PlainArchiveIsPrivateAndReadsBack)
{
    const QString path = inSet("metadata");
    ASSERT_TRUE(files.archive(QCborArray {record}, path));

    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_FALSE(QFile::exists(path + str(".kdx")));
    EXPECT_EQ(files.unarchive(path), QCborValue(QCborArray {record}));
    // A missing file is an ordinary empty answer, the same as for a damaged one.
    EXPECT_FALSE(files.unarchive(inSet("missing")));
}

TEST_F(StoreFilesTest, EncryptedStoreWritesOnlyTheSealedFile)
{
    files.setEncrypted(true);
    const QString path = inSet("Ab12Cd");
    ASSERT_TRUE(files.archive(record, path));

    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(modeOf(path + str(".kdx")), 0600u);
    // The key "displayItem" would be readable in the raw bytes if the record had been stored as
    // plain CBOR.
    EXPECT_FALSE(readFile(path + str(".kdx")).contains("displayItem"));
    EXPECT_EQ(files.unarchive(path), record);
    // Nothing decrypted is left behind anywhere in the home folder.
    EXPECT_FALSE(QFile::exists(home.filePath(str(".DecryptedClipboardData"))));

    // With the sealed file gone nothing may be found, which shows that no second copy serves the
    // read.
    QFile::remove(path + str(".kdx"));
    EXPECT_FALSE(files.unarchive(path));
}

TEST_F(StoreFilesTest, EncryptionFailuresWriteNothing)
{
    files.setEncrypted(true);
    cipher.failEncrypt = true;
    EXPECT_FALSE(files.archive(record, inSet("a")));
    // The folder stays empty: a failed encryption must not fall back to writing the plain value.
    EXPECT_TRUE(QDir(setFolder).isEmpty());

    // Encryption switched on without a cipher has to fail as well, since a plain file would break
    // what the setting promises.
    StoreFiles noCipher;
    noCipher.setEncrypted(true);
    EXPECT_FALSE(noCipher.archive(record, inSet("b")));
    EXPECT_TRUE(QDir(setFolder).isEmpty());

    // A sealed file that the current key cannot open, and a plain file where a
    // sealed one was expected, both read as nothing.
    cipher.failEncrypt = false;
    ASSERT_TRUE(files.archive(record, inSet("c")));
    test::FakeCipher otherKey('z');
    files.setCipher(&otherKey);
    EXPECT_FALSE(files.unarchive(inSet("c")));
    // The right key is put back so that the next check fails because of the file's content and not
    // because of the key. It also ends the use of the local cipher before that goes out of scope.
    files.setCipher(&cipher);
    // Plain CBOR under the sealed name: it would parse if the reader skipped decryption.
    ASSERT_TRUE(writeFile(inSet("d.kdx"), record.toCbor()));
    EXPECT_FALSE(files.unarchive(inSet("d")));
}

TEST_F(StoreFilesTest, DamagedFilesReadAsNothing)
{
    for (const bool encrypted : {false, true}) {
        files.setEncrypted(encrypted);
        const QString path = inSet("metadata");
        const QString onDisk = encrypted ? path + str(".kdx") : path;
        ASSERT_TRUE(files.archive(QCborArray {record, record}, path));
        const QByteArray valid = readFile(onDisk);

        // Every proper prefix is tried, from the empty file to one byte short. An array of two
        // records is complete only with its last byte, so no prefix may be accepted.
        for (qsizetype length = 0; length < valid.size(); ++length) {
            ASSERT_TRUE(writeFile(onDisk, valid.left(length)));
            EXPECT_FALSE(files.unarchive(path)) << "encrypted " << encrypted << ", cut at " << length;
        }
        // One byte after a complete value must also make the file unreadable; a parser that stops
        // at the end of the first value would miss it.
        ASSERT_TRUE(writeFile(onDisk, valid + '\0'));
        EXPECT_FALSE(files.unarchive(path)) << "trailing byte, encrypted " << encrypted;
    }

    // Random bytes: most are rejected, none may crash or hang.
    files.setEncrypted(false);
    // The fixed seed gives the same noise on each run, so a failing round can be repeated.
    QRandomGenerator random(20240601);
    for (int round = 0; round < 2000; ++round) {
        // The upper bound is exclusive, so the noise is 1 to 63 bytes long.
        QByteArray noise(random.bounded(1, 64), Qt::Uninitialized);
        for (char &c : noise)
            c = static_cast<char>(random.bounded(256));
        ASSERT_TRUE(writeFile(inSet("noise"), noise));
        // Noise can be valid CBOR by chance, for example a single zero byte is the integer 0. Such
        // a value goes on to the record parser, which has to cope with it too; its answer does not
        // matter.
        if (const auto value = files.unarchive(inSet("noise")))
            (void)ClipboardEntry::fromCbor(*value);
    }
}

TEST_F(StoreFilesTest, ReadTimesTrackOnlyTheCurrentMetadataAndSetsInfo)
{
    // The starting value of both times, used below to tell "not touched" from "recorded".
    const QDateTime past = files.lastReadTimeCurrentClipboards();
    EXPECT_EQ(files.lastReadTimeSetsInfo(), past);

    const QString otherSet = home.filePath(str("store/clipboardsWork"));
    ASSERT_TRUE(QDir().mkpath(otherSet));
    // A metadata file of another set, and below it an items file in the current set, must leave
    // both times alone.
    ASSERT_TRUE(files.archive(QCborArray {}, otherSet + str("/metadata")));
    ASSERT_TRUE(files.archive(record, inSet("Xy12Zw")));
    EXPECT_EQ(files.lastReadTimeCurrentClipboards(), past);
    EXPECT_EQ(files.lastReadTimeSetsInfo(), past);

    files.setEncrypted(true);
    ASSERT_TRUE(files.archive(QCborArray {}, inSet("metadata")));
    ASSERT_TRUE(files.archive(QCborMap {}, home.filePath(str("store/setsInfo"))));
    // The recorded time is that of the file really written, which carries the suffix while
    // encryption is on.
    EXPECT_EQ(files.lastReadTimeCurrentClipboards(), QFileInfo(inSet("metadata.kdx")).lastModified());
    EXPECT_EQ(files.lastReadTimeSetsInfo(), QFileInfo(home.filePath(str("store/setsInfo.kdx"))).lastModified());
    // This function takes the path literally and adds no suffix, and only the sealed file exists
    // here.
    EXPECT_FALSE(StoreFiles::modificationTime(inSet("metadata")));

    files.resetLastReadTimes();
    EXPECT_EQ(files.lastReadTimeSetsInfo(), past);
    // Reading records the time just as writing does, so the value moves on from the starting one
    // after the reset.
    ASSERT_TRUE(files.unarchive(inSet("metadata")));
    EXPECT_GT(files.lastReadTimeCurrentClipboards(), past);
}

TEST_F(StoreFilesTest, RandomPathsAreNewPrivateEmptyFiles)
{
    const auto first = StoreFiles::randomPathinDir(setFolder);
    // The first file already exists when the second name is chosen, so the two must differ.
    const auto second = StoreFiles::randomPathinDir(setFolder);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const QString &path : {*first, *second}) {
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QFileInfo(setFolder).absoluteFilePath());
        EXPECT_EQ(info.fileName().size(), 6);
        EXPECT_TRUE(info.suffix().isEmpty());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(modeOf(path), 0600u);
    }
    // A missing folder is not created on the way; the call just gives no path.
    EXPECT_FALSE(StoreFiles::randomPathinDir(home.filePath(str("no/such/folder"))));
}

TEST_F(StoreFilesTest, ItemsComeBackFromTheCurrentSetByName)
{
    const ClipboardItems items = *test::everyKeyRecord().items();
    ASSERT_TRUE(files.archive(items.toCbor(), inSet("It3msA")));

    // Only the name counts: the folder may be another computer's.
    ClipboardEntry entry(str("x"));
    // Only the last component, "It3msA", is used, and it is looked up in the current set folder.
    entry.setItemsPath(str("/Users/someone/Dropbox/Apps/Quillbox/clipboards/It3msA"));
    ASSERT_TRUE(files.getItemsFromPathIfNeeded(entry));
    EXPECT_EQ(entry.items(), items);

    // Already present: the file is not read again.
    QFile::remove(inSet("It3msA"));
    EXPECT_TRUE(files.getItemsFromPathIfNeeded(entry));

    // Well-formed CBOR of the wrong type: a map where an array of items is expected.
    ASSERT_TRUE(files.archive(QCborMap {}, inSet("NotArr")));
    const struct
    {
        const char *name;
        std::optional<QString> itemsPath;
    } failing[] = {
        {"no itemsPath", std::nullopt},
        {"missing file", str("It3msA")},
        {"not an items array", str("NotArr")},
        {"placeholder file", str("..")},
    };
    for (const auto &c : failing) {
        ClipboardEntry without(str("x"));
        if (c.itemsPath)
            without.setItemsPath(*c.itemsPath);
        EXPECT_FALSE(files.getItemsFromPathIfNeeded(without)) << c.name;
        // A failed load must leave the entry without items, not with an empty list that would pass
        // for loaded.
        EXPECT_FALSE(without.items()) << c.name;
    }
}

TEST_F(StoreFilesTest, DeletingRemovesItemsAndPreviewFilesOnly)
{
    for (const bool encrypted : {false, true}) {
        files.setEncrypted(encrypted);
        const QString suffix = encrypted ? str(".kdx") : QString();
        QList<ClipboardEntry> clipboards;
        for (const char *name : {"Items1", "Items2"}) {
            ASSERT_TRUE(files.archive(QCborArray {}, inSet(name)));
            clipboards.append(ClipboardEntry(str("x")));
            // The folder in this path does not exist in the store, so deletion has to find the
            // items by name in the current set, as reading does.
            clipboards.last().setItemsPath(str("/old/place/") + str(name));
            // An empty preview path means there is no preview file to delete.
            clipboards.last().setToolTipImagePath(QString());
        }
        ASSERT_TRUE(files.archive(QByteArrayLiteral("png"), inSet("Previw")));
        clipboards.last().setToolTipImagePath(inSet("Previw"));
        ASSERT_TRUE(files.archive(QCborArray {}, inSet("metadata")));

        files.deleteAllClipboardItems(clipboards);

        EXPECT_EQ(QDir(setFolder).entryList(QDir::Files), QStringList {str("metadata") + suffix}) << encrypted;
        // Only files are deleted; the entries in the list keep their paths.
        EXPECT_TRUE(clipboards.last().itemsPath());
        // Otherwise the plain metadata of the first round would appear beside the sealed one in
        // the second round's listing.
        QFile::remove(inSet("metadata") + suffix);
    }
}

TEST_F(StoreFilesTest, ReadsDuringABackgroundWriteSeeWholeFiles)
{
    // The set writer runs on a worker thread while the main thread reads the
    // same file and the recorded times: a reader sees the old file or the new
    // one, never part of either.
    const QString path = inSet("metadata");
    // One record against six: a mixture of the two files equals neither value, so a torn read is
    // noticed.
    const QCborValue small = QCborArray {record};
    const QCborValue large = QCborArray {record, record, record, record, record, record};
    // The file exists before the threads start, so an empty answer in the loop is always a
    // failure.
    ASSERT_TRUE(files.archive(small, path));

    std::atomic<bool> writing = true;
    std::atomic<int> failedWrites = 0;
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            // Even rounds write the large value and odd ones the small, so each write changes the
            // content.
            if (!files.archive(i % 2 ? small : large, path))
                ++failedWrites;
        }
        // Set after the last write; this is what ends the reading loop below.
        writing = false;
    });
    int reads = 0;
    while (writing) {
        const auto value = files.unarchive(path);
        const bool whole = value && (*value == small || *value == large);
        EXPECT_TRUE(whole);
        if (!whole)
            break; // the writer must still be joined
        EXPECT_TRUE(files.lastReadTimeCurrentClipboards().isValid());
        ++reads;
    }
    writer.join();
    EXPECT_EQ(failedWrites, 0);
    // If the writer finished before the first read, the loop would have checked nothing.
    EXPECT_GT(reads, 0);
}

// What another program, or anyone who can write a shared store, may leave in
// place of a store file: it reads as nothing, and nothing outside the store
// is read, and nothing blocks or fills memory.
TEST_F(StoreFilesTest, OnlyRegularFilesOfTheirKindsSizeAreRead)
{
    // The content is valid throughout, so a refusal can come only from the kind of file it is
    // found in.
    const QByteArray valid = QCborArray {record}.toCborValue().toCbor();
    const QString outside = home.filePath(str("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeFile(outside + str("/metadata"), valid));

    ASSERT_TRUE(QFile::link(outside + str("/metadata"), inSet("metadata")));
    EXPECT_FALSE(files.unarchive(inSet("metadata"))) << "a link to a file outside the store";

    test::PipeWriter pipe(inSet("pipe"), valid);
    ASSERT_TRUE(pipe.ok());
    EXPECT_FALSE(files.unarchive(inSet("pipe"))) << "a named pipe";
    pipe.release();

    // A set folder is the store's own: one that is a link is not looked into.
    const QString linkedSet = home.filePath(str("store/clipboardsLinked"));
    // The metadata inside is a regular, readable file; only the folder on the way to it is a link.
    ASSERT_TRUE(QFile::link(outside, linkedSet));
    EXPECT_FALSE(files.unarchive(linkedSet + str("/metadata"))) << "a set folder that is a link";

    // Each kind has its size: up to it a file reads, one byte more it does not.
    const QString setsInfo = home.filePath(str("store/setsInfo"));
    // No limit is passed here, so the smaller bound for sets information has to be applied by
    // unarchive() itself; previews pass theirs.
    ASSERT_TRUE(writeByteStringFile(setsInfo, StoreFiles::kMaxSetsInfoSize + 1));
    EXPECT_FALSE(files.unarchive(setsInfo)) << "sets information too large";
    ASSERT_TRUE(writeByteStringFile(inSet("preview"), StoreFiles::kMaxPreviewSize + 1));
    EXPECT_FALSE(files.unarchive(inSet("preview"), StoreFiles::kMaxPreviewSize)) << "preview too large";
    // The same kind of content, one byte shorter, reads. That shows the refusal above came from
    // the size and not from a malformed value.
    ASSERT_TRUE(writeByteStringFile(inSet("preview"), StoreFiles::kMaxPreviewSize));
    EXPECT_TRUE(files.unarchive(inSet("preview"), StoreFiles::kMaxPreviewSize)) << "preview of the largest size";
    ASSERT_TRUE(writeByteStringFile(inSet("items"), StoreFiles::kMaxFileSize + 1));
    EXPECT_FALSE(files.unarchive(inSet("items"))) << "items file too large";
}

TEST_F(StoreFilesTest, WritesReplaceALinkAndNeverWriteThroughIt)
{
    const QString outside = home.filePath(str("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeFile(outside + str("/precious"), "not the store's"));

    ASSERT_TRUE(QFile::link(outside + str("/precious"), inSet("metadata")));
    ASSERT_TRUE(files.archive(QCborArray {record}, inSet("metadata")));
    EXPECT_EQ(readFile(outside + str("/precious")), QByteArray("not the store's"));
    // Checked besides the mode, because modeOf() follows links and could not tell a link from a
    // regular file.
    EXPECT_FALSE(QFileInfo(inSet("metadata")).isSymLink());
    EXPECT_EQ(modeOf(inSet("metadata")), 0600u);
    EXPECT_EQ(files.unarchive(inSet("metadata")), QCborValue(QCborArray {record}));

    // Nothing is created or written in a set folder that is a link.
    const QString linkedSet = home.filePath(str("store/clipboardsLinked"));
    ASSERT_TRUE(QFile::link(outside, linkedSet));
    EXPECT_FALSE(files.archive(QCborArray {record}, linkedSet + str("/metadata")));
    EXPECT_FALSE(StoreFiles::randomPathinDir(linkedSet));
    // Hidden files are listed too, so a temporary file with a leading dot would also be found.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList {str("precious")});
}

} // namespace
} // namespace quillbox
