/*
 * Works an edit of the set folders off as a list of renames that can be run again from the start.
 * stage() has to be called for the folders concerned before commit(), which stores the plan and
 * hands it to carryOut(); recover() reads a stored plan back and hands it to the same carryOut().
 * Each step there therefore checks whether it has been done already. The plan's file is what
 * decides if staging folders are still needed or are leftovers.
 */
#include "core/store/SetsEditJournal.h"

#include "core/files/PrivateFiles.h"
#include "core/store/StoreFiles.h"
#include "core/store/StoreLog.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

namespace quillbox {

const QString SetsEditJournal::kFileName = QStringLiteral("setsInfoEdit");

namespace {

const QString kStagePrefix = QStringLiteral(".setsEdit-");
const QString kAsidePrefix = QStringLiteral(".setsEditOld-");
const QString kSetsInfo = QStringLiteral("setsInfo");
const QString kMoves = QStringLiteral("moves");
const QString kRemove = QStringLiteral("remove");

// The files a set's writer makes; half-written temporary files are not worth keeping.
bool isSetFileName(const QString &name)
{
    // "metadata", "aB3dE9" and "aB3dE9.kdx" match; ".metadata.aB3dE9" does not.
    static const QRegularExpression pattern(QStringLiteral(R"(^(?:metadata|[A-Za-z0-9]{6})(?:\.kdx)?$)"));
    return pattern.match(name).hasMatch();
}

// A name read from the plan: one component of the root, of the kind expected.
bool isFolderName(const QString &name, const QString &prefix)
{
    return name.startsWith(prefix) && !name.contains(QLatin1Char('/')) && name != QLatin1StringView("..") &&
        name.size() < 512;
}

bool isRealFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// Moves a folder out of the way under a fresh name; it is removed once the
// sets information no longer needs it.
bool moveAside(const QString &root, const QString &folder)
{
    // Creates an empty folder, which reserves a name nobody else has for the rename below.
    QTemporaryDir aside(QDir(root).filePath(kAsidePrefix + QStringLiteral("XXXXXX")));
    if (!aside.isValid())
        return false;
    // Otherwise the destructor would delete the folder just moved here with its contents.
    aside.setAutoRemove(false);
    // rename() replaces an empty folder.
    if (::rename(QFile::encodeName(folder).constData(), QFile::encodeName(aside.path()).constData()) == 0)
        return true;
    // Auto-removal is off by now, so the empty placeholder has to be removed by hand.
    QDir().rmdir(aside.path());
    qCWarning(lcStore) << "cannot move" << folder << "aside";
    return false;
}

// Removes the store files of a folder of ours and the folder when that empties it.
void removeFolder(const QString &path)
{
    if (!isRealFolder(path))
        return;
    QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isSetFileName(name) || name.startsWith(QLatin1Char('.')))
            dir.remove(name);
    }
    // rmdir() refuses a folder that still holds something, so a foreign file or a subfolder keeps
    // it in place.
    if (!QDir().rmdir(path))
        qCInfo(lcStore) << "keeping" << path << ": it holds files of others";
}

// To be called only when no stored plan needs the staging folders: before a plan exists, when
// writing it failed, or after it was carried out.
void removeLeftovers(const QString &root)
{
    const QDir dir(root);
    for (const QString &name : dir.entryList({kStagePrefix + QLatin1Char('*'), kAsidePrefix + QLatin1Char('*')},
             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        removeFolder(dir.filePath(name));
    }
}

void removePlan(const QString &root)
{
    const QString path = QDir(root).filePath(SetsEditJournal::kFileName);
    QFile::remove(path);
    QFile::remove(path + StoreFiles::EncryptedSuffix);
}

} // namespace

// The empty name for a missing folder must not go into Plan::moves: fromCbor() refuses a plan with
// a staging name that lacks the prefix.
std::optional<QString> SetsEditJournal::stage(const QString &root, const QString &folder)
{
    if (!QFileInfo::exists(folder))
        return QString();
    if (!isRealFolder(folder)) {
        qCWarning(lcStore) << "not copying" << folder << ": not a folder of the store's own";
        return std::nullopt;
    }
    // Removes itself on the early returns below, so a failed copy leaves no half-filled folder.
    QTemporaryDir staging(QDir(root).filePath(kStagePrefix + QStringLiteral("XXXXXX")));
    if (!staging.isValid())
        return std::nullopt;
    const QDir source(folder);
    for (const QFileInfo &file : source.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Links, temporary files and files of others stay behind and do not make the copy fail.
        if (file.isSymLink() || !isSetFileName(file.fileName()))
            continue;
        const QString target = QDir(staging.path()).filePath(file.fileName());
        // The writer replaces files whole and never writes into one, so a
        // link shares nothing a later write could change.
        if (::link(QFile::encodeName(file.filePath()).constData(), QFile::encodeName(target).constData()) == 0)
            continue;
        // Reached when no hard link could be made, for instance on a file system without them.
        // QFile::copy() takes over the source's permissions, so they are narrowed to the owner
        // here.
        if (!QFile::copy(file.filePath(), target) ||
            !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            qCWarning(lcStore) << "cannot copy" << file.filePath();
            return std::nullopt;
        }
    }
    // From here on the folder has to outlive this object: the plan will refer to it by name.
    staging.setAutoRemove(false);
    return QFileInfo(staging.path()).fileName();
}

bool SetsEditJournal::commit(StoreFiles &files, const QString &root, const Plan &plan)
{
    if (!files.archive(toCbor(plan), QDir(root).filePath(kFileName))) {
        qCWarning(lcStore) << "cannot write the plan of the sets edit; the store stays as it was";
        // Without a plan nothing will ever move the staging folders into place.
        removeLeftovers(root);
        return false;
    }
    return carryOut(files, root, plan);
}

void SetsEditJournal::recover(StoreFiles &files, const QString &root)
{
    const QString path = QDir(root).filePath(kFileName);
    const bool plain = QFileInfo::exists(path);
    const bool sealed = QFileInfo::exists(path + StoreFiles::EncryptedSuffix);
    if (!plain && !sealed) {
        removeLeftovers(root);
        return;
    }
    const bool wasEncrypted = files.encrypted();
    // The plan is read in the form it was written in; the plain file wins if both are there.
    // carryOut() runs in this mode too, so the sets information is written in the same form as the
    // plan.
    files.setEncrypted(!plain);
    const std::optional<QCborValue> value = files.unarchive(path);
    const std::optional<Plan> plan = value ? fromCbor(*value) : std::nullopt;
    if (plan) {
        qCInfo(lcStore) << "finishing an edit of the sets that was interrupted";
        carryOut(files, root, *plan);
    } else {
        // Its staging folders may be all that is left of a set: keep everything.
        qCWarning(lcStore) << "an interrupted edit of the sets cannot be read; leaving it as it is";
    }
    // The mode was changed just for the plan; the caller gets its own back.
    files.setEncrypted(wasEncrypted);
}

// On failure the plan and the folders are left as they are, so that recover() can start over. The
// order of the moves does not matter, even when two sets swap names, since the new contents were
// staged before a folder was touched.
bool SetsEditJournal::carryOut(StoreFiles &files, const QString &root, const Plan &plan)
{
    const QDir dir(root);
    QStringList targets;
    for (const auto &[staging, folder] : plan.moves) {
        targets.append(folder);
        const QString from = dir.filePath(staging);
        const QString to = dir.filePath(folder);
        // This test is what makes a second run possible: without it, the new folder put in place
        // by the first run would be moved aside.
        if (!isRealFolder(from))
            continue; // moved already
        // After a crash between this move and the rename below, the target is missing and the
        // staging folder is still there, so the next run just does the rename.
        if (QFileInfo::exists(to) && !moveAside(root, to))
            return false;
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            qCWarning(lcStore) << "cannot move" << from << "to" << to;
            return false;
        }
    }
    for (const QString &folder : plan.remove) {
        const QString path = dir.filePath(folder);
        // A folder can be both freed and taken: when "Old" is deleted and "Work" is renamed to
        // "Old", "clipboardsOld" already holds the new contents and must stay.
        if (!targets.contains(folder) && isRealFolder(path) && !moveAside(root, path))
            return false;
    }
    if (!files.archive(plan.setsInfo, dir.filePath(kSetsInfo))) {
        qCWarning(lcStore) << "cannot write the sets information of the sets edit";
        return false;
    }
    // Comes after the sets information is written, as until then the plan is the way to finish the
    // edit. If the program ends between these two calls, recover() finds no plan and clears the
    // leftovers.
    removePlan(root);
    removeLeftovers(root);
    return true;
}

// One bad entry rejects the plan as a whole, so that half an edit is not carried out. The names
// have to be single components with the expected prefix, which keeps the renames inside the root.
// A missing list reads as empty.
std::optional<SetsEditJournal::Plan> SetsEditJournal::fromCbor(const QCborValue &value)
{
    if (!value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    Plan plan;
    plan.setsInfo = map.value(kSetsInfo);
    if (!plan.setsInfo.isMap())
        return std::nullopt;
    const QString setPrefix = QStringLiteral("clipboards");
    for (const QCborValue move : map.value(kMoves).toArray()) {
        const QCborArray pair = move.toArray();
        const QString staging = pair.at(0).toString();
        const QString folder = pair.at(1).toString();
        // The size can be checked this late because at() past the end gives an undefined value,
        // which reads as an empty string.
        if (pair.size() != 2 || !isFolderName(staging, kStagePrefix) || !isFolderName(folder, setPrefix))
            return std::nullopt;
        plan.moves.append({staging, folder});
    }
    for (const QCborValue folder : map.value(kRemove).toArray()) {
        if (!isFolderName(folder.toString(), setPrefix))
            return std::nullopt;
        plan.remove.append(folder.toString());
    }
    return plan;
}

// A plan looks like {"setsInfo": {...}, "moves": [[".setsEdit-aB3dE9", "clipboardsWork"]],
// "remove": ["clipboardsOld"]}; fromCbor() relies on the staging folder coming first in a pair.
QCborValue SetsEditJournal::toCbor(const Plan &plan)
{
    QCborArray moves;
    for (const auto &[staging, folder] : plan.moves)
        moves.append(QCborArray {staging, folder});
    QCborArray remove;
    for (const QString &folder : plan.remove)
        remove.append(folder);
    return QCborMap {{kSetsInfo, plan.setsInfo}, {kMoves, moves}, {kRemove, remove}};
}

} // namespace quillbox
