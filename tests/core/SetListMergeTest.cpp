/*
 * Checks the three-way merge of a record list held in memory with the one on disk, judged against
 * the keys both sides last had in common, and the matching merge of the sets themselves. Lists are
 * written as short strings such as "b a", turned into records by listOf and back into text by
 * shown, so a case reads as plain before and after.
 */
#include "core/store/SetListMerge.h"

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

// A record known by its items file "f<name>", showing <name>.
ClipboardEntry stored(const char *name)
{
    // The path depends on the name alone, so records built separately for mine, disk and base
    // still match by key.
    ClipboardEntry entry {QString::fromLatin1(name)};
    entry.setItemsPath(QStringLiteral("/elsewhere/f") + QString::fromLatin1(name));
    return entry;
}

QList<ClipboardEntry> listOf(const char *names)
{
    QList<ClipboardEntry> list;
    // Skipping empty parts makes "" an empty list rather than a list with one nameless record.
    for (const QString &name : QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.append(stored(name.toLatin1().constData()));
    return list;
}

QString shown(const QList<ClipboardEntry> &list)
{
    QStringList out;
    for (const ClipboardEntry &entry : list)
        out.append(entry.displayText());
    return out.join(QLatin1Char(' '));
}

struct MergeCase
{
    const char *name;
    const char *mine;
    const char *disk;
    // What both sides last shared. A record found here but missing on one side was deleted there;
    // a record absent here is new.
    const char *base;
    const char *merged;
    // Expected to be true when the merged list keeps a record the disk lacks. A mere deletion on
    // this side leaves it false.
    bool mineOnly;
};

class SetListMergeTest : public ::testing::TestWithParam<MergeCase>
{
};

// Deletions on either side stick, new records on either side survive, and
// the other side's new records sit where they stand in its list.
TEST_P(SetListMergeTest, KeepsBothSidesNewRecordsAndTheirDeletions)
{
    const MergeCase &c = GetParam();
    const SetListMerge::Result result =
        SetListMerge::merge(listOf(c.mine), listOf(c.disk), SetListMerge::keys(listOf(c.base)));
    EXPECT_EQ(shown(result.list), QString::fromLatin1(c.merged));
    EXPECT_EQ(result.mineOnly, c.mineOnly);
}

// In NewOnBothSides neither "d" nor "m" is in the base, so both stay, with the disk's record
// first. In DeletedThere "b" is in the base but gone from the disk, so it is dropped. With an
// empty base nothing can count as deleted.
INSTANTIATE_TEST_SUITE_P(Table, SetListMergeTest,
    ::testing::Values(MergeCase {"Unchanged", "b a", "b a", "b a", "b a", false},
        MergeCase {"NewOnBothSides", "m b a", "d b a", "b a", "d m b a", true},
        MergeCase {"NewInTheMiddleOfTheirs", "b a", "c b x a", "b a", "c b x a", false},
        MergeCase {"DeletedHere", "a", "b a", "b a", "a", false},
        MergeCase {"DeletedThere", "b a", "a", "b a", "a", false},
        MergeCase {"DeletedHereAndNewThere", "a", "n b a", "b a", "n a", false},
        MergeCase {"NeverSeenBase", "m", "d", "", "d m", true}),
    [](const ::testing::TestParamInfo<MergeCase> &param) { return std::string(param.param.name); });

TEST(SetListMergeTest, ReportsWhatChangedInTheListInMemory)
{
    const QList<ClipboardEntry> mine = listOf("b a");
    const SetListMerge::Result result = SetListMerge::merge(mine, listOf("n a"), SetListMerge::keys(listOf("b a")));
    // Dropped records are reported by the identity of the entry in memory, so mine must be the
    // very list that was merged.
    EXPECT_EQ(result.dropped, QSet<quint64> {mine.at(0).identity()});
    ASSERT_EQ(result.adopted.size(), 1);
    // Adopted records come with their position in the list.
    EXPECT_EQ(result.adopted.at(0).first, 0u); // at the top
    EXPECT_EQ(result.adopted.at(0).second.displayText(), QStringLiteral("n"));
}

TEST(SetListMergeTest, SetsAddedOnEitherSideStayAndDeletedOnesGo)
{
    const auto info = [](const QStringList &names) {
        // A fresh SetsInfo already holds "Main", which is why the base and the expected names
        // include it.
        SetsInfo sets = SetsInfo::fresh();
        for (const QString &name : names)
            sets.sets.append(ClipboardSet::named(name));
        return sets;
    };
    SetsInfo mine = info({QStringLiteral("Work"), QStringLiteral("Mine")});
    mine.find(QStringLiteral("Work"))->searchField = QStringLiteral("typed here");
    const SetsInfo disk = info({QStringLiteral("Theirs")}); // "Work" deleted there
    // "Work" is in the base and missing on disk, so it counts as deleted there. "Mine" and
    // "Theirs" are not in the base, so they are new and both stay.
    const QSet<QString> base {QStringLiteral("Main"), QStringLiteral("Work")};
    QStringList names;
    for (const ClipboardSet &set : SetListMerge::mergeSets(mine, disk, base, QString()).sets)
        names.append(set.name);
    EXPECT_EQ(names, QStringList({QStringLiteral("Main"), QStringLiteral("Theirs"), QStringLiteral("Mine")}));
    // The set being written keeps this side's entry, even when deleted there.
    const SetsInfo kept = SetListMerge::mergeSets(mine, disk, base, QStringLiteral("Work"));
    // Stops the test here if the set is missing, since the next line follows the pointer.
    ASSERT_NE(kept.find(QStringLiteral("Work")), nullptr);
    EXPECT_EQ(kept.find(QStringLiteral("Work"))->searchField, QStringLiteral("typed here"));
}

} // namespace
} // namespace quillbox::test
