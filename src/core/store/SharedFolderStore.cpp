/*
 * Finds the store inside a synced folder, copies whole stores and removes them. Copies are built
 * under a temporary name beside their destination and renamed into place once complete, so a
 * failed copy does not leave half a store at the real path. Both copyStore() and replaceWithCopy()
 * rest on copyTree() for this. Removal deletes by file name, using isStoreFileName(), and gives up
 * a folder only when that leaves it empty.
 */
#include "core/store/SharedFolderStore.h"

#include "core/files/PrivateFiles.h"
#include "core/store/StoreFiles.h"
#include "core/store/StoreLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace quillbox {

namespace {

const QString kApps = QStringLiteral("Apps");

// Logs each failure but keeps the first one in error, which is usually the cause of the rest. The
// caller has to pass an empty string, or null if the text is not wanted.
void fail(QString *error, const QString &what)
{
    qCWarning(lcStore).noquote() << what;
    if (error && error->isEmpty())
        *error = what;
}

// "/data/store" with the purpose "partial" gives something like "/data/.store.partial-1a2b3c4d".
// Staying in the same parent folder lets a plain rename bring it into place.
QString hiddenSibling(const QString &path, const QString &purpose)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + purpose +
        QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

} // namespace

QString SharedFolderStore::rootIn(const QString &syncedFolder)
{
    return QDir(syncedFolder).filePath(kApps + QStringLiteral("/Quillbox"));
}

QString SharedFolderStore::defaultSyncedFolder(const QString &home)
{
    const QString dropbox = QDir(home).filePath(QStringLiteral("Dropbox"));
    return QFileInfo(dropbox).isDir() ? dropbox : home;
}

// Does more than look: it makes the "Apps" folder when that is missing. The store's own folder is
// not made here, so the root answered need not exist yet.
SharedFolderStore::Location SharedFolderStore::locate(const QString &syncedFolder)
{
    const QString apps = QDir(syncedFolder).filePath(kApps);
    const QFileInfo appsInfo(apps);
    Location location;
    if (appsInfo.exists() && !appsInfo.isDir()) {
        // The root stays empty in this case, so found has to be checked before root is used.
        location.found = Found::AppsIsAFile;
        return location;
    }
    if (!appsInfo.exists()) {
        location.root = rootIn(syncedFolder);
        // mkdir() makes one level, so this fails too when the synced folder itself does not exist.
        // A folder just made cannot hold a store, hence the return without looking for one.
        if (!QDir(syncedFolder).mkdir(kApps))
            location.found = Found::CannotMakeApps;
        return location;
    }
    const QString legacy = QDir(apps).filePath(QStringLiteral("Ravelin"));
    // An existing folder of this name is preferred over the one rootIn() gives, even if it holds
    // no store.
    location.root = QFileInfo(legacy).isDir() ? legacy : rootIn(syncedFolder);
    const QString setsInfo = QDir(location.root).filePath(QStringLiteral("setsInfo"));
    // The plain file is looked for first and decides if both are there.
    if (QFileInfo::exists(setsInfo))
        location.found = Found::PlainStore;
    else if (QFileInfo::exists(setsInfo + StoreFiles::EncryptedSuffix))
        location.found = Found::SealedStore;
    return location;
}

// Goes on after a failure, so the log names everything that could not be copied; the answer is
// then false and the caller has to discard the target.
bool SharedFolderStore::copyTree(const QString &from, const QString &to, QString *error)
{
    bool whole = PrivateFiles::makeFolder(to);
    if (!whole)
        fail(error, QStringLiteral("cannot make the folder %1").arg(to));
    // Links are listed but not entered, as the flag to follow them is not set. A folder comes
    // before its contents, so the target folder is made in time for the files in it.
    QDirIterator it(
        from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        // Something skipped here does not count as a failure: the copy still passes as whole.
        if (info.isSymLink() || (!info.isDir() && !info.isFile())) {
            qCWarning(lcStore) << "not copying" << source << ": not a plain file or folder";
        } else if (info.isDir()) {
            if (!PrivateFiles::makeFolder(target, PrivateFiles::Folder::NoLink)) {
                fail(error, QStringLiteral("cannot make the folder %1").arg(target));
                whole = false;
            }
        } else {
            const FileRead read = PrivateFiles::read(source, StoreFiles::kMaxFileSize + StoreFiles::kSealingMargin);
            if (!read.ok() || !PrivateFiles::write(target, read.data)) {
                fail(error, QStringLiteral("cannot copy %1").arg(source));
                whole = false;
            }
        }
    }
    return whole;
}

bool SharedFolderStore::copyStore(const QString &from, const QString &to, QString *error)
{
    if (!QFileInfo(from).isDir()) {
        fail(error, QStringLiteral("there is no store in %1").arg(from));
        return false;
    }
    // An existing empty folder is accepted as destination; hidden files count as contents.
    if (QFileInfo::exists(to) &&
        !QDir(to).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        fail(error, QStringLiteral("%1 is not empty").arg(to));
        return false;
    }
    const QString partial = hiddenSibling(to, QStringLiteral("partial"));
    if (!copyTree(from, partial, error)) {
        QDir(partial).removeRecursively();
        return false;
    }
    // QDir::rename() does not replace an existing folder, so the empty one has to go first. If
    // something was put into it during the copy, rmdir() fails and its contents stay.
    if ((QFileInfo::exists(to) && !QDir().rmdir(to)) || !QDir().rename(partial, to)) {
        QDir(partial).removeRecursively();
        fail(error, QStringLiteral("cannot put the copy in place at %1").arg(to));
        return false;
    }
    return true;
}

// The local store is untouched until the copy is complete. Then two renames swap them, and the old
// store is deleted last.
bool SharedFolderStore::replaceWithCopy(const QString &sharedRoot, const QString &localRoot, QString *error)
{
    // A fixed name, unlike those of hiddenSibling(), so that a copy left by an interrupted run is
    // found and removed here instead of piling up.
    const QString copy = localRoot + QStringLiteral(".RavelinTemp");
    if (QFileInfo::exists(copy))
        QDir(copy).removeRecursively();
    if (!copyTree(sharedRoot, copy, error)) {
        QDir(copy).removeRecursively();
        return false;
    }
    // The local store is set aside, not deleted, until the copy is in its place.
    const QString aside = hiddenSibling(localRoot, QStringLiteral("old"));
    const bool hadLocal = QFileInfo::exists(localRoot);
    if (hadLocal && !QDir().rename(localRoot, aside)) {
        QDir(copy).removeRecursively();
        fail(error, QStringLiteral("cannot move %1 aside").arg(localRoot));
        return false;
    }
    if (!QDir().rename(copy, localRoot)) {
        // Puts the old store back, so that the caller still has one at the usual path.
        if (hadLocal)
            QDir().rename(aside, localRoot);
        QDir(copy).removeRecursively();
        fail(error, QStringLiteral("cannot put the copy in place at %1").arg(localRoot));
        return false;
    }
    // Just a warning: the copy is in place by now, and the old store is merely wasting space.
    if (hadLocal && !QDir(aside).removeRecursively())
        qCWarning(lcStore) << "cannot remove the old store set aside at" << aside;
    return true;
}

bool SharedFolderStore::isStoreFileName(const QString &name)
{
    // Three forms match: store files such as "metadata.kdx" or "aB3dE9", their temporary files
    // such as ".setsInfo.kdx.x1Y2z3", and conflict copies made by sync tools, such as "metadata
    // (conflicted copy).kdx" or "setsInfo.sync-conflict-AB12".
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:metadata|setsInfo|[A-Za-z0-9]{6})(?:\.kdx)?$|^\.(?:metadata|setsInfo|[A-Za-z0-9]{6})(?:\.kdx)?\.[A-Za-z0-9]{6}$)"
        R"(|^(?:metadata|setsInfo)(?: \([^/]*conflicted copy[^/]*\)|\.sync-conflict-[A-Za-z0-9-]+)(?:\.kdx)?$)"));
    return pattern.match(name).hasMatch();
}

bool SharedFolderStore::removeStore(const QString &root, QStringList setFolders)
{
    if (!QFileInfo::exists(root))
        return true;
    QDir rootDir(root);
    // Without a list from the caller the folders are found by their prefix. The sets information
    // must then be there, plain or sealed, as proof that this is a store and not some other
    // folder; a given list skips that check.
    if (setFolders.isEmpty()) {
        if (!rootDir.exists(QStringLiteral("setsInfo")) && !rootDir.exists(QStringLiteral("setsInfo.kdx"))) {
            qCWarning(lcStore) << "not removing" << root << ": it holds no store";
            return false;
        }
        for (const QString &name : rootDir.entryList({QStringLiteral("clipboards*")}, QDir::Dirs | QDir::NoSymLinks))
            setFolders.append(rootDir.filePath(name));
    }
    // A set whose name nests its folder in another's goes first.
    std::sort(
        setFolders.begin(), setFolders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // Longest path first means inner before outer: "clipboardsWork/Home" has to be gone before
    // rmdir() can remove "clipboardsWork".
    for (const QString &folder : std::as_const(setFolders)) {
        if (PrivateFiles::isLink(folder))
            continue; // not ours, and never followed
        QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (isStoreFileName(name))
                dir.remove(name);
        }
        if (QFileInfo::exists(folder) && !QDir().rmdir(folder))
            qCInfo(lcStore) << "keeping" << folder << ": it holds files of others";
    }
    for (const QString &name : rootDir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Narrower than in the set folders: a six-character name in the root is left alone,
        // although isStoreFileName() accepts it.
        if (name.contains(QLatin1StringView("setsInfo")) && isStoreFileName(name))
            rootDir.remove(name);
    }
    // False here means that the root remains, not that nothing was removed: the store's files may
    // be gone already.
    if (QFileInfo::exists(root) && !QDir().rmdir(root)) {
        qCInfo(lcStore) << "keeping" << root << ": it holds files of others";
        return false;
    }
    return true;
}

} // namespace quillbox
