/*
 * Runs the lock count and match type recomputation over plain records, reached through an accessor
 * instead of the real clipboard type. A first pass must correct outdated codes and report the
 * change; a second pass over the same records must find nothing left to correct. An empty list is
 * the remaining edge case.
 */
#include "core/recognition/MatchTypeRecount.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

struct Record
{
    bool locked = false;
    qint64 matchType = 0;
    QString text;
};

struct RecordAccess
{
    // Mutable because plainText is const and still has to count its calls.
    mutable int plainTextReads = 0;

    bool isLocked(const Record &record) const { return record.locked; }
    qint64 matchType(const Record &record) const { return record.matchType; }
    QString plainText(const Record &record) const
    {
        ++plainTextReads;
        return record.text;
    }
    void setMatchType(Record &record, MatchType type) const { record.matchType = toInt(type); }
};

TEST(MatchTypeRecountTest, CountsLocksAndRecomputesOnlyTextCodes)
{
    const ContentRecognizer recognizer;
    QList<Record> records {
        {true, 4, QStringLiteral("555-1234")}, // several items at capture: may gain a code
        {false, 3, QStringLiteral("a\tb")}, // stale code
        {true, 8, QStringLiteral("https://example.com")}, // unchanged
        {false, 0, QStringLiteral("555-1234")}, // not text: kept
        {true, -2, QStringLiteral("a b")}, // files: kept
        {false, -1, QStringLiteral("a b")}, // image and text: kept
        {false, 42, QStringLiteral("hello")}, // unknown code from a damaged file
    };
    RecordAccess access;

    const MatchTypeRecount first = countLockedClipboardsAndRecomputeMatchTypes(recognizer, records, access);
    EXPECT_EQ(first.lockedCount, 3);
    EXPECT_TRUE(first.clipboardsChanged);
    const QList<qint64> codes {records[0].matchType, records[1].matchType, records[2].matchType, records[3].matchType,
        records[4].matchType, records[5].matchType, records[6].matchType};
    // "555-1234" goes from 4 to 1, the tabbed text from 3 to 7 and "hello" from 42 to 4. The
    // fourth record keeps 0 although its text alone would give 1.
    EXPECT_EQ(codes, (QList<qint64> {1, 7, 8, 0, -2, -1, 4}));
    EXPECT_EQ(access.plainTextReads, 4); // non-text records are never read as text

    // The codes are settled now, so the change flag drops while the lock count stays at 3.
    const MatchTypeRecount second = countLockedClipboardsAndRecomputeMatchTypes(recognizer, records, access);
    EXPECT_EQ(second.lockedCount, 3);
    EXPECT_FALSE(second.clipboardsChanged);
}

TEST(MatchTypeRecountTest, EmptySetChangesNothing)
{
    const ContentRecognizer recognizer;
    QList<Record> records;
    const MatchTypeRecount recount = countLockedClipboardsAndRecomputeMatchTypes(recognizer, records, RecordAccess {});
    EXPECT_EQ(recount.lockedCount, 0);
    EXPECT_FALSE(recount.clipboardsChanged);
}

} // namespace
} // namespace quillbox
