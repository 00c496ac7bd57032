/*
 * Keeps the on-disk record that lets a store's change of form survive a killed process, and does
 * the folder work around it. The operation records Building, fills the scratch folder, records
 * Swapping and then renames; recover() reads the record back and picks the next step from the
 * folders it finds beside the store. The object holds only the store's real path, so a fresh one
 * in a new process can carry on. The journal has to go last, since without it a half-done swap
 * would no longer be recognised.
 */
#include "core/encryption/StoreCryptJournal.h"

#include "core/crypto/VXCrypt.h"
#include "core/encryption/EncryptionLog.h"
#include "core/files/PrivateFiles.h"
#include "core/store/StoreFiles.h"

#include <QCborMap>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace quillbox {

namespace {

const QString kPhase = QStringLiteral("phase");
const QString kOperation = QStringLiteral("operation");
const QString kBuilding = QStringLiteral("building");
const QString kSwapping = QStringLiteral("swapping");
/// The only operation whose old form is plain: its backup is wiped.
const QString kEncrypting = QStringLiteral("encrypting");
constexpr qint64 kMaxJournalSize = 4096;
constexpr int kMaxLinkHops = 16;

// Follows a chain of links one hop at a time, so store -> a -> b gives b. The hop limit ends a
// loop of links, and cleanPath() drops a trailing slash, which would otherwise put ".new" inside
// the folder instead of beside it.
QString realFolder(const QString &root)
{
    QString path = QFileInfo(root).absoluteFilePath();
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            break;
        path = info.symLinkTarget();
    }
    return QDir::cleanPath(path);
}

bool exists(const QString &path)
{
    // QFileInfo::exists() follows links and is false for a dangling one; the second test counts
    // the link itself, which still occupies the name.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

bool rename(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    qCWarning(lcEncryption) << "Quillbox crypto error:" << qt_error_string(errno) << "moving" << from << "to" << to;
    return false;
}

} // namespace

StoreCryptJournal::StoreCryptJournal(const QString &storeRoot)
    : m_folder(realFolder(storeRoot))
{ }

// Both phases go to the same path, so recording Swapping replaces Building and there is only ever
// one record to interpret.
bool StoreCryptJournal::write(Phase phase, const QString &operation) const
{
    QCborMap map;
    map.insert(kPhase, phase == Phase::Swapping ? kSwapping : kBuilding);
    map.insert(kOperation, operation);
    // The file is synced by the write; its name only once the folder is.
    return PrivateFiles::write(path(), map.toCborValue().toCbor()) && syncFolder(QFileInfo(m_folder).absolutePath());
}

std::optional<StoreCryptJournal::Phase> StoreCryptJournal::read() const
{
    if (!exists(path()))
        return std::nullopt;
    const FileRead file = PrivateFiles::read(path(), kMaxJournalSize);
    const std::optional<QCborValue> value = file.ok() ? StoreFiles::decode(file.data) : std::nullopt;
    // Data that is not a map, or has no phase, yields an empty string here and so falls through to
    // Building.
    if (value && value->toMap().value(kPhase).toString() == kSwapping)
        return Phase::Swapping;
    // Written atomically: anything else is a journal of ours only by its
    // name, and building is the phase that changes nothing.
    return Phase::Building;
}

bool StoreCryptJournal::remove() const
{
    // A journal that is already gone counts as removed, so a repeated recovery does not fail here.
    if (!QFile::remove(path()) && exists(path()))
        return false;
    return syncFolder(QFileInfo(m_folder).absolutePath());
}

StoreCryptJournal::Recovery StoreCryptJournal::recover() const
{
    const std::optional<Phase> phase = read();
    if (!phase) {
        // A scratch folder without a journal was being cleared before an
        // operation started.
        if (exists(scratchFolder()))
            removeFolder(scratchFolder());
        return Recovery::Nothing;
    }
    if (*phase == Phase::Building) {
        qCWarning(lcEncryption) << "an operation on" << m_folder << "was cut short; the store stays as it was";
        // The scratch folder goes before the journal: if this is cut short, the next recovery
        // still finds Building and repeats it.
        if (!removeFolder(scratchFolder()) || !remove())
            return Recovery::Failed;
        return Recovery::RolledBack;
    }

    qCWarning(lcEncryption) << "an operation on" << m_folder << "was cut short while swapping; finishing it";
    // Only the recorded operation tells whether the backup is plain text. "decrypting" gives false
    // and "encrypting" true; a record that cannot be read the second time gives true, which only
    // makes the removal more thorough.
    const bool wipe = [this] {
        const FileRead file = PrivateFiles::read(path(), kMaxJournalSize);
        const std::optional<QCborValue> value = file.ok() ? StoreFiles::decode(file.data) : std::nullopt;
        return !value || value->toMap().value(kOperation).toString() == kEncrypting;
    }();
    // The folders show how far the swap came. Store and scratch: neither rename happened, so both
    // are done. Scratch and backup: only the second is left. Store without scratch: both are done,
    // and just the backup and the journal remain to be removed.
    if (exists(scratchFolder())) {
        if (exists(m_folder)) {
            if (exists(backupFolder())) {
                qCWarning(lcEncryption) << "the store, its backup and its new form all exist; leaving them to the user";
                return Recovery::Failed;
            }
            if (!rename(m_folder, backupFolder()))
                return Recovery::Failed;
        }
        if (!rename(scratchFolder(), m_folder))
            return Recovery::Failed;
        // Flushes the renames before the backup is removed, so that the old form is not deleted
        // while the new one's name exists only in memory.
        syncFolder(QFileInfo(m_folder).absolutePath());
    } else if (!exists(m_folder)) {
        // Not a state the operation leaves; the old form is all there is.
        qCWarning(lcEncryption) << "the new form of" << m_folder << "is missing; restoring the old one";
        if (!exists(backupFolder()) || !rename(backupFolder(), m_folder))
            return Recovery::Failed;
        return remove() ? Recovery::RolledBack : Recovery::Failed;
    }
    if (exists(backupFolder()) && !removeFolder(backupFolder(), wipe))
        return Recovery::Failed;
    return remove() ? Recovery::Finished : Recovery::Failed;
}

bool StoreCryptJournal::removeFolder(const QString &folder, bool wipe)
{
    const QFileInfo info(folder);
    // isDir() follows links, so the link test comes first; a link to a folder is then unlinked
    // itself and its target is left alone. A missing folder is a success.
    if (info.isSymLink() || !info.isDir()) {
        if (!exists(folder))
            return true;
        return QFile::remove(folder);
    }
    if (wipe) {
        // Every file zeroed, then flushed: the zeros reach the disk before
        // the files are unlinked.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The iterator also lists links to files, and overwriting through one would zero a
            // file outside the folder. Empty files have nothing to zero.
            if (!it.fileInfo().isSymLink() && it.fileInfo().size() > 0)
                VXCrypt::overwrite(path);
        }
        syncTree(folder);
    }
    // Qt removes links inside as links, never their targets.
    if (QDir(folder).removeRecursively())
        return true;
    qCWarning(lcEncryption) << "cannot remove" << folder;
    return false;
}

bool StoreCryptJournal::syncTree(const QString &folder)
{
    bool synced = true;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink())
            continue;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // fsync() stands before synced in the condition, so one failure does not stop the
        // remaining entries from being flushed.
        synced = fd >= 0 && ::fsync(fd) == 0 && synced;
        if (fd >= 0)
            ::close(fd);
    }
    // The iterator does not return the top folder itself, so it is flushed here, even after an
    // earlier failure.
    return syncFolder(folder) && synced;
}

bool StoreCryptJournal::syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The result is kept so that the descriptor is closed on both outcomes.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace quillbox
