#pragma once

#include <QCborValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quillbox {

class StoreFiles;

/// Carries an edit of the sets (renames, duplicates, deletions, a new
/// order) over to the store so that a crash at any moment loses no set's
/// clipboards.
///
/// Every set folder that changes hands is first copied (hard links where the
/// file system allows) into a staging folder of the store root, while every
/// folder stays as it was. The plan is then written atomically as
/// "setsInfoEdit"; from that moment it is carried out to the end, by this
/// run or, after a crash, by the next opening of the store: staging folders
/// take their places, folders of deleted sets move aside, the new sets
/// information is written, the plan is removed and only then what moved
/// aside is removed. A crash before the plan exists leaves the old store and
/// some staging folders, which the next opening removes.
class SetsEditJournal
{
public:
    static const QString kFileName; ///< "setsInfoEdit", beside "setsInfo"

    struct Plan
    {
        /// The sets information to write.
        QCborValue setsInfo;
        /// (staging folder, set folder): names of folders of the store root.
        QList<std::pair<QString, QString>> moves;
        /// Set folders that no set uses any more.
        QStringList remove;
    };

    SetsEditJournal() = delete;

    /// Copies the store files of \a folder into a new staging folder in
    /// \a root; the staging folder's name (empty when \a folder does not
    /// exist: there is nothing to copy), or std::nullopt on failure.
    [[nodiscard]] static std::optional<QString> stage(const QString &root, const QString &folder);
    /// Writes the plan (sealed when \a files seals) and carries it out.
    /// False when the plan could not be written (nothing changed then), or
    /// could not be finished (the next opening finishes it).
    static bool commit(StoreFiles &files, const QString &root, const Plan &plan);
    /// At opening: finishes an edit whose plan is in \a root, else removes
    /// staging folders an edit left before it had a plan.
    static void recover(StoreFiles &files, const QString &root);

private:
    static bool carryOut(StoreFiles &files, const QString &root, const Plan &plan);
    [[nodiscard]] static std::optional<Plan> fromCbor(const QCborValue &value);
    [[nodiscard]] static QCborValue toCbor(const Plan &plan);
};

} // namespace quillbox
