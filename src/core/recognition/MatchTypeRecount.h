#pragma once

#include "core/recognition/ContentRecognizer.h"

#include <QString>

#include <concepts>
#include <ranges>

namespace quillbox {

/// What countLockedClipboardsAndRecomputeMatchTypes() found in one set.
struct MatchTypeRecount
{
    int lockedCount = 0; ///< for the grid's locked count
    bool clipboardsChanged = false; ///< some record got a new code: the set must be saved
};

/// How the recount reads and writes one record; the record type stays the
/// caller's. plainText() is only asked for records whose code is recomputed.
template<typename Access, typename Record>
concept MatchTypeRecountAccess = requires(const Access &access, Record &record, const Record &constRecord)
{
    {
        access.isLocked(constRecord)
        } -> std::convertible_to<bool>;
    {
        access.matchType(constRecord)
        } -> std::convertible_to<qint64>;
    {
        access.plainText(constRecord)
        } -> std::convertible_to<QString>;
    access.setMatchType(record, MatchType::PlainText);
};

/// Counts the locked records of \a records and classifies every text record
/// again, storing a code only where it changed. Files and non-text records
/// keep their codes; a text clipboard of several items (plain text) may gain a
/// pattern's code here.
template<std::ranges::forward_range Records, typename Access>
requires MatchTypeRecountAccess<Access, std::ranges::range_value_t<Records>> MatchTypeRecount
countLockedClipboardsAndRecomputeMatchTypes(const ContentRecognizer &recognizer, Records &records, const Access &access)
{
    MatchTypeRecount recount;
    for (auto &record : records) {
        if (access.isLocked(record))
            ++recount.lockedCount;
        const qint64 stored = access.matchType(record);
        if (!ContentRecognizer::isRecomputable(stored))
            continue;
        if (const auto now = recognizer.recomputedMatchType(stored, access.plainText(record))) {
            access.setMatchType(record, *now);
            recount.clipboardsChanged = true;
        }
    }
    return recount;
}

} // namespace quillbox
