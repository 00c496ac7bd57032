#include "SimulatedSyncTool.h"
#include "StoreFixture.h"

// Failures name the clipboards.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace quillbox::test {
namespace {

// Two computers, each with its own copy of one synced folder, kept in step
// by a simulated sync tool that runs only when the test says so: the time
// between two runs is the sync delay.
class SharedFolderSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (StoreInstance *computer : {&a, &b}) {
            computer->manager->setStoreRoot(rootOf(*computer));
            computer->manager->setSharedStore(true);
        }
        a.createAndOpen();
        tool.sync();
        ASSERT_EQ(b.manager->openStore(), ClipboardSetManager::OpenResult::Opened);
    }

    QString rootOf(const StoreInstance &computer) const
    {
        return (&computer == &a ? homeA : homeB).filePath(QStringLiteral("Sync/Apps/Quillbox"));
    }
    static QString mainFolder(const StoreInstance &computer)
    {
        return computer.manager->filePathForClipboardSet(QStringLiteral("Main"));
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    /// The texts a computer holds, after a grid refresh, once every record's
    /// items could be read from its own copy of the folder.
    static QStringList refreshedTexts(StoreInstance &computer)
    {
        EXPECT_EQ(computer.manager->checkForChangedSetsOrClipboards(), ClipboardSetManager::OpenResult::Opened);
        for (ClipboardEntry &record : computer.manager->clipboards()) {
            ClipboardEntry copy = record;
            EXPECT_TRUE(computer.manager->files().getItemsFromPathIfNeeded(copy))
                << qPrintable(record.displayText()) << " lost its items";
        }
        return sorted(texts(computer.manager->clipboards()));
    }
    static QStringList onDisk(StoreInstance &computer)
    {
        return sorted(texts(computer.manager->savedClipboardsForName(QStringLiteral("Main"))));
    }

    TemporaryHome homeA;
    TemporaryHome homeB;
    StoreInstance a {homeA.paths()};
    StoreInstance b {homeB.paths()};
    SimulatedSyncTool tool {homeA.filePath(QStringLiteral("Sync")), homeB.filePath(QStringLiteral("Sync"))};
};

const QStringList kBoth {QStringLiteral("from a"), QStringLiteral("from b")};

TEST_F(SharedFolderSyncTest, SavesOnBothSidesBeforeEitherSyncedLoseNothing)
{
    a.capture(QStringLiteral("from a"));
    a.saveNow();
    b.capture(QStringLiteral("from b"));
    b.saveNow();
    tool.sync(); // both changed "metadata": one side's version becomes a conflict copy

    EXPECT_EQ(refreshedTexts(a), kBoth);
    EXPECT_EQ(refreshedTexts(b), kBoth);
    a.saveNow();
    b.saveNow();
    tool.sync();
    EXPECT_EQ(refreshedTexts(a), kBoth);
    EXPECT_EQ(refreshedTexts(b), kBoth);
    EXPECT_EQ(onDisk(a), kBoth);
    // Once merged, the conflict copies are gone.
    for (const QString &name : QDir(mainFolder(a)).entryList(QDir::Files))
        EXPECT_FALSE(name.contains(QLatin1StringView("conflict"))) << qPrintable(name);
}

TEST_F(SharedFolderSyncTest, ASaveBeforeTheRefreshKeepsTheOtherComputersClipboards)
{
    a.capture(QStringLiteral("from a"));
    a.saveNow();
    tool.sync();
    // B has not refreshed: its list in memory knows nothing of "from a".
    b.capture(QStringLiteral("from b"));
    b.saveNow();
    EXPECT_EQ(onDisk(b), kBoth);
    // The write handed the merged record back to the list in memory.
    EXPECT_EQ(sorted(texts(b.manager->clipboards())), kBoth);
    tool.sync();
    EXPECT_EQ(refreshedTexts(a), kBoth);
}

TEST_F(SharedFolderSyncTest, TheRefreshKeepsClipboardsCapturedHereAndNotYetSaved)
{
    b.capture(QStringLiteral("from b"));
    b.saveNow();
    tool.sync();
    a.capture(QStringLiteral("from a")); // not saved yet
    EXPECT_EQ(refreshedTexts(a), kBoth);
    a.saveNow();
    EXPECT_EQ(onDisk(a), kBoth);
}

TEST_F(SharedFolderSyncTest, ItemsThatArriveBeforeTheirListAreNotRemoved)
{
    b.capture(QStringLiteral("from b"));
    b.saveNow();
    // The sync tool brings B's items file but not yet B's metadata.
    tool.sync([](const QString &path) { return !path.endsWith(QLatin1StringView("metadata")); });
    a.capture(QStringLiteral("from a"));
    a.saveNow();
    tool.sync();
    EXPECT_EQ(refreshedTexts(a), kBoth);
    a.saveNow();
    tool.sync();
    EXPECT_EQ(refreshedTexts(b), kBoth);
}

TEST_F(SharedFolderSyncTest, ListsThatArriveBeforeTheirItemsGetThemLater)
{
    b.capture(QStringLiteral("from b"));
    b.saveNow();
    tool.sync([](const QString &path) { return path.endsWith(QLatin1StringView("metadata")); });
    a.capture(QStringLiteral("from a"));
    a.saveNow();
    tool.sync();
    EXPECT_EQ(refreshedTexts(a), kBoth);
    EXPECT_EQ(refreshedTexts(b), kBoth);
}

TEST_F(SharedFolderSyncTest, ADeletionOnOneComputerIsNotUndoneByTheOther)
{
    a.capture(QStringLiteral("kept"));
    a.capture(QStringLiteral("deleted"));
    a.saveNow();
    tool.sync();
    ASSERT_EQ(refreshedTexts(b), sorted({QStringLiteral("kept"), QStringLiteral("deleted")}));
    const QString deletedItems = QFileInfo(*b.manager->clipboards().at(0).itemsPath()).fileName();

    a.manager->deleteClipboard(0);
    a.saveNow();
    b.capture(QStringLiteral("from b")); // B writes before it saw the deletion
    b.saveNow();
    tool.sync();
    const QStringList expected = sorted({QStringLiteral("kept"), QStringLiteral("from b")});
    EXPECT_EQ(refreshedTexts(a), expected);
    // B learns of the deletion from A's next write, and never writes it back.
    a.saveNow();
    tool.sync();
    EXPECT_EQ(refreshedTexts(b), expected);
    b.saveNow();
    tool.sync();
    EXPECT_EQ(refreshedTexts(a), expected);
    EXPECT_EQ(onDisk(b), expected);
    EXPECT_FALSE(QFileInfo::exists(QDir(mainFolder(b)).filePath(deletedItems)));
}

TEST_F(SharedFolderSyncTest, MergedListsKeepTheHistorySizeAndTheirLockedClipboards)
{
    for (StoreInstance *computer : {&a, &b})
        computer->preferences.saveCount = 3;
    a.capture(QStringLiteral("a1"));
    a.capture(QStringLiteral("a2"));
    a.manager->lockClipboard(a.manager->clipboards()[1]); // "a1"
    a.saveNow();
    b.capture(QStringLiteral("b1"));
    b.capture(QStringLiteral("b2"));
    b.saveNow();
    tool.sync();
    const QStringList merged = refreshedTexts(a);
    EXPECT_EQ(merged.size(), 3);
    EXPECT_TRUE(merged.contains(QStringLiteral("a1"))) << "a locked clipboard was trimmed";
    a.saveNow();
    tool.sync();
    EXPECT_EQ(refreshedTexts(b), merged);
}

TEST_F(SharedFolderSyncTest, AFileNoListNamesGoesOnlyAfterTheGracePeriod)
{
    a.clock.advanceTo(QDateTime::currentDateTimeUtc());
    const QString stray = QDir(mainFolder(a)).filePath(QStringLiteral("Abc123"));
    QFile file(stray);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    a.capture(QStringLiteral("one"));
    a.saveNow();
    EXPECT_TRUE(QFileInfo::exists(stray));
    a.clock.advance(std::chrono::duration_cast<std::chrono::seconds>(ClipboardSetManager::sharedFileGracePeriod) +
        std::chrono::minutes(1));
    a.capture(QStringLiteral("two"));
    a.saveNow();
    EXPECT_FALSE(QFileInfo::exists(stray));
}

TEST_F(SharedFolderSyncTest, ASetSwitchBeforeTheRefreshKeepsTheOtherComputersSets)
{
    a.addSet(QStringLiteral("Work"));
    tool.sync();
    b.manager->checkForChangedSetsOrClipboards();
    a.addSet(QStringLiteral("Home"));
    tool.sync();
    // B has not refreshed; switching set writes the sets information.
    b.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Work"), false);
    tool.sync();
    const QStringList expected = sorted({QStringLiteral("Main"), QStringLiteral("Work"), QStringLiteral("Home")});
    for (StoreInstance *computer : {&a, &b}) {
        computer->manager->checkForChangedSetsOrClipboards();
        QStringList names;
        for (const ClipboardSet &set : computer->manager->gClipboardSets())
            names.append(set.name);
        EXPECT_EQ(sorted(names), expected);
    }
}

} // namespace
} // namespace quillbox::test
