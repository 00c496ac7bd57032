#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace quillbox {

/// The files this program made in set folders, until a write of the folder
/// has seen the records that name them.
///
/// A write works from a copy of the set's list taken earlier (a snapshot)
/// and removes the files of the folder that none of its records names. A
/// file made after the snapshot (a capture's preview, the items file named
/// for a later write) is named by none of them, yet it is no leftover. So
/// every file made here is claimed with the number of snapshots taken so
/// far, and a write spares every file claimed at or after its own snapshot.
/// Once a write of a folder is done, the older claims there are settled:
/// their records were in its snapshot, or are gone.
///
/// Threads: the main thread makes files and takes snapshots, the writer
/// removes leftovers. One mutex covers both making a file and claiming it,
/// and checking a claim and removing the file, so no interleaving removes a
/// file between the two.
class FileClaims
{
public:
    using Snapshot = quint64;

    /// Numbers a snapshot of a list: files made from now on are newer than it.
    Snapshot takeSnapshot();
    /// A new empty file with a unique six-character name in \a folder (mode
    /// 0600), claimed; std::nullopt when it cannot be made.
    [[nodiscard]] std::optional<QString> makeFile(const QString &folder);
    /// Removes \a name from \a folder unless it was claimed at or after
    /// \a snapshot; a sealed file counts as its plain name.
    void removeLeftover(const QString &folder, const QString &name, Snapshot snapshot);
    /// A write of \a folder from \a snapshot is done: claims older than it go.
    void settle(const QString &folder, Snapshot snapshot);

private:
    [[nodiscard]] static QString key(const QString &folder, const QString &name);

    QMutex m_mutex;
    Snapshot m_snapshots = 0;
    /// Claimed file (its folder and plain name) -> snapshots taken when it was made.
    QHash<QString, Snapshot> m_claims;
};

} // namespace quillbox
