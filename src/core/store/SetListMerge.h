#pragma once

#include "core/records/ClipboardEntry.h"
#include "core/store/SetsInfo.h"

#include <QList>
#include <QSet>
#include <QString>

namespace quillbox {

/// Brings together a set's list as this program holds it and the list
/// another program wrote to the same folder (a store in a synced folder),
/// so that neither side's clipboards are lost.
///
/// Three lists meet: \a mine (in memory), \a disk (the metadata now on
/// disk, with any conflict copies the sync tool made) and the base, every
/// record this program has seen in that metadata (read or written). A
/// record absent from one side was deleted there if the base holds it, and
/// is new on the other side if not: deletions stick and new records survive.
///
/// Records are matched by key(): the name of their items file, which each
/// computer picks at random and never reuses, or their contents when they
/// have none.
class SetListMerge
{
public:
    struct Result
    {
        QList<ClipboardEntry> list; ///< the merged list, newest first
        /// Records of mine that another program deleted, by identity.
        QSet<quint64> dropped;
        /// Records of disk taken in, each after the record whose identity
        /// follows (0: at the top).
        QList<QPair<quint64, ClipboardEntry>> adopted;
        /// Some record of mine is on no disk list yet.
        bool mineOnly = false;
    };

    /// What a record is known by across computers.
    [[nodiscard]] static QString key(const ClipboardEntry &record);
    [[nodiscard]] static QSet<QString> keys(const QList<ClipboardEntry> &list);
    [[nodiscard]] static Result merge(
        const QList<ClipboardEntry> &mine, const QList<ClipboardEntry> &disk, const QSet<QString> &base);
    /// Adds the records of \a copy that \a list lacks, after their neighbour
    /// in \a copy (conflict copies of one file hold mostly the same records).
    static void unite(QList<ClipboardEntry> &list, const QList<ClipboardEntry> &copy);

    /// The sets information by the same rule, sets matched by name against
    /// \a base (the names last read or written): \a disk's sets in its
    /// order, the sets \a mine added after them, none that one side deleted
    /// ("Main" always stays). Entries are \a disk's except \a mine's for the
    /// set named \a preferMine (the change being written); an auto-delete
    /// identifier is never handed back. "current" and "noteCurrent" are \a
    /// disk's, as the caller decides them.
    [[nodiscard]] static SetsInfo mergeSets(
        const SetsInfo &mine, const SetsInfo &disk, const QSet<QString> &base, const QString &preferMine);
    [[nodiscard]] static QSet<QString> setNames(const SetsInfo &info);
};

} // namespace quillbox
