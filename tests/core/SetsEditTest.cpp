/*
 * Exercises applying an edited list of sets to a real store in a temporary home. A test takes the
 * list from unchanged(), alters names, order or options, and hands it to applyEditedSets(); the
 * result is checked both in the running manager and through reopened(), which opens a second
 * instance on the same home and so sees only what reached the disk. The last two tests put a plan
 * file into the store root themselves and let reopened() act on it. SetUp() leaves the sets in the
 * order Main, A, B with A current, and the index-based edits depend on that.
 */
#include "StoreFixture.h"
#include "core/store/SetFolderName.h"
#include "core/store/SetsEditJournal.h"

#include <QCborArray>
#include <QCborMap>

#include <chrono>

namespace quillbox::test {
namespace {

using namespace std::chrono_literals;

// A store with Main and the sets A and B, each holding clipboards named after it.
class SetsEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.createAndOpen();
        store.capture(QStringLiteral("main 1"));
        // The clipboard is written out first, because addSet() below archives new sets information
        // and opens the store again.
        store.saveNow();
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
            store.addSet(name);
            store.manager->ClipboardsSetsMakeCurrent(name, false);
            // A capture goes in front of the earlier ones, so set A ends up as "A 2,A 1".
            store.capture(name + QStringLiteral(" 1"));
            store.capture(name + QStringLiteral(" 2"));
            store.saveNow();
        }
        // Without this switch B would stay current, and the test that deletes the current set by
        // removing index 1 would delete another one.
        store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("A"), false);
    }

    // Every set as it stands, each taking its own clipboards along.
    QList<EditedSet> unchanged() const
    {
        QList<EditedSet> sets;
        // The second member names the set whose clipboards are taken, by its name before the edit;
        // nullopt there means an empty new set. The flag marks a duplicate, and the last member is
        // the earlier automatic deletion option, given only where a test changes it.
        for (const ClipboardSet &set : store.manager->gClipboardSets())
            sets.append(EditedSet {set, set.name, false, std::nullopt});
        return sets;
    }

    // Searches by the name as edited so far, so after a rename the entry is found only under its
    // new name. The name must be in the list, since the result of the search is dereferenced
    // unchecked. The reference must not be kept across an append to the list.
    static EditedSet &named(QList<EditedSet> &sets, const QString &name)
    {
        return *std::find_if(sets.begin(), sets.end(), [&](const EditedSet &e) { return e.set.name == name; });
    }

    // What a program that opens the store now finds: "name: texts" per set, in order.
    QStringList reopened() const
    {
        // This instance has its own manager and clock, so timers pending in the store under test
        // are not touched by reading.
        StoreInstance reader {home.paths()};
        EXPECT_EQ(reader.manager->openStore(), ClipboardSetManager::OpenResult::Opened);
        QStringList sets;
        for (const ClipboardSet &set : reader.manager->gClipboardSets()) {
            // A set holding "A 1" and then "A 2" gives "A: A 2,A 1"; an empty set B gives "B: ",
            // with the space.
            sets.append(set.name + QStringLiteral(": ") +
                texts(reader.manager->savedClipboardsForName(set.name)).join(QLatin1Char(',')));
        }
        return sets;
    }

    QStringList folders() const
    {
        // Staging folders have a leading dot, so without QDir::Hidden the checks that none are
        // left would pass even when some were.
        return QDir(store.manager->storeRoot()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TemporaryHome home;
    // Declared after the home because its initializer uses the home's paths; it is also destroyed
    // before the folder goes away.
    StoreInstance store {home.paths()};
};

TEST_F(SetsEditTest, RenamesReordersAndSwapsKeepEverySetsClipboards)
{
    QList<EditedSet> sets = unchanged();
    // Index 1 is the set A and index 2 is B. Each takes the name the other still has on disk, so
    // neither folder can simply move to its new name first.
    sets[1].set.name = QStringLiteral("B");
    sets[2].set.name = QStringLiteral("A");
    sets.swapItemsAt(1, 2);
    const SetsEditOutcome outcome = store.manager->applyEditedSets(sets);

    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.deleted.isEmpty());
    EXPECT_EQ(outcome.renamed.value(QStringLiteral("A")), QStringLiteral("B"));
    // After the swap of positions, the former B comes second under the name A, and the former A
    // comes third under the name B.
    EXPECT_EQ(reopened(),
        QStringList({QStringLiteral("Main: main 1"), QStringLiteral("A: B 2,B 1"), QStringLiteral("B: A 2,A 1")}));
    // The current set is still the one it was, under its new name, and keeps writing there.
    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), QStringLiteral("B"));
    store.capture(QStringLiteral("A 3"));
    store.saveNow();
    EXPECT_EQ(reopened().at(2), QStringLiteral("B: A 3,A 2,A 1"));
    EXPECT_EQ(folders().filter(QStringLiteral(".setsEdit")), QStringList());
}

TEST_F(SetsEditTest, RenameTwiceAndDuplicateUseTheFolderOnDisk)
{
    QList<EditedSet> sets = unchanged();
    named(sets, QStringLiteral("B")).set.name = QStringLiteral("C");
    // The source is still "B", the name on disk, although the set itself is called C in the same
    // edit.
    EditedSet copy {ClipboardSet::named(QStringLiteral("C copy")), QStringLiteral("B"), true, std::nullopt};
    sets.append(copy);
    // With no source this set must start empty, even though a folder for a set named B existed
    // when the edit began.
    sets.append(EditedSet {ClipboardSet::named(QStringLiteral("B")), std::nullopt, false, std::nullopt});
    store.manager->applyEditedSets(sets);

    EXPECT_EQ(reopened(),
        QStringList({QStringLiteral("Main: main 1"), QStringLiteral("A: A 2,A 1"), QStringLiteral("C: B 2,B 1"),
            QStringLiteral("C copy: B 2,B 1"), QStringLiteral("B: ")}));
}

TEST_F(SetsEditTest, DeletingTheCurrentSetAndTheNoteSetFallsBack)
{
    store.manager->setNoteClipboardSetsCurrentName(QStringLiteral("A"));
    QList<EditedSet> sets = unchanged();
    // Index 1 is A, which is both the current set and the note set, so both references lose their
    // target at once.
    sets.removeAt(1);
    const SetsEditOutcome outcome = store.manager->applyEditedSets(sets);

    EXPECT_EQ(outcome.deleted, QStringList {QStringLiteral("A")});
    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), QStringLiteral("Main"));
    EXPECT_EQ(texts(store.manager->clipboards()), QStringList {QStringLiteral("main 1")});
    EXPECT_TRUE(store.manager->noteClipboardSetsCurrentName().isEmpty()) << "the current set";
    EXPECT_FALSE(folders().contains(SetFolderName::forSet(QStringLiteral("A"))));
    EXPECT_EQ(reopened(), QStringList({QStringLiteral("Main: main 1"), QStringLiteral("B: B 2,B 1")}));
}

TEST_F(SetsEditTest, RenamingTheNoteSetAndAddingOneUnderTheOldNameStartsItEmpty)
{
    store.manager->setNoteClipboardSetsCurrentName(QStringLiteral("B"));
    // The set capture returns to after an application's own set follows too.
    store.manager->setDefaultClipboardSetName(QStringLiteral("B"));
    QList<EditedSet> sets = unchanged();
    named(sets, QStringLiteral("B")).set.name = QStringLiteral("Work");
    // The old name is in use again after the edit. The references must follow the renamed set by
    // its origin; a lookup by name would end at this empty one.
    sets.append(EditedSet {ClipboardSet::named(QStringLiteral("B")), std::nullopt, false, std::nullopt});
    store.manager->applyEditedSets(sets);

    EXPECT_EQ(store.manager->noteClipboardSetsCurrentName(), QStringLiteral("Work"));
    EXPECT_EQ(store.manager->defaultClipboardSetName(), QStringLiteral("Work"));
    EXPECT_EQ(reopened().mid(2), QStringList({QStringLiteral("Work: B 2,B 1"), QStringLiteral("B: ")}));
}

TEST_F(SetsEditTest, MainStaysFirstAndUnlocked)
{
    QList<EditedSet> sets = unchanged();
    // The edited order is now A, B, Main, and the manager has to put Main back in front.
    sets.move(0, 2);
    named(sets, QStringLiteral("Main")).set.setLocked = true;
    store.manager->applyEditedSets(sets);
    const QList<ClipboardSet> now = store.manager->gClipboardSets();
    ASSERT_EQ(now.size(), 3);
    EXPECT_EQ(now.at(0).name, QStringLiteral("Main"));
    EXPECT_FALSE(now.at(0).setLocked);
}

TEST_F(SetsEditTest, AutomaticDeletionFollowsTheEditor)
{
    // Switched on while the editor was open: every clipboard of the set gets a timer.
    QList<EditedSet> sets = unchanged();
    named(sets, QStringLiteral("A")).set.autoDeleteOption = 1;
    named(sets, QStringLiteral("A")).originalAutoDeleteOption = 0;
    named(sets, QStringLiteral("B")).set.autoDeleteOption = 2;
    named(sets, QStringLiteral("B")).originalAutoDeleteOption = 0;
    store.manager->applyEditedSets(sets);
    // Two sets with two clipboards each make four timers.
    EXPECT_EQ(store.manager->pendingAutoDeleteTimers(), 4);

    // Confirming again without changes restarts nothing; a rename keeps the time left.
    store.clock.advance(20min);
    sets = unchanged();
    named(sets, QStringLiteral("B")).set.name = QStringLiteral("Later");
    store.manager->applyEditedSets(sets);
    EXPECT_EQ(store.manager->pendingAutoDeleteTimers(), 4);
    // Thirty minutes have passed since the timers began. Those of A had not run out after twenty,
    // so a restart by the second confirmation would have kept its clipboards beyond this point.
    store.clock.advance(10min);
    EXPECT_EQ(texts(store.manager->clipboards()), QStringList());
    EXPECT_EQ(reopened().at(2), QStringLiteral("Later: B 2,B 1"));
    // After sixty minutes in total the renamed set is empty on disk as well, so its timers found
    // it under the new name.
    store.clock.advance(30min);
    EXPECT_EQ(reopened().at(2), QStringLiteral("Later: "));

    // Switched off: the timers stop.
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Later"), false);
    store.capture(QStringLiteral("kept"));
    // The fixture's capture() only inserts and marks the change, so the timer is started by hand.
    // The set was emptied above, which puts the new clipboard at index 0.
    store.manager->addAutoDeleteTimerIfSpecifiedforClipboard(store.manager->clipboards()[0], QStringLiteral("Later"));
    store.saveNow();
    EXPECT_EQ(store.manager->pendingAutoDeleteTimers(), 1);
    sets = unchanged();
    named(sets, QStringLiteral("Later")).set.autoDeleteOption = 0;
    named(sets, QStringLiteral("Later")).originalAutoDeleteOption = 2;
    store.manager->applyEditedSets(sets);
    EXPECT_EQ(store.manager->pendingAutoDeleteTimers(), 0);
    store.clock.advance(2h);
    EXPECT_EQ(texts(store.manager->clipboards()), QStringList {QStringLiteral("kept")});
}

TEST_F(SetsEditTest, AnInterruptedEditIsFinishedByTheNextOpening)
{
    // What a crash right after the plan was written leaves: staging, the plan, old folders.
    const QString root = store.manager->storeRoot();
    const std::optional<QString> staging =
        SetsEditJournal::stage(root, store.manager->filePathForClipboardSet(QStringLiteral("A")));
    ASSERT_TRUE(staging && !staging->isEmpty());
    SetsInfo info = SetsInfo::fresh();
    info.sets = store.manager->gClipboardSets();
    ASSERT_EQ(info.sets.size(), 3);
    // The planned sets information has Renamed in A's place, while the folder on disk is still
    // A's.
    info.sets.replace(1, ClipboardSet::named(QStringLiteral("Renamed")));
    info.current = QStringLiteral("Renamed");
    // A move pairs a staging folder with its final folder name; the removal names the old folder
    // of A.
    const SetsEditJournal::Plan plan {info.toCbor(), {{*staging, SetFolderName::forSet(QStringLiteral("Renamed"))}},
        {SetFolderName::forSet(QStringLiteral("A"))}};
    ASSERT_TRUE(
        store.files.archive(QCborMap {{QStringLiteral("setsInfo"), plan.setsInfo},
                                {QStringLiteral("moves"), QCborArray {QCborArray {*staging, plan.moves[0].second}}},
                                {QStringLiteral("remove"), QCborArray {plan.remove[0]}}},
            QDir(root).filePath(SetsEditJournal::kFileName)));

    // Opening carries out the plan: A's clipboards appear under the new name and the other sets
    // are as before.
    EXPECT_EQ(reopened(),
        QStringList(
            {QStringLiteral("Main: main 1"), QStringLiteral("Renamed: A 2,A 1"), QStringLiteral("B: B 2,B 1")}));
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(SetsEditJournal::kFileName)));

    // Staging left before any plan was written is only removed.
    ASSERT_TRUE(SetsEditJournal::stage(root, store.manager->filePathForClipboardSet(QStringLiteral("B"))));
    // With no plan beside it, the staged copy counts for nothing, and B still reads from its own
    // folder.
    EXPECT_EQ(reopened().at(2), QStringLiteral("B: B 2,B 1"));
    EXPECT_EQ(folders().filter(QStringLiteral(".setsEdit")), QStringList());
}

TEST_F(SetsEditTest, AHostilePlanNamesNoFolderOutsideTheStore)
{
    const QString root = store.manager->storeRoot();
    ASSERT_TRUE(store.files.archive(
        QCborMap {{QStringLiteral("setsInfo"), QCborMap {}}, {QStringLiteral("moves"), QCborArray {}},
            {QStringLiteral("remove"), QCborArray {QStringLiteral("../victim")}}},
        QDir(root).filePath(SetsEditJournal::kFileName)));
    // The folder has to exist before reopened() runs, as that call is what reads the plan.
    QDir(home.filePath(QString())).mkpath(QStringLiteral("victim"));
    EXPECT_EQ(reopened().size(), 3);
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("victim"))));
}

} // namespace
} // namespace quillbox::test
