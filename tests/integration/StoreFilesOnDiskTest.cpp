/*
 * Runs a clipboard store on real files in a temporary home and compares what the manager reports
 * with what lies in the folder. A test captures records into memory, lets a save hand them to the
 * writer, and then reads them back through a second instance, through savedClipboardsForName(), or
 * straight from the directory. Saves run in the background, so file checks come after saveNow() or
 * waitForSaves(). Later tests first put foreign files, links, damaged metadata or a damaged sets
 * file in place, and check both the reported result and what is left untouched.
 */
#include "StoreFixture.h"
#include "core/files/PrivateFiles.h"

#include <QCborArray>
#include <QCborMap>
#include <QMutex>
#include <QTest>

#include <sys/stat.h>

namespace quillbox::test {
namespace {

// GoogleTest builds a new fixture object for each test, so no test sees the store of another.
class StoreOnDiskTest : public ::testing::Test
{
protected:
    void SetUp() override { first.createAndOpen(); }
    QString mainFolder() const { return first.manager->filePathForClipboardSet(QStringLiteral("Main")); }

    // Must stay above `first`, which is built from its paths. Members are destroyed in reverse
    // order, so the instance goes before its home does.
    TemporaryHome home;
    StoreInstance first {home.paths()};
};

TEST_F(StoreOnDiskTest, TwoInstancesSeeEachOtherAndNeverReloadTheirOwnWrites)
{
    // Opened before anything is captured, so this instance holds an empty list and can learn of
    // the record only by noticing the change on disk.
    StoreInstance second {home.paths()};
    ASSERT_EQ(second.manager->openStore(), ClipboardSetManager::OpenResult::Opened);

    first.capture(QStringLiteral("from first"));
    first.saveNow();
    // Our own write is ours: a new record added since stays.
    first.capture(QStringLiteral("unsaved"));
    // Taking our own write for a foreign change would reload the list from disk and lose
    // "unsaved", which is only in memory.
    ASSERT_EQ(first.manager->checkForChangedSetsOrClipboards(), ClipboardSetManager::OpenResult::Opened);
    EXPECT_EQ(
        texts(first.manager->clipboards()), QStringList({QStringLiteral("unsaved"), QStringLiteral("from first")}));

    ASSERT_EQ(second.manager->checkForChangedSetsOrClipboards(), ClipboardSetManager::OpenResult::Opened);
    EXPECT_EQ(texts(second.manager->clipboards()), QStringList {QStringLiteral("from first")});
    // The text came with the metadata, while the items sit in a file of their own. This shows that
    // a record written by the other instance can be filled in too.
    ASSERT_TRUE(second.manager->files().getItemsFromPathIfNeeded(second.manager->clipboards()[0]));

    first.saveNow();
    second.manager->checkForChangedSetsOrClipboards();
    EXPECT_EQ(second.manager->clipboards().size(), 2);
}

TEST_F(StoreOnDiskTest, DeletedSetsInfoIsNotAChange)
{
    QFile::remove(first.manager->setsInfoPath());
    // Neither StoreMissing nor SetsInfoCorrupt: the information already in memory stays valid
    // while its file is gone.
    EXPECT_EQ(first.manager->checkForChangedSetsOrClipboards(), ClipboardSetManager::OpenResult::Opened);
    const SetsInfo *info = first.manager->setsInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->sets.size(), 1);
}

TEST_F(StoreOnDiskTest, WriteGoesToTheSetThatWasCurrentWhenScheduled)
{
    // Adding a set leaves Main current, so the capture below still belongs to Main.
    first.addSet(QStringLiteral("Work"));
    first.capture(QStringLiteral("for main"));
    first.manager->saveCurrentClipboardSet();
    // Switches while the save may still be pending. A writer that asked for the current set only
    // when it ran would put "for main" into Work.
    first.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Work"), false);
    first.manager->waitForSaves();
    EXPECT_TRUE(first.manager->clipboards().isEmpty());
    EXPECT_EQ(
        texts(first.manager->savedClipboardsForName(QStringLiteral("Main"))), QStringList {QStringLiteral("for main")});
    EXPECT_TRUE(first.manager->savedClipboardsForName(QStringLiteral("Work")).isEmpty());
    EXPECT_EQ(first.manager->filePathForClipboardSet(QStringLiteral("Work")),
        first.manager->storeRoot() + QStringLiteral("/clipboardsWork"));
}

TEST_F(StoreOnDiskTest, WriterKeepsReferencedFilesAndDropsStrays)
{
    first.capture(QStringLiteral("a"));
    first.saveNow();
    // Only the bare name is kept, because entryList() below returns names without their folder.
    const QString kept = QFileInfo(*first.manager->clipboards().at(0).itemsPath()).fileName();
    QFile stray(QDir(mainFolder()).filePath(QStringLiteral("stray")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    // Cleaning up is part of a write, so a second save is needed before the stray can go.
    first.capture(QStringLiteral("b"));
    first.saveNow();
    QStringList files = QDir(mainFolder()).entryList(QDir::Files);
    EXPECT_TRUE(files.contains(kept));
    EXPECT_FALSE(files.contains(QStringLiteral("stray")));
    EXPECT_EQ(files.size(), 3); // metadata and two items files
    EXPECT_FALSE(first.manager->clipboards().at(0).items()); // handed back: items now live on disk
}

TEST_F(StoreOnDiskTest, TrimmedFilesOutliveTheMetadataThatNamesThem)
{
    // With room for two, the third capture pushes out the oldest: mid, old becomes new, mid.
    first.preferences.saveCount = 2;
    first.capture(QStringLiteral("old"));
    first.capture(QStringLiteral("mid"));
    first.saveNow();
    // The newest record comes first, so "old" is at index 1. Its path is noted now because the
    // trim takes the record out of the list.
    const QString oldItems = *first.manager->clipboards().at(1).itemsPath();
    first.capture(QStringLiteral("new")); // trims "old"
    // Until the next write the metadata on disk still names its items file.
    for (ClipboardEntry &record : first.manager->savedClipboardsForName(QStringLiteral("Main")))
        EXPECT_TRUE(first.manager->files().getItemsFromPathIfNeeded(record)) << qPrintable(record.displayText());
    first.saveNow();
    EXPECT_FALSE(QFileInfo::exists(oldItems));
    EXPECT_EQ(QDir(mainFolder()).entryList(QDir::Files).size(), 3); // metadata and two items files
}

TEST_F(StoreOnDiskTest, ScheduledSavesCoalesceIntoOneWrite)
{
    const QString metadata = QDir(mainFolder()).filePath(QStringLiteral("metadata"));
    // The file exists since the store was created, so its modification time serves as the mark
    // that no write has happened yet.
    const std::optional<QDateTime> created = StoreFiles::modificationTime(metadata);
    ASSERT_TRUE(created);
    // Listed newest first, as the store returns it; the loop runs backwards and captures a, b, c.
    const QStringList burst {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")};
    for (auto it = burst.crbegin(); it != burst.crend(); ++it) {
        first.capture(*it);
        first.manager->scheduleSave();
        // qWait() runs the event loop, so a save timer that was already due would fire here and
        // fail the next check.
        QTest::qWait(20);
        EXPECT_EQ(StoreFiles::modificationTime(metadata), created) << "written before the burst ended";
    }
    // The first write that lands already holds the whole burst.
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoreFiles::modificationTime(metadata) != created; }, 10000));
    // A new modification time shows only that the metadata has landed. The item paths and the
    // changed flag checked below are the manager's own state, so the save must have finished
    // completely.
    first.manager->waitForSaves();
    EXPECT_EQ(texts(first.manager->savedClipboardsForName(QStringLiteral("Main"))), burst);
    for (const ClipboardEntry &record : first.manager->clipboards())
        EXPECT_TRUE(record.itemsPath()) << qPrintable(record.displayText());
    EXPECT_FALSE(first.manager->clipboardsChanged());
}

TEST_F(StoreOnDiskTest, LockedOnlyWritesLockedRecords)
{
    first.preferences.lockedOnly = true;
    first.capture(QStringLiteral("loose"));
    first.capture(QStringLiteral("kept"));
    first.manager->lockClipboard(first.manager->clipboards()[0]);
    first.saveNow();
    EXPECT_EQ(
        texts(first.manager->savedClipboardsForName(QStringLiteral("Main"))), QStringList {QStringLiteral("kept")});
    // The metadata and one items file: the loose record leaves no items behind either.
    EXPECT_EQ(QDir(mainFolder()).entryList(QDir::Files).size(), 2);
}

TEST_F(StoreOnDiskTest, StoreIsPrivate)
{
    first.capture(QStringLiteral("secret"));
    first.saveNow();
    // The keyword is required, since stat is also the name of the function called below.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(first.manager->storeRoot()).constData(), &info), 0);
    // st_mode also holds the file type, so the mask leaves just the permission bits: 0700 for the
    // folder and 0600 for its files, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const QString &name : QDir(mainFolder()).entryList(QDir::Files)) {
        ASSERT_EQ(::stat(QFile::encodeName(QDir(mainFolder()).filePath(name)).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << qPrintable(name);
    }
}

TEST_F(StoreOnDiskTest, SavingOffBringsEverythingIntoMemoryAndRemovesTheStore)
{
    first.capture(QStringLiteral("stays"));
    first.saveNow();
    // After the save the record's items live only on disk, so they must be read back before the
    // folder is removed; otherwise the record would be left without content.
    first.manager->doSaveClipboardsOff();
    EXPECT_FALSE(QFileInfo::exists(first.manager->storeRoot()));
    ASSERT_EQ(first.manager->clipboards().size(), 1);
    EXPECT_TRUE(first.manager->clipboards().at(0).items());
    EXPECT_FALSE(first.manager->clipboards().at(0).itemsPath());
}

// The store's root will be a folder shared with others: switching saving
// off takes the store's own files and folders, and nothing else in it.
TEST_F(StoreOnDiskTest, SavingOffRemovesOnlyWhatTheStoreIsMadeOf)
{
    first.addSet(QStringLiteral("Work"));
    first.capture(QStringLiteral("stays in memory"));
    first.saveNow();
    const QString root = first.manager->storeRoot();
    const QString work = first.manager->filePathForClipboardSet(QStringLiteral("Work"));
    // Makes sure the folder is there, so that its absence at the end proves a removal.
    ASSERT_TRUE(QDir().mkpath(work));
    // One file beside the sets information, one in a folder that is no set, and one inside a set's
    // own folder.
    const QStringList others {root + QStringLiteral("/notes.txt"), root + QStringLiteral("/Photos/beach.png"),
        mainFolder() + QStringLiteral("/README.md")};
    for (const QString &path : others) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's");
    }

    first.manager->doSaveClipboardsOff();
    for (const QString &path : others)
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    EXPECT_FALSE(QFileInfo::exists(first.manager->setsInfoPath()));
    EXPECT_FALSE(QFileInfo::exists(work));
    // Main's folder survives only because of the foreign file; the metadata and items file are
    // gone. Hidden files are listed too, so a leftover dot file would show.
    EXPECT_EQ(QDir(mainFolder()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("README.md")});
    ASSERT_EQ(first.manager->clipboards().size(), 1);
    EXPECT_TRUE(first.manager->clipboards().at(0).items());
}

// A set folder that is a link would have the writer list, fill and clean a
// folder outside the store.
TEST_F(StoreOnDiskTest, TheWriterNeverWorksInASetFolderThatIsALink)
{
    const QString outside = home.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile precious(outside + QStringLiteral("/precious.txt"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("someone else's");
    precious.close();
    // Group access is granted on purpose: if the writer made this folder private like its own, the
    // permission check below would notice.
    ASSERT_TRUE(QFile::setPermissions(outside,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
            QFileDevice::ExeGroup));
    const QString linked = first.manager->filePathForClipboardSet(QStringLiteral("Work"));
    ASSERT_TRUE(QFile::link(outside, linked));

    ClipboardList list {textRecord(QStringLiteral("new"))};
    first.manager->writeClipboards(list, linked);
    // One comparison covers both dangers: an extra name means the writer filled the folder, a
    // missing one that it cleaned it.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("precious.txt")});
    EXPECT_EQ(QFileInfo(outside).permissions() & QFileDevice::ReadGroup, QFileDevice::ReadGroup);
    EXPECT_TRUE(list.at(0).items()) << "the record keeps its items for a later write";
}

// The folders flushed after a rename, as the writer (on its own thread) reports them.
struct SyncedFolders
{
    // Static because the hook is a static function with no object to reach. The mutex guards the
    // list between the writer's thread and the test's.
    static QMutex mutex;
    static QStringList folders;
    static void record(const QString &folder)
    {
        const QMutexLocker lock(&mutex);
        folders.append(QDir::cleanPath(folder));
    }
    SyncedFolders() { PrivateFiles::setFolderSyncedHook(&record); }
    ~SyncedFolders()
    {
        // Unhooked before the list is emptied, so that later flushes do not add to it. The list
        // outlives this object and would otherwise carry over into the next one.
        PrivateFiles::setFolderSyncedHook(nullptr);
        folders.clear();
    }
    // A copy's destructor would remove the hook while the original still relies on it.
    SyncedFolders(const SyncedFolders &) = delete;
    SyncedFolders &operator=(const SyncedFolders &) = delete;
    QStringList taken()
    {
        const QMutexLocker lock(&mutex);
        // Empties the list as it returns it, so the next call reports only folders flushed in
        // between.
        return std::exchange(folders, {});
    }
};
QMutex SyncedFolders::mutex;
QStringList SyncedFolders::folders;

// A rename reaches the disk only with its folder: without flushing it, a
// power cut after a save can bring back the old metadata or none at all.
TEST_F(StoreOnDiskTest, EverySaveFlushesTheFolderItRenamedInto)
{
    // Installed after SetUp(), so flushes from creating the store are not counted.
    SyncedFolders synced;
    first.capture(QStringLiteral("kept through a power cut"));
    first.saveNow();
    const QStringList folders = synced.taken();
    // The items file and then the metadata, both renamed into the set's folder.
    EXPECT_GE(folders.count(QDir::cleanPath(mainFolder())), 2) << qPrintable(folders.join(u' '));

    // The sets information, renamed into the store's root.
    first.addSet(QStringLiteral("Work"));
    // The earlier taken() cleared the list, so a root folder found here was flushed by addSet().
    EXPECT_TRUE(synced.taken().contains(QDir::cleanPath(first.manager->storeRoot())));
}

// A metadata file is hostile input: neither its size nor its kind may make
// setting it aside cost more than a metadata file of ours can.
TEST_F(StoreOnDiskTest, SettingAnUnreadableMetadataAsideStaysWithinTheSizeOfOne)
{
    const QString metadata = QDir(mainFolder()).filePath(QStringLiteral("metadata"));
    const QString corrupt = metadata + QStringLiteral(".corrupt");
    struct stat info = {};

    // Larger than a metadata file may be, and sparse: moved aside whole, not copied.
    {
        QFile huge(metadata);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(huge.resize(StoreFiles::kMaxFileSize + 1));
    }
    ASSERT_EQ(::stat(QFile::encodeName(metadata).constData(), &info), 0);
    // A rename keeps the inode number, while a copy would get a new one.
    const ino_t hugeFile = info.st_ino;
    // Reading is what sets the bad file aside; the result is an empty set.
    EXPECT_TRUE(first.manager->savedClipboardsForName(QStringLiteral("Main")).isEmpty());
    ASSERT_EQ(::stat(QFile::encodeName(corrupt).constData(), &info), 0);
    EXPECT_EQ(info.st_ino, hugeFile) << "copied rather than moved";
    EXPECT_FALSE(QFileInfo::exists(metadata));
    // Read again, as the next start does: nothing more is kept.
    EXPECT_TRUE(first.manager->savedClipboardsForName(QStringLiteral("Main")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(corrupt + QStringLiteral(".1")));

    // An empty metadata beside a kept copy that is a link to an endless device:
    // the link is neither followed nor replaced, and the copy goes beside it.
    ASSERT_TRUE(QFile::remove(corrupt));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), corrupt));
    {
        QFile empty(metadata);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(first.manager->savedClipboardsForName(QStringLiteral("Main")).isEmpty());
    EXPECT_EQ(QFileInfo(corrupt).symLinkTarget(), QStringLiteral("/dev/zero"));
    // lstat() does not follow links, so a regular file here really is a file and not another link.
    ASSERT_EQ(::lstat(QFile::encodeName(corrupt + QStringLiteral(".1")).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

struct CorruptCase
{
    const char *name;
    // A byte array carries its own length, so a case may hold zero bytes or nothing at all.
    QByteArray bytes;
};

// Inherits SetUp() as well, so each case damages a newly created store.
class CorruptMetadataTest : public StoreOnDiskTest, public ::testing::WithParamInterface<CorruptCase>
{
};

TEST_P(CorruptMetadataTest, ReadsAsEmptySet)
{
    QFile file(QDir(mainFolder()).filePath(QStringLiteral("metadata")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(GetParam().bytes);
    file.close();
    // Checked twice: by reading the set from disk here, and below through the change check of an
    // instance that is already running.
    EXPECT_TRUE(first.manager->savedClipboardsForName(QStringLiteral("Main")).isEmpty());
    first.manager->checkForChangedSetsOrClipboards();
    EXPECT_TRUE(first.manager->clipboards().isEmpty());
}

// The last two bytes encode the text "x", a length byte and the letter. Without them the map
// announces one pair but ends after the key.
const QByteArray kTruncated =
    QCborValue(QCborArray {QCborMap {{QStringLiteral("displayItem"), QStringLiteral("x")}}}).toCbor().chopped(2);

// The explicit length 9 is needed because the literal contains a zero byte, where a plain C string
// would stop. The last two cases are well-formed CBOR of the wrong shape, so decoding alone does
// not reject them.
INSTANTIATE_TEST_SUITE_P(Table, CorruptMetadataTest,
    ::testing::Values(CorruptCase {"Empty", QByteArray()}, CorruptCase {"Garbage", QByteArray("\xff\x00garbage", 9)},
        CorruptCase {"Truncated", kTruncated},
        CorruptCase {"MapNotList", QCborValue(QCborMap {{QStringLiteral("a"), 1}}).toCbor()},
        CorruptCase {"ListOfNonsense", QCborValue(QCborArray {1, QStringLiteral("two")}).toCbor()}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(StoreOnDiskTest, CorruptSetsInfoIsReportedNotFatal)
{
    for (const QByteArray &bytes : {QByteArray("junk"), QCborValue(QCborArray {1}).toCbor(), QByteArray()}) {
        // A new instance each round, so openStore() has to read the damaged file and has no
        // earlier state to fall back on.
        StoreInstance fresh {home.paths()};
        QFile file(fresh.manager->setsInfoPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(fresh.manager->openStore(), ClipboardSetManager::OpenResult::SetsInfoCorrupt);
        EXPECT_TRUE(fresh.log.contains(QStringLiteral("----> setsInfo corrupted <----")));
    }
    // Changed under a running instance.
    QFile file(first.manager->setsInfoPath());
    // `first` still holds the sets it read in SetUp(). Unlike a deleted file, a damaged one is
    // reported, with a log line different from the one at opening.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("junk");
    file.close();
    EXPECT_EQ(first.manager->checkForChangedSetsOrClipboards(), ClipboardSetManager::OpenResult::SetsInfoCorrupt);
    EXPECT_TRUE(first.log.contains(QStringLiteral("----> setsInfo corrupted after change<----")));
}

TEST_F(StoreOnDiskTest, MissingStoreIsReported)
{
    QDir(first.manager->storeRoot()).removeRecursively();
    StoreInstance fresh {home.paths()};
    // A store that is gone is reported as such, not taken for a damaged one.
    EXPECT_EQ(fresh.manager->openStore(), ClipboardSetManager::OpenResult::StoreMissing);
    EXPECT_TRUE(fresh.log.contains(QStringLiteral("----> Clipboards Gone <----")));
}

} // namespace
} // namespace quillbox::test
