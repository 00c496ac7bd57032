/*
 * Adapts ClipboardEntry to the shared recount by handing it an accessor for the lock state, match
 * type and text of a record.
 */
#include "core/store/ClipboardMatchTypes.h"

namespace quillbox {

namespace {

struct EntryAccess
{
    bool isLocked(const ClipboardEntry &entry) const { return entry.isLocked(); }
    qint64 matchType(const ClipboardEntry &entry) const { return entry.matchType(); }
    QString plainText(const ClipboardEntry &entry) const { return entry.displayText(); }
    void setMatchType(ClipboardEntry &entry, MatchType type) const { entry.setMatchType(toInt(type)); }
};

} // namespace

MatchTypeRecount countLockedClipboardsAndRecomputeMatchTypes(
    const ContentRecognizer &recognizer, ClipboardList &clipboards)
{
    // The third argument selects the shared overload; with two, this function would call itself
    // without end.
    return countLockedClipboardsAndRecomputeMatchTypes(recognizer, clipboards, EntryAccess {});
}

} // namespace quillbox
