/*
 * Checks how the set manager keeps its records: grouping and trimming around locked ones,
 * switching and searching sets, menus, folder names, moves between sets and timed deletion.
 * SetManagerTest opens a store under a temporary home before each test, and the table-driven
 * suites and AutoDeleteTest build on it. Many tests edit the manager's list directly through
 * clipboards(), which is why they recount locks or mark changes themselves. What belongs to a set
 * that is not current is read back from disk, so pending saves matter there. Time moves only when
 * a test advances store.clock.
 */
#include "StoreFixture.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace quillbox::test {
namespace {

using namespace std::chrono_literals;

class SetManagerTest : public ::testing::Test
{
protected:
    // Runs after the members are built and before the test body, so a test may use the manager at
    // once.
    void SetUp() override { store.createAndOpen(); }

    // "L1 U1 L2" -> records whose text is the token, locked when it starts with L.
    void load(const QString &pattern)
    {
        // This is a reference to the manager's own list, so the changes below bypass the manager's
        // bookkeeping.
        ClipboardList &list = store.manager->clipboards();
        list.clear();
        // Skipping empty parts lets the pattern "" give no records. Without it the split would
        // yield one empty token, and the "Empty" row would hold a record.
        for (const QString &token : pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            list.append(textRecord(token, token.startsWith(QLatin1Char('L'))));
        // The records were appended without the manager's help, so its count of locked ones is
        // brought up to date here. "L1 U1 L2" has to give 2.
        store.manager->recountLockedClipboards();
    }

    // Must stay above the store: the store's initializer calls home.paths(), and reverse
    // destruction takes the store down while the home still exists.
    TemporaryHome home;
    StoreInstance store {home.paths()};
};

// One row of the grouping table: the two preferences, the token pattern before and after, and the
// index expected to be current afterwards.
struct GroupCase
{
    const char *name;
    bool end;
    bool start;
    const char *before;
    const char *after;
    // Compared with currentClipboardIndex(). It equals the number of locked records gathered at
    // the start, or 0 when nothing is gathered there.
    int insertionPoint;
};

// Joins the opened store with a table row, the pair that TEST_P needs from its fixture.
class GroupLockedTest : public SetManagerTest, public ::testing::WithParamInterface<GroupCase>
{
};

TEST_P(GroupLockedTest, GroupsAndSetsInsertionPoint)
{
    const GroupCase &c = GetParam();
    // groupLockedClipboards() takes no arguments, so the row's choice reaches it through the
    // preferences and has to be set before the call.
    store.preferences.groupLockedEnd = c.end;
    store.preferences.groupLockedStart = c.start;
    load(QString::fromLatin1(c.before));
    store.manager->groupLockedClipboards();
    EXPECT_EQ(texts(store.manager->clipboards()).join(QLatin1Char(' ')), QString::fromLatin1(c.after));
    EXPECT_EQ(store.manager->currentClipboardIndex(), c.insertionPoint);
}

// Both kinds keep their relative order when grouped. With both preferences on, the end wins and
// the index stays 0. Grouped at the start, "L1 U1 L2 U2" becomes "L1 L2 U1 U2" with index 2, the
// first place after the locked block; with three locked records alone the index is 3, one past the
// last record.
INSTANTIATE_TEST_SUITE_P(Table, GroupLockedTest,
    ::testing::Values(GroupCase {"AtEnd", true, false, "L1 U1 L2 U2", "U1 U2 L1 L2", 0},
        GroupCase {"EndWinsOverStart", true, true, "L1 U1 L2 U2", "U1 U2 L1 L2", 0},
        GroupCase {"AtStart", false, true, "L1 U1 L2 U2", "L1 L2 U1 U2", 2},
        GroupCase {"AtStartAllLocked", false, true, "L1 L2 L3", "L1 L2 L3", 3},
        GroupCase {"AtStartNoneLocked", false, true, "U1 U2", "U1 U2", 0},
        GroupCase {"Neither", false, false, "L1 U1 L2 U2", "L1 U1 L2 U2", 0},
        GroupCase {"Empty", false, true, "", "", 0}),
    [](const auto &param) { return std::string(param.param.name); });

// One row of the trimming table, run against a fixed limit of three records.
struct TrimCase
{
    const char *name;
    const char *before;
    const char *after;
    // True when the call must emit clipboardsFullOfLocked exactly once, false when it must stay
    // silent.
    bool alert;
};

class TrimTest : public SetManagerTest, public ::testing::WithParamInterface<TrimCase>
{
};

TEST_P(TrimTest, RemovesAtMostOneUnlockedRecord)
{
    const TrimCase &c = GetParam();
    // With a limit of 3, a four-token row is one record over and the six-token row is three over.
    store.preferences.saveCount = 3;
    load(QString::fromLatin1(c.before));
    // A spy records only what is emitted after it is created, so it has to exist before the trim.
    QSignalSpy full(store.manager.get(), &ClipboardSetManager::clipboardsFullOfLocked);
    store.manager->removeExtraClipboardFrom(store.manager->clipboards());
    EXPECT_EQ(texts(store.manager->clipboards()).join(QLatin1Char(' ')), QString::fromLatin1(c.after));
    EXPECT_EQ(full.count(), c.alert ? 1 : 0);
}

// The last unlocked record is the one that goes: "U0 L1 L2 U3" loses U3 and stays silent because
// U0 is still unlocked. The alert comes when the removed record was the sole unlocked one, as U0
// in "U0 L1 L2 L3". Four locked records stay over the limit without an alert, and six unlocked
// ones lose just U5, since one call removes at most one.
INSTANTIATE_TEST_SUITE_P(Table, TrimTest,
    ::testing::Values(TrimCase {"WithinSize", "U0 U1 U2", "U0 U1 U2", false},
        TrimCase {"LastUnlockedGoes", "U0 L1 L2 U3", "U0 L1 L2", false},
        TrimCase {"NewOneGoesWhenRestLocked", "U0 L1 L2 L3", "L1 L2 L3", true},
        TrimCase {"NewOneAfterLockedStartGoes", "L0 L1 L2 U3", "L0 L1 L2", true},
        TrimCase {"AllLockedGrows", "L0 L1 L2 L3", "L0 L1 L2 L3", false},
        TrimCase {"OnlyOnePerCall", "U0 U1 U2 U3 U4 U5", "U0 U1 U2 U3 U4", false}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(SetManagerTest, LockingSelectedLocksAllAndClearsSelection)
{
    // Grouping at the start makes the effect of locking visible as a change of order.
    store.preferences.groupLockedEnd = false;
    store.preferences.groupLockedStart = true;
    load(QStringLiteral("U0 U1 U2 U3"));
    for (int i : {1, 2, 3})
        store.manager->clipboards()[i].setSelected(true);
    store.manager->changeLockStatusOfSelectClipboardsTo(true);
    // U1, U2 and U3 move ahead of U0 and keep their order. The current index becomes 3, the place
    // right after the locked block.
    EXPECT_EQ(texts(store.manager->clipboards()),
        QStringList({QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3"), QStringLiteral("U0")}));
    EXPECT_EQ(store.manager->lockedCount(), 3);
    EXPECT_EQ(store.manager->currentClipboardIndex(), 3);
    // Locking uses up the selection, so a following action on selected records finds none of
    // these.
    for (const ClipboardEntry &e : store.manager->clipboards())
        EXPECT_FALSE(e.isSelected());
}

TEST_F(SetManagerTest, DeletionKeepsLockedCountAndRemovesFiles)
{
    store.capture(QStringLiteral("a"));
    store.capture(QStringLiteral("b"));
    // Items get a file when they are saved; before that there is no itemsPath() for the checks
    // below.
    store.saveNow();
    const QString folder = store.manager->gCurrentClipboardSetPath();
    // Asserted rather than expected, because the next line dereferences the optional.
    ASSERT_TRUE(store.manager->clipboards().at(0).itemsPath());
    // Only the file name of the stored path is used and joined to the current set's folder.
    const QString file = QDir(folder).filePath(QFileInfo(*store.manager->clipboards().at(0).itemsPath()).fileName());
    ASSERT_TRUE(QFile::exists(file));
    // Captures go to the front, so index 0 is "b". Locking it first makes the deletion bring the
    // locked count from 1 back to 0, and shows that deleting by index also takes a locked record.
    store.manager->lockClipboard(store.manager->clipboards()[0]);
    store.manager->deleteClipboard(0);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(store.manager->lockedCount(), 0);
    EXPECT_EQ(texts(store.manager->clipboards()), QStringList {QStringLiteral("a")});

    // Three deletions narrow this list in turn: the selected U2 goes, then the unlocked U0, then
    // L1, which only deleteAllClipboards() removes here despite its lock.
    load(QStringLiteral("U0 L1 U2"));
    store.manager->clipboards()[2].setSelected(true);
    store.manager->deleteSelectedClipboards();
    EXPECT_EQ(texts(store.manager->clipboards()).join(QLatin1Char(' ')), QStringLiteral("U0 L1"));
    store.manager->deleteUnlockedClipboards();
    EXPECT_EQ(texts(store.manager->clipboards()).join(QLatin1Char(' ')), QStringLiteral("L1"));
    store.manager->deleteAllClipboards();
    EXPECT_TRUE(store.manager->clipboards().isEmpty());
    EXPECT_EQ(store.manager->lockedCount(), 0);
}

// --- Sets ------------------------------------------------------------------

TEST_F(SetManagerTest, NextAndPreviousWrapAround)
{
    // The sets now stand in the order Main, A, B, which the wrap-around below depends on.
    store.addSet(QStringLiteral("A"));
    store.addSet(QStringLiteral("B"));
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("B"), false);
    // B is the last set, so the next one is the first, Main.
    store.manager->SwitchToNextClipboardSet();
    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), QStringLiteral("Main"));
    // The first step back wraps from Main to B, the second goes on to A.
    store.manager->SwitchToPreviousClipboardSet();
    store.manager->SwitchToPreviousClipboardSet();
    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), QStringLiteral("A"));
}

TEST_F(SetManagerTest, MainNeverLocksAndOtherSetsDo)
{
    store.addSet(QStringLiteral("A"));
    // Main is current here, and asking for a lock on it has no effect.
    store.manager->setsToggleLock(true);
    EXPECT_FALSE(store.manager->currentClipboardSetIsLocked());

    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("A"), false);
    store.manager->setsToggleLock(true);
    // Saving, leaving and coming back shows that the lock is stored with the set and is not just a
    // state of the current view.
    store.saveNow();
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Main"), false);
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("A"), false);
    EXPECT_TRUE(store.manager->currentClipboardSetIsLocked());
    EXPECT_TRUE(store.manager->setMenus().statusCurrentSet.checked);
}

TEST_F(SetManagerTest, SearchTextComesBackWithItsSet)
{
    store.addSet(QStringLiteral("A"));
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("A"), false);
    // The text is attached to whichever set is current, here A, and must be put aside when the set
    // changes.
    store.manager->setSearchFieldText(QStringLiteral("invoice"));
    QSignalSpy restored(store.manager.get(), &ClipboardSetManager::searchFieldTextRestored);
    // "Main" was never searched: its field comes back empty, not with A's text.
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Main"), false);
    // One signal per switch is expected. The assertion also guards the at(0) access that follows.
    ASSERT_EQ(restored.count(), 1);
    EXPECT_EQ(restored.at(0).at(0).toString(), QString());
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("A"), false);
    ASSERT_EQ(restored.count(), 2);
    EXPECT_EQ(restored.at(1).at(0).toString(), QStringLiteral("invoice"));

    // Saving keeps it with its set.
    store.manager->saveCurrentClipboardSet();
    const ClipboardSet *saved = store.manager->clipboardSetForName(QStringLiteral("A"));
    // The lookup returns a pointer that is dereferenced next, so the test has to stop if A is not
    // found.
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->searchField, QStringLiteral("invoice"));
}

TEST_F(SetManagerTest, MenusListSetsInOrderAndNeverTheCurrentAsTarget)
{
    // With Main alone there is nothing to choose between: the title bar shows the single entry
    // "Clipboards" instead of the set's name, and the grid and move menus are empty. The value is
    // copied, so the changes below don't touch it.
    const SetMenus single = store.manager->setMenus();
    ASSERT_EQ(single.titleBarSetsPopup.size(), 1);
    EXPECT_EQ(single.titleBarSetsPopup.at(0).title, QStringLiteral("Clipboards"));
    EXPECT_TRUE(single.gridClipboardSetsMenu.isEmpty());
    EXPECT_TRUE(single.gMoveToSetMenu.isEmpty());

    store.addSet(QStringLiteral("A"));
    store.addSet(QStringLiteral("B"));
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("A"), false);
    // Taken after the switch to A, because the menus depend on which set is current.
    const SetMenus &menus = store.manager->setMenus();
    // Joins the titles with commas, so one comparison covers content, number and order.
    const auto titles = [](const QList<SetMenuEntry> &entries) {
        QStringList out;
        for (const SetMenuEntry &e : entries)
            out.append(e.title);
        return out.join(QLatin1Char(','));
    };
    // A is current, so it is no target for moving or copying. The grid menu still lists it and
    // ticks it at index 1, after Main.
    EXPECT_EQ(titles(menus.gMoveToSetMenu), QStringLiteral("Main,B"));
    EXPECT_EQ(titles(menus.gCopyToSetMenu), QStringLiteral("Main,B"));
    EXPECT_EQ(titles(menus.gridClipboardSetsMenu), QStringLiteral("Main,A,B"));
    EXPECT_TRUE(menus.gridClipboardSetsMenu.at(1).checked);
    // Here the current set stays in the list, and a "Not Specified" entry comes before the sets.
    EXPECT_EQ(titles(menus.gApplicationSpecificPreferencesSetMenu), QStringLiteral("Not Specified,Main,A,B"));
}

TEST_F(SetManagerTest, InjectingIntoAnotherSetLeavesTheCurrentOne)
{
    store.addSet(QStringLiteral("Notes"));
    // The call below is given no record text; it comes from this hook, which captures into the set
    // that is current while it runs.
    store.manager->setCaptureHook([this] { store.capture(QStringLiteral("note text")); });
    // The flag and the text come back below as the new record's lock and label.
    store.manager->injectPasteboardIntoSetNamed(QStringLiteral("Notes"), true, QStringLiteral("todo"));
    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), QStringLiteral("Main"));
    EXPECT_TRUE(store.manager->clipboards().isEmpty());
    // Notes is not the current set and is read from disk, so queued writes have to finish first.
    store.manager->waitForSaves();
    const ClipboardList notes = store.manager->savedClipboardsForName(QStringLiteral("Notes"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.at(0).label(), QStringLiteral("todo"));
    EXPECT_TRUE(notes.at(0).isLocked());
}

TEST_F(SetManagerTest, MovedRecordLoadsItsItemsAndLeavesTheOldFile)
{
    store.capture(QStringLiteral("moving"));
    // Saving gives the record an itemsPath(), so the move starts from items that lie in a file.
    store.saveNow();
    // A copy, so selecting it leaves the manager's own record unchanged.
    ClipboardEntry record = store.manager->clipboards().at(0);
    record.setSelected(true);
    ASSERT_TRUE(record.itemsPath());
    ClipboardList target;
    // X was never added as a set; the move needs just a target list, a folder path and an index.
    store.manager->moveClipboard(record, target, store.manager->filePathForClipboardSet(QStringLiteral("X")), 0);
    ASSERT_EQ(target.size(), 1);
    // The path named a file in the old set's folder, so the moved record carries its items in
    // memory instead. The selection does not travel either.
    EXPECT_FALSE(target.at(0).itemsPath());
    EXPECT_TRUE(target.at(0).items());
    EXPECT_FALSE(target.at(0).isSelected());
}

// Names from the sets information are hostile; the folder they give must be
// one component of the store and never another set's.
TEST_F(SetManagerTest, EverySetNameGivesItsOwnFolderInsideTheStore)
{
    ClipboardSetManager &sets = *store.manager;
    const QString root = sets.storeRoot();
    // Main gets the bare folder name and other sets append their own name. Spaces and percent
    // signs stay as they are in "Work 50%".
    EXPECT_EQ(sets.filePathForClipboardSet(QStringLiteral("Main")), root + QStringLiteral("/clipboards"));
    EXPECT_EQ(sets.filePathForClipboardSet(QStringLiteral("Work 50%")), root + QStringLiteral("/clipboardsWork 50%"));

    // "a/b" cannot be a single path component as it stands, so its folder is spelled differently.
    // That spelling is used below as a name of its own.
    const QString slashFolder = QFileInfo(sets.filePathForClipboardSet(QStringLiteral("a/b"))).fileName();
    // mid(10) cuts the ten letters of "clipboards" off the folder, leaving the set name that would
    // collide if the spelling were not itself escaped. The two lone surrogates are distinct names
    // that a lossy text conversion could turn into the same one.
    const QStringList names {QStringLiteral("Main"), QString(), QStringLiteral("/.."), QStringLiteral("../x"),
        QStringLiteral("a/b"), slashFolder.mid(10), // a name spelled like the folder "a/b" maps to
        QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"), QString(300, u'x'), QString(QChar(0xD800)),
        QString(QChar(0xDC00)), QStringLiteral("\u00e9t\u00e9")};
    QSet<QString> folders;
    for (const QString &name : names) {
        const QString folder = sets.filePathForClipboardSet(name);
        // The parent must be the store root itself, which rules out both nesting and climbing out
        // with "..".
        EXPECT_EQ(QFileInfo(folder).absolutePath(), root) << qPrintable(folder);
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("clipboards")));
        // The limit counts encoded bytes, not characters, and 255 is the usual maximum for one
        // file name. The name of 300 letters can't be used in full.
        EXPECT_LE(QFile::encodeName(QFileInfo(folder).fileName()).size(), 255);
        folders.insert(folder);
    }
    // Equal folders collapse in the set, so matching sizes prove that no two names share one.
    EXPECT_EQ(folders.size(), names.size());
}

TEST_F(SetManagerTest, NestedFolderOfAnEarlierVersionMovesOnlyAlongRealFolders)
{
    ClipboardSetManager &sets = *store.manager;
    const QString root = sets.storeRoot();
    // Writes straight to a path under the root, past the usual mapping of names, so a slash in a
    // set name becomes a real nested folder.
    const auto writeSet = [&](const QString &folder, const QString &text) {
        ClipboardList list {textRecord(text)};
        sets.writeClipboards(list, root + folder);
    };
    writeSet(QStringLiteral("/clipboardsWork/Home"), QStringLiteral("at home"));
    // This folder lies inside the one of Work/Home, yet both sets must end up with their own
    // records.
    writeSet(QStringLiteral("/clipboardsWork/Home/Deeper"), QStringLiteral("deeper"));
    writeSet(QStringLiteral("/clipboardsOther"), QStringLiteral("other"));
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(outside.path()).mkdir(QStringLiteral("sub")));
    // Following this link, "Link/sub" would lead to a folder outside the store.
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/clipboardsLink")));

    SetsInfo info = SetsInfo::fresh();
    // Appended to "clipboards", the name "/../clipboardsOther" would lead to the folder of the set
    // Other, whose records must stay where they are.
    for (const char *name : {"Work/Home", "Work/Home/Deeper", "Other", "/../clipboardsOther", "Link/sub"})
        info.sets.append(ClipboardSet::named(QString::fromLatin1(name)));
    // The information has to be on disk before openStore(), which reads the sets from it.
    ASSERT_TRUE(store.files.archive(info.toCbor(), sets.setsInfoPath()));
    ASSERT_EQ(sets.openStore(), ClipboardSetManager::OpenResult::Opened);

    EXPECT_EQ(texts(sets.savedClipboardsForName(QStringLiteral("Work/Home"))), QStringList {QStringLiteral("at home")});
    EXPECT_EQ(
        texts(sets.savedClipboardsForName(QStringLiteral("Work/Home/Deeper"))), QStringList {QStringLiteral("deeper")});
    EXPECT_EQ(texts(sets.savedClipboardsForName(QStringLiteral("Other"))), QStringList {QStringLiteral("other")});
    EXPECT_TRUE(sets.savedClipboardsForName(QStringLiteral("/../clipboardsOther")).isEmpty());
    EXPECT_TRUE(sets.savedClipboardsForName(QStringLiteral("Link/sub")).isEmpty());
    // The folder behind the link is still in its place, so opening the store did not move it in.
    EXPECT_TRUE(QFileInfo(outside.filePath(QStringLiteral("sub"))).isDir());
}

// The sets information is outside input of any size; reading it once took a
// search of the list per set.
TEST_F(SetManagerTest, HugeSetsInformationOpensWithDuplicatesDropped)
{
    constexpr int kSets = 300000;
    QCborArray sets;
    for (int i = 0; i < kSets; ++i)
        sets.append(ClipboardSet::named(QStringLiteral("Set%1").arg(i)).toCbor());
    // Repeats the even names, 150000 of them, after the full list, so about a third of the entries
    // are duplicates.
    for (int i = 0; i < kSets; i += 2)
        sets.append(ClipboardSet::named(QStringLiteral("Set%1").arg(i)).toCbor()); // later duplicates
    // The last number, 299999, is odd and never repeated. If the duplicates were kept, the list
    // would end with Set299998 instead.
    const QString last = QStringLiteral("Set%1").arg(kSets - 1);
    const QCborMap root {{QStringLiteral("current"), last}, {QStringLiteral("noteCurrent"), QStringLiteral("Set7")},
        {QStringLiteral("sets"), sets}};
    ASSERT_TRUE(store.files.archive(root, store.manager->setsInfoPath()));

    ASSERT_EQ(store.manager->openStore(), ClipboardSetManager::OpenResult::Opened);
    const QList<ClipboardSet> read = store.manager->gClipboardSets();
    // The extra one is Main, which the written list does not contain and which is placed first.
    ASSERT_EQ(read.size(), kSets + 1);
    EXPECT_EQ(read.first().name, QStringLiteral("Main"));
    EXPECT_EQ(read.at(1).name, QStringLiteral("Set0"));
    EXPECT_EQ(read.last().name, last);
    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), last);
    EXPECT_EQ(store.manager->noteClipboardSetsCurrentName(), QStringLiteral("Set7"));
    // Of the 300001 sets the current one is no move target, which leaves kSets.
    EXPECT_EQ(store.manager->setMenus().gMoveToSetMenu.size(), kSets);
}

// A moved image record takes a copy of its preview: a real one is copied,
// a link in its place is not followed out of the store.
TEST_F(SetManagerTest, MovedRecordCopiesItsPreviewButNeverThroughALink)
{
    const QString main = store.manager->filePathForClipboardSet(QStringLiteral("Main"));
    // One level above the store root, so beside the store rather than in it.
    const QString outside = store.manager->storeRoot() + QStringLiteral("/../secret");
    QFile secret(outside);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("not the store's");
    secret.close();
    // ABCDEF is a regular file in Main's folder, while GHIJKL next to it is a link to the file
    // outside.
    ASSERT_TRUE(store.files.archive(QCborValue(QByteArray("preview")), main + QStringLiteral("/ABCDEF")));
    ASSERT_TRUE(QFile::link(QFileInfo(outside).absoluteFilePath(), main + QStringLiteral("/GHIJKL")));
    const QString folder = store.manager->filePathForClipboardSet(QStringLiteral("X"));

    for (const auto &[name, copied] : {std::pair {"ABCDEF", true}, std::pair {"GHIJKL", false}}) {
        SCOPED_TRACE(name);
        ClipboardEntry record = textRecord(QStringLiteral("picture"));
        record.setToolTipImagePath(main + QLatin1Char('/') + QLatin1StringView(name));
        ClipboardList target;
        store.manager->moveClipboard(record, target, folder, 0);
        ASSERT_EQ(target.size(), 1);
        // In both cases the moved record names a preview in the target folder, not in Main's.
        const QString preview = *target.at(0).toolTipImagePath();
        EXPECT_TRUE(preview.startsWith(folder + QLatin1Char('/')));
        EXPECT_FALSE(QFileInfo(preview).isSymLink());
        QFile file(preview);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The real preview arrives with its archived bytes unchanged. For the link an empty
        // regular file is expected, so the preview path still opens but shows nothing of the file
        // outside.
        EXPECT_EQ(file.readAll(), copied ? QCborValue(QByteArray("preview")).toCbor() : QByteArray());
    }
}

// --- Automatic deletion ------------------------------------------------------

class AutoDeleteTest : public SetManagerTest
{
protected:
    // Captures into the current set as capture does: record, timer, insert.
    void captureWithTimer(const QString &text)
    {
        ClipboardEntry record = textRecord(text);
        // Has to come before the insert: this call gives the record its identifier, and the list
        // takes the record as it is at that moment.
        store.manager->addAutoDeleteTimerIfSpecifiedforClipboard(record, store.manager->clipboardSetsCurrentName());
        store.manager->clipboards().insert(0, record);
        store.manager->markClipboardsChanged();
    }
};

TEST_F(AutoDeleteTest, HalfHourOptionDeletesUnlessLocked)
{
    // Option 1 stands for a period of half an hour.
    store.addSet(QStringLiteral("Short"), 1);
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Short"), false);
    captureWithTimer(QStringLiteral("gone"));
    captureWithTimer(QStringLiteral("kept"));
    // The later capture was inserted at the front, so index 0 is "kept".
    store.manager->lockClipboard(store.manager->clipboards()[0]);
    store.clock.advance(29min);
    EXPECT_EQ(store.manager->clipboards().size(), 2);
    // Completes the 30 minutes. Both timers are used up, but the locked record stays.
    store.clock.advance(1min);
    EXPECT_EQ(texts(store.manager->clipboards()), QStringList {QStringLiteral("kept")});
    EXPECT_EQ(store.manager->pendingAutoDeleteTimers(), 0);
}

TEST_F(AutoDeleteTest, UnlockingStartsAFullPeriod)
{
    store.addSet(QStringLiteral("Hour"), 2);
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Hour"), false);
    // Added already locked and without a timer, so the two hours that follow cannot delete it.
    store.manager->clipboards().append(textRecord(QStringLiteral("old"), true));
    store.manager->recountLockedClipboards();
    store.clock.advance(2h);
    // The period of one hour counts from here and not from when the record was added: it is still
    // there after 59 minutes and gone after 60.
    store.manager->unlockClipboard(store.manager->clipboards()[0]);
    store.clock.advance(59min);
    EXPECT_EQ(store.manager->clipboards().size(), 1);
    store.clock.advance(1min);
    EXPECT_TRUE(store.manager->clipboards().isEmpty());
}

TEST_F(AutoDeleteTest, QuitOptionSurvivesUntilTermination)
{
    // Option 6 ties deletion to quitting, so even a year on the clock removes nothing until the
    // termination call.
    store.addSet(QStringLiteral("Session"), 6);
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Session"), false);
    captureWithTimer(QStringLiteral("a"));
    captureWithTimer(QStringLiteral("b"));
    store.clock.advance(24h * 365);
    EXPECT_EQ(store.manager->clipboards().size(), 2);
    store.manager->fireAutoDeleteTimersForTermination();
    EXPECT_TRUE(store.manager->clipboards().isEmpty());
}

TEST_F(AutoDeleteTest, IdentifiersCountUpSkippingUsedOnes)
{
    store.addSet(QStringLiteral("Short"), 1);
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Short"), false);
    ClipboardEntry used = textRecord(QStringLiteral("x"));
    // Takes identifier 2 in advance; the record must be in the set's list for the numbering to see
    // it.
    used.setID(2);
    store.manager->clipboards().append(used);
    ClipboardEntry first = textRecord(QStringLiteral("1"));
    ClipboardEntry second = textRecord(QStringLiteral("2"));
    store.manager->addAutoDeleteTimerIfSpecifiedforClipboard(first, QStringLiteral("Short"));
    store.manager->addAutoDeleteTimerIfSpecifiedforClipboard(second, QStringLiteral("Short"));
    // The first record gets 1. The second would get 2, finds it in use and gets 3. Neither is put
    // into the list, so lastID is what keeps 1 from being given out again.
    EXPECT_EQ(first.id(), 1u);
    EXPECT_EQ(second.id(), 3u);
    EXPECT_EQ(store.manager->clipboardSetForName(QStringLiteral("Short"))->lastID, 3u);
}

TEST_F(AutoDeleteTest, DeletingFromAnotherSetRewritesThatSetOnly)
{
    store.addSet(QStringLiteral("Short"), 1);
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Short"), false);
    captureWithTimer(QStringLiteral("short-lived"));
    // The record must be on disk before the switch, because its timer fires while Main is current.
    store.saveNow();
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Main"), false);
    store.capture(QStringLiteral("main one"));
    store.clock.advance(30min);
    // The timer still reaches the set it was started for, and the record captured into Main is
    // unaffected.
    EXPECT_TRUE(store.manager->savedClipboardsForName(QStringLiteral("Short")).isEmpty());
    EXPECT_EQ(texts(store.manager->clipboards()), QStringList {QStringLiteral("main one")});
    // Only the metadata is left in the other set's folder.
    EXPECT_EQ(QDir(store.manager->filePathForClipboardSet(QStringLiteral("Short"))).entryList(QDir::Files),
        QStringList {QStringLiteral("metadata")});
}

TEST_F(AutoDeleteTest, SetWithoutOptionStartsNoTimer)
{
    ClipboardEntry record = textRecord(QStringLiteral("x"));
    // Main has no deletion option and the second name belongs to no set; both calls must leave the
    // record without an identifier and the clock without a timer.
    store.manager->addAutoDeleteTimerIfSpecifiedforClipboard(record, QStringLiteral("Main"));
    store.manager->addAutoDeleteTimerIfSpecifiedforClipboard(record, QStringLiteral("no such set"));
    EXPECT_FALSE(record.hasID());
    EXPECT_EQ(store.clock.pendingTimers(), 0u);
}

} // namespace
} // namespace quillbox::test
