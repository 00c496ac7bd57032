#pragma once

#include <QString>
#include <QStringList>

namespace quillbox {

/// The file work of moving the store into a folder that a sync tool shares
/// between computers (Dropbox, Nextcloud, Syncthing...) and back out.
///
/// Inside the synced folder the store lives in "Apps/Quillbox" (or in
/// "Apps/Ravelin" where the legacy product's shared store already is).
/// Every copy is private (folders 0700, files 0600), follows no link and
/// lands under its final name only once it is whole.
class SharedFolderStore
{
public:
    /// What the synced folder holds where the store would go.
    enum class Found {
        NoStore, ///< the root is free ("Apps" was made if it was missing)
        PlainStore, ///< a store with "setsInfo"
        SealedStore, ///< an encrypted store ("setsInfo.kdx")
        AppsIsAFile, ///< "Apps" is not a folder: nothing can go there
        CannotMakeApps, ///< "Apps" was missing and could not be made
    };
    struct Location
    {
        Found found = Found::NoStore;
        QString root; ///< the store's root inside the synced folder
    };

    /// Decides where the store goes in \a syncedFolder and what is already
    /// there; makes the folder "Apps" (without parents) when it is missing.
    [[nodiscard]] static Location locate(const QString &syncedFolder);
    /// The root a store in \a syncedFolder has when it was moved there.
    [[nodiscard]] static QString rootIn(const QString &syncedFolder);
    /// The folder first offered to the user: "~/Dropbox" when it is a
    /// folder, else the home folder.
    [[nodiscard]] static QString defaultSyncedFolder(const QString &home);

    /// Copies the store at \a from with everything in it to \a to: first into
    /// a hidden sibling, renamed to \a to at the end (an empty folder there
    /// is replaced). False, with nothing left at \a to, on any failure.
    static bool copyStore(const QString &from, const QString &to, QString *error = nullptr);
    /// Copies what is in \a from into \a to (made as needed): folders 0700,
    /// files 0600, links and other special files left out (logged). False
    /// when anything could not be copied; the rest is copied regardless.
    static bool copyTree(const QString &from, const QString &to, QString *error = nullptr);
    /// Replaces the store at \a localRoot by a copy of \a sharedRoot: the
    /// copy is made beside it (extension "RavelinTemp"), then the local store
    /// goes and the copy takes its place. On failure the local store is left
    /// as it was whenever it still can be.
    static bool replaceWithCopy(const QString &sharedRoot, const QString &localRoot, QString *error = nullptr);

    /// Whether \a name is one the store gives its files: "metadata",
    /// "setsInfo", items and preview files of six letters and digits, each
    /// maybe sealed, the temporary files of a write cut short, and the
    /// conflict copies a sync tool makes of "metadata" and "setsInfo".
    [[nodiscard]] static bool isStoreFileName(const QString &name);
    /// Removes the store at \a root and nothing else: the root may be a
    /// folder the user keeps other files in. Only the store's own files go,
    /// from \a setFolders (every "clipboards..." folder of the root when
    /// empty), then those folders and the root if that left them empty. A
    /// root without sets information is not taken for a store and is left
    /// alone. True when the root is gone.
    static bool removeStore(const QString &root, QStringList setFolders = {});
};

} // namespace quillbox
