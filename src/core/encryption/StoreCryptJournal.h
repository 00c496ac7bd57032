#pragma once

#include <QString>

#include <optional>

namespace quillbox {

/// The marker of an operation that rewrites every file of a store in another
/// form (encrypting, decrypting, a new password), and the folders it uses.
///
/// All of them sit beside the store's folder, on its file system, so that the
/// new store takes the old one's place by rename: "<store>.new" is built
/// while the store stays as it is, then "<store>" becomes "<store>.old" and
/// "<store>.new" becomes "<store>". The journal "<store>.journal" is written
/// atomically before each phase, so whatever moment a process is killed at,
/// recover() brings the store back to one form: a store still being built is
/// thrown away (the old form stays), a swap under way is finished (the new
/// form). When the store's folder is a link, all of this happens beside the
/// folder it points to, and the link keeps working.
class StoreCryptJournal
{
public:
    enum class Phase {
        /// "<store>.new" is being built; "<store>" is whole and current.
        Building,
        /// "<store>.new" is whole: from here on the operation is finished,
        /// never undone.
        Swapping,
    };
    enum class Recovery {
        Nothing, ///< no operation was under way
        RolledBack, ///< the store is in its old form
        Finished, ///< the store is in its new form
        Failed, ///< the folders are not as any phase leaves them; nothing touched
    };

    /// \a storeRoot is the store's folder as the program names it.
    explicit StoreCryptJournal(const QString &storeRoot);

    /// The store's real folder (a link followed).
    [[nodiscard]] const QString &folder() const { return m_folder; }
    [[nodiscard]] QString scratchFolder() const { return m_folder + QStringLiteral(".new"); }
    [[nodiscard]] QString backupFolder() const { return m_folder + QStringLiteral(".old"); }
    [[nodiscard]] QString path() const { return m_folder + QStringLiteral(".journal"); }

    /// Records \a phase of \a operation (a name for the log), atomically and
    /// durably. False when it cannot be written: the operation must not go on.
    bool write(Phase phase, const QString &operation) const;
    /// The phase recorded, or std::nullopt when there is no journal. A journal
    /// that cannot be read counts as Building: the store itself is then whole.
    [[nodiscard]] std::optional<Phase> read() const;
    bool remove() const;

    /// Finishes or rolls back an operation cut short; see Recovery. Runs
    /// before anything opens the store.
    Recovery recover() const;

    /// Removes a folder and all it holds; links inside are removed, never
    /// followed. With \a wipe, regular files are overwritten first.
    static bool removeFolder(const QString &folder, bool wipe = false);
    /// Flushes a folder's entries (renames, new files) to the disk.
    static bool syncFolder(const QString &folder);
    /// Flushes every file and folder below \a folder to the disk. Done once
    /// all are written, it costs far less than a flush after each write.
    static bool syncTree(const QString &folder);

private:
    QString m_folder;
};

} // namespace quillbox
