#include "core/store/ClipboardSetManager.h"

#include "core/files/PrivateFiles.h"
#include "core/preferences/PreferenceValues.h"
#include "core/records/NextUniqueID.h"
#include "core/store/ClipboardMatchTypes.h"
#include "core/store/FileClaims.h"
#include "core/store/FileStamp.h"
#include "core/store/FolderWriteLock.h"
#include "core/store/SaveQueue.h"
#include "core/store/SetFolderName.h"
#include "core/store/SetListMerge.h"
#include "core/store/SetsEditJournal.h"
#include "core/store/SharedFolderStore.h"
#include "core/store/StoreFiles.h"
#include "core/store/StoreLog.h"
#include "core/store/UnreadableMetadata.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <array>

namespace quillbox {

namespace {

const QString kMetadata = QStringLiteral("metadata");
const QString kSetsInfo = QStringLiteral("setsInfo");
const QString kClipboards = QStringLiteral("clipboards");

// Seconds per "AutoDeleteOption" 1 to 6; the last never elapses while the
// program runs and is carried out at quit.
constexpr std::array<qint64, 6> kAutoDeleteSeconds {1800, 3600, 21600, 43200, 86400, INT64_MAX};

// Captures come in bursts; one write a moment after the last keeps a crash
// from losing more than that moment's clipboards.
constexpr std::chrono::milliseconds kSaveDelay {1500};

QString suffixed(const QString &path, bool encrypted)
{
    return encrypted ? path + StoreFiles::EncryptedSuffix : path;
}

// The store holds every clipboard ever copied: nobody else may read it. The
// root may be a link the user made; a set folder is ours and never a link,
// or a write would list, fill and clean a folder outside the store.
bool makePrivateFolder(const QString &path, PrivateFiles::Folder kind = PrivateFiles::Folder::NoLink)
{
    if (PrivateFiles::makeFolder(path, kind))
        return true;
    qCWarning(lcStore) << "not using" << path << ": not a folder of the store's own";
    return false;
}

// The file a record names in \a folder: only the last component of the
// recorded path counts, as records carry paths from whichever computer
// wrote them.
std::optional<QString> fileInFolder(const QString &folder, const QString &recorded)
{
    const QString name = QFileInfo(recorded).fileName();
    if (name.isEmpty() || name == QLatin1StringView(".") || name == QLatin1StringView(".."))
        return std::nullopt;
    return QDir(folder).filePath(name);
}

// The copies a sync tool makes of a file both computers changed: Dropbox
// and Nextcloud add " (... conflicted copy ...)", Syncthing
// ".sync-conflict-...", each before a ".kdx" of a sealed file. Answers the
// names that stand for \a name in \a folder, as found on disk.
QStringList conflictCopies(const QString &folder, const QString &name, bool encrypted)
{
    QStringList copies;
    const QStringList names =
        QDir(folder).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &candidate : names) {
        if (candidate.endsWith(StoreFiles::EncryptedSuffix) != encrypted)
            continue;
        const QString marker = candidate.mid(name.size());
        const bool dropbox =
            marker.startsWith(QLatin1StringView(" (")) && marker.contains(QLatin1StringView("conflicted copy"));
        if (dropbox || marker.startsWith(QLatin1StringView(".sync-conflict-")))
            copies.append(candidate);
    }
    return copies;
}

QString plainName(QString name)
{
    if (name.endsWith(StoreFiles::EncryptedSuffix))
        name.chop(StoreFiles::EncryptedSuffix.size());
    return name;
}

ClipboardList listFromCbor(const QCborValue &root)
{
    ClipboardList list;
    for (const auto &value : root.toArray()) {
        if (std::optional<ClipboardEntry> entry = ClipboardEntry::fromCbor(value))
            list.append(std::move(*entry));
    }
    return list;
}

// A set's list as the other programs sharing the store left it: its
// metadata with the records of every conflict copy of it added.
struct DiskList
{
    ClipboardList records;
    QStringList conflicts; ///< the copies read, as named on disk
    bool metadataRead = false;
};

DiskList readDiskList(StoreFiles &files, const QString &folder)
{
    DiskList disk;
    const std::optional<QCborValue> root = files.unarchive(folder + QLatin1Char('/') + kMetadata);
    if (root && root->isArray()) {
        disk.records = listFromCbor(*root);
        disk.metadataRead = true;
    }
    for (const QString &name : conflictCopies(folder, kMetadata, files.encrypted())) {
        const std::optional<QCborValue> copy = files.unarchive(folder + QLatin1Char('/') + plainName(name));
        if (!copy || !copy->isArray())
            continue;
        SetListMerge::unite(disk.records, listFromCbor(*copy));
        disk.conflicts.append(name);
    }
    return disk;
}

// The files the records name in their set folder: items and previews.
QSet<QString> namedFiles(const ClipboardList &list)
{
    QSet<QString> names;
    for (const ClipboardEntry &record : list) {
        if (record.itemsPath())
            names.insert(QFileInfo(*record.itemsPath()).fileName());
        if (record.toolTipImagePath() && !record.toolTipImagePath()->isEmpty())
            names.insert(QFileInfo(*record.toolTipImagePath()).fileName());
    }
    names.remove(QString());
    return names;
}

// When the file came to this computer: a sync tool may give it the time
// it was written elsewhere, but its inode changes as it arrives here.
QDateTime arrivedAt(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const auto seconds = std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace

struct ClipboardSetManager::FolderBases
{
    struct Base
    {
        QSet<QString> keys;
        QSet<QString> files;
        std::optional<FileStamp> stamp; ///< of the metadata then
    };

    std::optional<Base> get(const QString &folder)
    {
        QMutexLocker lock(&mutex);
        const auto it = bases.constFind(QDir::cleanPath(folder));
        return it == bases.cend() ? std::nullopt : std::optional<Base>(*it);
    }
    /// Records \a list as read from or written to \a folder. What was seen
    /// there once stays known: a record that left the list was deleted, and
    /// comes back from no other writer's older list.
    void set(const QString &folder, const ClipboardList &list, std::optional<FileStamp> stamp)
    {
        const QSet<QString> keys = SetListMerge::keys(list);
        const QSet<QString> files = namedFiles(list);
        QMutexLocker lock(&mutex);
        Base &base = bases[QDir::cleanPath(folder)];
        base.keys.unite(keys);
        base.files.unite(files);
        base.stamp = stamp;
    }
    /// A write of \a folder made its metadata \a stamp.
    void setStamp(const QString &folder, std::optional<FileStamp> stamp)
    {
        QMutexLocker lock(&mutex);
        bases[QDir::cleanPath(folder)].stamp = stamp;
    }
    /// The list in memory took in what a write wrote.
    void add(const QString &folder, const QSet<QString> &keys, const QSet<QString> &files)
    {
        QMutexLocker lock(&mutex);
        Base &base = bases[QDir::cleanPath(folder)];
        base.keys.unite(keys);
        base.files.unite(files);
    }

    QMutex mutex;
    QHash<QString, Base> bases;
};

struct ClipboardSetManager::Private
{
    struct AutoDeleteTimer
    {
        Clock::TimerId timer = 0;
        QString set;
        quint64 id = 0;
    };

    // Declared before the queue, so that they outlive the writer's last job.
    FileClaims claims;
    FolderBases bases;
    /// The names of the sets as last read or written.
    QSet<QString> setsBase;
    /// The sets information file as last read or written.
    std::optional<FileStamp> setsInfoStamp;
    SaveQueue saveQueue;
    QTimer saveSoon;
    QList<AutoDeleteTimer> autoDeleteClipboardTimersArray;
    /// The records of the current set that its metadata on disk holds.
    QSet<quint64> onDisk;
};

ClipboardSetManager::ClipboardSetManager(const Paths &paths, StoreFiles &files, const PreferenceValues &preferences,
    SystemLog &systemLog, Clock &clock, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
    , m_files(files)
    , m_preferences(preferences)
    , m_systemLog(systemLog)
    , m_clock(clock)
{
    m_clipboardSetsCurrentName = SetsInfo::kMainSetName;
    m_noteClipboardSetsCurrentName = SetsInfo::kMainSetName;
    setStoreRoot(localStoreRoot(paths));
    d->saveSoon.setSingleShot(true);
    d->saveSoon.setInterval(kSaveDelay);
    connect(&d->saveSoon, &QTimer::timeout, this, &ClipboardSetManager::saveCurrentClipboardSet);
}

ClipboardSetManager::~ClipboardSetManager()
{
    for (const Private::AutoDeleteTimer &timer : std::as_const(d->autoDeleteClipboardTimersArray))
        m_clock.cancel(timer.timer);
    d->saveQueue.waitForSaves();
}

QString ClipboardSetManager::localStoreRoot(const Paths &paths)
{
    return paths.applicationSupport() + QStringLiteral("/Converted");
}

void ClipboardSetManager::setStoreRoot(const QString &root)
{
    m_storeRoot = QDir::cleanPath(root);
    m_clipboardsFilePath = m_storeRoot + QLatin1Char('/') + kClipboards;
    m_setsInfoPath = m_storeRoot + QLatin1Char('/') + kSetsInfo;
}

QString ClipboardSetManager::gCurrentClipboardSetPath() const
{
    return m_files.gCurrentClipboardSetPath();
}

std::optional<QString> ClipboardSetManager::newFileInCurrentSet()
{
    const QString folder = gCurrentClipboardSetPath();
    makePrivateFolder(folder);
    return d->claims.makeFile(folder);
}

// --- The current set ---------------------------------------------------------

void ClipboardSetManager::setCurrentClipboardSetIsLocked(bool locked)
{
    m_currentClipboardSetIsLocked = locked;
}

void ClipboardSetManager::setLockedCount(int count)
{
    if (count == m_lockedCount)
        return;
    m_lockedCount = count;
    Q_EMIT lockedCountChanged(count);
}

void ClipboardSetManager::recomputeMatchTypes()
{
    // A list read from disk may have been classified by an older table, or
    // by another program sharing the store.
    if (m_recognizer && countLockedClipboardsAndRecomputeMatchTypes(*m_recognizer, m_clipboards).clipboardsChanged)
        m_clipboardsChanged = true;
}

void ClipboardSetManager::recountLockedClipboards()
{
    setLockedCount(static_cast<int>(std::count_if(
        m_clipboards.cbegin(), m_clipboards.cend(), [](const ClipboardEntry &e) { return e.isLocked(); })));
}

void ClipboardSetManager::setNoteClipboardSetsCurrentName(const QString &name)
{
    m_noteClipboardSetsCurrentName = name;
    if (m_setsInfo)
        m_setsInfo->noteCurrent = name;
    markClipboardSetsChanged();
}

// --- Sets ------------------------------------------------------------------------

QList<ClipboardSet> ClipboardSetManager::gClipboardSets() const
{
    return m_setsInfo ? m_setsInfo->sets : QList<ClipboardSet>();
}

const ClipboardSet *ClipboardSetManager::clipboardSetForName(const QString &name) const
{
    return m_setsInfo ? m_setsInfo->find(name) : nullptr;
}

QString ClipboardSetManager::filePathForClipboardSet(const QString &name) const
{
    return m_storeRoot + QLatin1Char('/') + SetFolderName::forSet(name);
}

void ClipboardSetManager::markClipboardsChanged()
{
    m_clipboardsChanged = true;
    Q_EMIT clipboardListChanged();
}

void ClipboardSetManager::ClipboardsSetsMakeCurrent(const QString &requested, bool updateGrid)
{
    // A copy: callers pass our own members (the default set's name, cleared
    // just below), and the set would then be read as "".
    const QString name = requested; // NOLINT(performance-unnecessary-copy-initialization)
    // The set being left keeps the text in the field for when it comes back.
    if (m_setsInfo && name != m_clipboardSetsCurrentName) {
        if (ClipboardSet *leaving = m_setsInfo->find(m_clipboardSetsCurrentName);
            leaving && leaving->searchField != m_searchFieldText) {
            leaving->searchField = m_searchFieldText;
            markClipboardSetsChanged();
        }
    }
    m_clipboardSetsCurrentName = name;
    m_defaultClipboardSetName.clear();
    if (m_setsInfo) {
        m_setsInfo->current = name;
        if (!m_writesHeld)
            writeSetsInfo();
    }
    // The set is read from disk: a write of it still queued would be missed.
    waitForSaves();
    m_clipboards = savedClipboardsForName(name);
    m_files.setCurrentClipboardSetPath(filePathForClipboardSet(name));
    // The list just read is what is on disk: its date is the one to compare.
    m_files.updateLastReadTime(filePathForClipboardSet(name) + QLatin1Char('/') + kMetadata);
    rememberListOnDisk();
    m_clipboardsChanged = false;
    recomputeMatchTypes();
    Q_EMIT clipboardListChanged();
    updateClipboardSets();
    // The set brings back its own search text, also none: another set's text
    // left in the field would mark this set's cells for a search never made here.
    if (m_setsInfo) {
        const ClipboardSet *set = clipboardSetForName(name);
        m_searchFieldText = set ? set->searchField : QString();
        Q_EMIT searchFieldTextRestored(m_searchFieldText);
    }
    recountLockedClipboards();
    setCurrentClipboardSetLockedStatus();
    groupLockedClipboards();
    if (updateGrid)
        Q_EMIT gridUpdateRequested(true);
}

void ClipboardSetManager::SwitchToNextClipboardSet()
{
    switchClipboardSetBy(1);
}

void ClipboardSetManager::SwitchToPreviousClipboardSet()
{
    switchClipboardSetBy(-1);
}

void ClipboardSetManager::switchClipboardSetBy(qsizetype step)
{
    saveCurrentClipboardSet();
    const QList<ClipboardSet> sets = gClipboardSets();
    if (sets.size() < 2 || !m_setsInfo)
        return;
    const int at = m_setsInfo->indexOf(m_clipboardSetsCurrentName);
    if (at < 0)
        return;
    const qsizetype count = sets.size();
    ClipboardsSetsMakeCurrent(sets.at(((at + step) % count + count) % count).name, true);
    if (m_captureHook)
        m_captureHook();
    markClipboardSetsChanged();
}

void ClipboardSetManager::setsToggleLock(bool locked)
{
    // "Main" never locks.
    if (m_clipboardSetsCurrentName == SetsInfo::kMainSetName)
        return;
    m_currentClipboardSetIsLocked = locked;
    if (m_setsInfo) {
        if (ClipboardSet *set = m_setsInfo->find(m_clipboardSetsCurrentName))
            set->setLocked = locked;
    }
    markClipboardSetsChanged();
    updateClipboardSets();
}

void ClipboardSetManager::setCurrentClipboardSetLockedStatus()
{
    const ClipboardSet *set = clipboardSetForName(m_clipboardSetsCurrentName);
    m_currentClipboardSetIsLocked = set && set->setLocked;
    updateClipboardSets();
}

ClipboardSetManager::Injection ClipboardSetManager::injectPasteboardIntoSetNamed(const QString &name, bool locked,
    const QString &label, const std::function<bool(const ClipboardEntry &)> &isInjected)
{
    const QString previous = m_clipboardSetsCurrentName;
    saveCurrentClipboardSet();
    ClipboardsSetsMakeCurrent(name, false);
    markClipboardSetsChanged();
    const bool wasLocked = m_currentClipboardSetIsLocked;
    m_currentClipboardSetIsLocked = false;
    if (m_captureHook)
        m_captureHook();
    // The capture may have declined the pasteboard, or kept it as the
    // duplicate already there: the caller tells its record from another.
    const int at = m_currentClipboardIndex;
    const bool injected = at >= 0 && at < m_clipboards.size() && (!isInjected || isInjected(m_clipboards.at(at)));
    if (injected && !label.isEmpty()) {
        Q_EMIT gridUpdateRequested(false);
        m_clipboards[at].setLabel(label);
        markClipboardsChanged();
    }
    const bool lockRefused = injected && locked && !m_clipboards.at(at).isLocked() && !canLockAnotherClipboard();
    if (injected && locked) {
        if (!lockRefused)
            lockClipboard(m_clipboards[at]);
        groupLockedClipboards();
    }
    m_currentClipboardSetIsLocked = wasLocked;
    saveCurrentClipboardSet();
    ClipboardsSetsMakeCurrent(previous, true);
    if (!injected)
        return Injection::Declined;
    return lockRefused ? Injection::InjectedUnlocked : Injection::Injected;
}

void ClipboardSetManager::moveClipboard(
    ClipboardEntry record, ClipboardList &targetList, const QString &targetFolder, int index)
{
    // The copy is a clipboard of its own: "Make A Copy" puts it beside its
    // original, and a menu naming one of them must not reach the other.
    record.renewIdentity();
    record.setSelected(false);
    const bool encrypted = m_files.encrypted();
    if (record.toolTipImagePath() && !record.toolTipImagePath()->isEmpty()) {
        const std::optional<QString> source = m_files.fileInCurrentSet(*record.toolTipImagePath());
        const std::optional<QString> target =
            makePrivateFolder(targetFolder) ? d->claims.makeFile(targetFolder) : std::nullopt;
        if (source && target) {
            // The copy replaces the empty unique file, which stays as the
            // placeholder of a sealed one; errors leave it empty. A preview
            // is copied only as the regular file of its size it must be.
            const FileRead preview = PrivateFiles::read(suffixed(*source, encrypted),
                StoreFiles::kMaxPreviewSize + (encrypted ? StoreFiles::kSealingMargin : 0),
                PrivateFiles::Folder::NoLink);
            if (preview.ok())
                PrivateFiles::write(suffixed(*target, encrypted), preview.data, PrivateFiles::Folder::NoLink);
            else
                qCWarning(lcStore) << "not copying the preview" << *source << ":" << preview.problem;
            record.setToolTipImagePath(*target);
        }
    }
    m_files.getItemsFromPathIfNeeded(record);
    record.removeItemsPath();
    targetList.insert(std::clamp<qsizetype>(index, 0, targetList.size()), std::move(record));
    removeExtraClipboardFrom(targetList);
}

void ClipboardSetManager::updateClipboardSets()
{
    SetMenus menus = m_setsInfo
        ? SetMenus::build(*m_setsInfo, m_clipboardSetsCurrentName, m_currentClipboardSetIsLocked)
        : SetMenus::build(SetsInfo::fresh(), SetsInfo::kMainSetName, false);
    if (menus == m_setMenus)
        return;
    m_setMenus = std::move(menus);
    Q_EMIT setMenusChanged();
}

SetsEditOutcome ClipboardSetManager::applyEditedSets(const QList<EditedSet> &edited)
{
    SetsEditOutcome outcome;
    if (!m_setsInfo)
        return outcome;
    // The folders are about to change hands: nothing may be half-written in them.
    saveCurrentClipboardSet();
    waitForSaves();

    QList<EditedSet> sets = edited;
    const auto main = std::find_if(sets.begin(), sets.end(),
        [](const EditedSet &e) { return e.source == SetsInfo::kMainSetName && !e.duplicate; });
    if (main == sets.end()) {
        EditedSet kept;
        kept.set = *m_setsInfo->find(SetsInfo::kMainSetName);
        kept.source = SetsInfo::kMainSetName;
        sets.prepend(kept);
    } else {
        main->set.name = SetsInfo::kMainSetName;
        main->set.setLocked = false;
        sets.move(std::distance(sets.begin(), main), 0);
    }

    // Which former sets live on in place, under another name, or not at all.
    QSet<QString> keptInPlace;
    QSet<QString> carriedOn;
    for (const EditedSet &e : std::as_const(sets)) {
        if (!e.source || e.duplicate)
            continue;
        carriedOn.insert(*e.source);
        if (*e.source == e.set.name)
            keptInPlace.insert(e.set.name);
        else
            outcome.renamed.insert(*e.source, e.set.name);
    }
    for (const ClipboardSet &former : std::as_const(m_setsInfo->sets)) {
        if (!carriedOn.contains(former.name))
            outcome.deleted.append(former.name);
    }

    SetsEditJournal::Plan plan;
    bool staged = true;
    for (const EditedSet &e : std::as_const(sets)) {
        if (!e.source || (*e.source == e.set.name && !e.duplicate))
            continue;
        const std::optional<QString> staging = SetsEditJournal::stage(m_storeRoot, filePathForClipboardSet(*e.source));
        if (!staging) {
            staged = false;
            break;
        }
        if (!staging->isEmpty())
            plan.moves.append({*staging, SetFolderName::forSet(e.set.name)});
    }
    for (const ClipboardSet &former : std::as_const(m_setsInfo->sets)) {
        if (!keptInPlace.contains(former.name))
            plan.remove.append(SetFolderName::forSet(former.name));
    }
    // A folder that is to hold a set no edit copied into (a new set, or a
    // renamed set never written) must not hold a former set's clipboards.
    for (const EditedSet &e : std::as_const(sets)) {
        const QString folder = SetFolderName::forSet(e.set.name);
        if (keptInPlace.contains(e.set.name) || plan.remove.contains(folder))
            continue;
        if (std::none_of(plan.moves.cbegin(), plan.moves.cend(), [&](const auto &m) { return m.second == folder; }))
            plan.remove.append(folder);
    }

    SetsInfo info = *m_setsInfo;
    info.sets.clear();
    for (const EditedSet &e : std::as_const(sets))
        info.sets.append(e.set);
    QSet<QString> names;
    for (const EditedSet &e : std::as_const(sets))
        names.insert(e.set.name);
    const auto follow = [&outcome, names](const QString &name, const QString &otherwise) {
        if (outcome.renamed.contains(name))
            return outcome.renamed.value(name);
        return names.contains(name) && !outcome.deleted.contains(name) ? name : otherwise;
    };
    info.current = follow(m_clipboardSetsCurrentName, SetsInfo::kMainSetName);
    // Notes of a deleted set go to the current set, the note window's "Current Set".
    info.noteCurrent = follow(m_noteClipboardSetsCurrentName, QString());
    plan.setsInfo = info.toCbor();

    if (!staged) {
        qCWarning(lcStore) << "cannot copy a set's folder; the sets stay as they were";
        SetsEditJournal::recover(m_files, m_storeRoot);
        outcome = {};
        outcome.written = false;
        return outcome;
    }
    outcome.written = SetsEditJournal::commit(m_files, m_storeRoot, plan);

    const QString formerCurrent = m_clipboardSetsCurrentName;
    const bool currentDeleted = outcome.deleted.contains(formerCurrent);
    m_setsInfo = std::move(info);
    m_files.updateLastReadTime(m_setsInfoPath);
    m_noteClipboardSetsCurrentName = m_setsInfo->noteCurrent;
    for (QString *name : {&m_defaultClipboardSetName, &m_saveClipboardSetName}) {
        if (!name->isEmpty())
            *name = follow(*name, QString());
    }
    retargetAutoDeleteTimers(sets, outcome);
    if (currentDeleted) {
        ClipboardsSetsMakeCurrent(SetsInfo::kMainSetName, true);
    } else {
        m_clipboardSetsCurrentName = m_setsInfo->current;
        const QString folder = filePathForClipboardSet(m_clipboardSetsCurrentName);
        m_files.setCurrentClipboardSetPath(folder);
        m_files.updateLastReadTime(folder + QLatin1Char('/') + kMetadata);
        setCurrentClipboardSetLockedStatus();
    }
    for (const EditedSet &e : std::as_const(sets)) {
        if (e.originalAutoDeleteOption.value_or(0) == 0 && e.originalAutoDeleteOption && e.set.autoDeleteOption > 0)
            armAutoDeleteTimersForSet(e.set.name);
    }
    updateClipboardSets();
    markClipboardSetsChanged();
    saveCurrentClipboardSet();
    Q_EMIT gridUpdateRequested(true);
    return outcome;
}

void ClipboardSetManager::retargetAutoDeleteTimers(const QList<EditedSet> &sets, const SetsEditOutcome &outcome)
{
    QList<Private::AutoDeleteTimer> &timers = d->autoDeleteClipboardTimersArray;
    for (qsizetype i = timers.size() - 1; i >= 0; --i) {
        Private::AutoDeleteTimer &timer = timers[i];
        if (outcome.deleted.contains(timer.set)) {
            m_clock.cancel(timer.timer);
            timers.removeAt(i);
            continue;
        }
        const QString name = outcome.renamed.value(timer.set, timer.set);
        const auto set = std::find_if(
            sets.cbegin(), sets.cend(), [&](const EditedSet &e) { return !e.duplicate && e.set.name == name; });
        if (set == sets.cend())
            continue;
        if (!set->originalAutoDeleteOption || set->originalAutoDeleteOption == set->set.autoDeleteOption) {
            // A rename keeps the time left.
            timer.set = name;
            continue;
        }
        const quint64 id = timer.id;
        m_clock.cancel(timer.timer);
        timers.removeAt(i);
        // Switched on from none is armed for every clipboard by the caller.
        if (set->set.autoDeleteOption > 0 && set->originalAutoDeleteOption.value_or(0) > 0)
            armAutoDeleteTimer(name, id, set->set.autoDeleteOption);
    }
}

void ClipboardSetManager::armAutoDeleteTimersForSet(const QString &setName)
{
    const bool isCurrent = setName == m_clipboardSetsCurrentName;
    ClipboardList other = isCurrent ? ClipboardList() : savedClipboardsForName(setName);
    ClipboardList &list = isCurrent ? m_clipboards : other;
    for (ClipboardEntry &record : list)
        addAutoDeleteTimerIfSpecifiedforClipboard(record, setName);
    if (isCurrent)
        markClipboardsChanged();
    else if (!list.isEmpty())
        writeClipboards(list, filePathForClipboardSet(setName));
}

// --- Locking, grouping, trimming, deletion --------------------------------------

bool ClipboardSetManager::canLockAnotherClipboard() const
{
    return m_lockedCount < m_preferences.saveCount - 1;
}

int ClipboardSetManager::indexOfClipboard(const QString &setName, quint64 identity) const
{
    if (identity == 0 || setName != m_clipboardSetsCurrentName)
        return -1;
    const auto it = std::find_if(m_clipboards.cbegin(), m_clipboards.cend(),
        [identity](const ClipboardEntry &e) { return e.identity() == identity; });
    return it == m_clipboards.cend() ? -1 : static_cast<int>(it - m_clipboards.cbegin());
}

bool ClipboardSetManager::hasPlaceForNewClipboard() const
{
    const auto locked =
        std::count_if(m_clipboards.cbegin(), m_clipboards.cend(), [](const ClipboardEntry &e) { return e.isLocked(); });
    return locked < m_preferences.saveCount;
}

void ClipboardSetManager::lockClipboard(ClipboardEntry &record)
{
    if (record.isLocked())
        return;
    record.setLocked(true);
    setLockedCount(m_lockedCount + 1);
    markClipboardsChanged();
}

void ClipboardSetManager::unlockClipboard(ClipboardEntry &record)
{
    if (!record.isLocked())
        return;
    record.setLocked(false);
    // An unlocked clipboard gets a fresh full period.
    addAutoDeleteTimerIfSpecifiedforClipboard(record, m_clipboardSetsCurrentName);
    setLockedCount(m_lockedCount - 1);
    markClipboardsChanged();
}

void ClipboardSetManager::groupLockedClipboards()
{
    m_currentClipboardIndex = 0;
    const auto isUnlocked = [](const ClipboardEntry &e) { return !e.isLocked(); };
    const auto isLocked = [](const ClipboardEntry &e) { return e.isLocked(); };
    ClipboardList grouped = m_clipboards;
    if (m_preferences.groupLockedEnd) {
        std::stable_partition(grouped.begin(), grouped.end(), isUnlocked);
    } else if (m_preferences.groupLockedStart) {
        const auto firstUnlocked = std::stable_partition(grouped.begin(), grouped.end(), isLocked);
        m_currentClipboardIndex = static_cast<int>(firstUnlocked - grouped.begin());
    }
    // Records are compared by their lock flag only: the partition is stable,
    // so the order changed exactly when the flags' sequence did.
    const bool moved = !std::equal(grouped.cbegin(), grouped.cend(), m_clipboards.cbegin(),
        [](const ClipboardEntry &a, const ClipboardEntry &b) { return a.isLocked() == b.isLocked(); });
    if (moved) {
        m_clipboards = std::move(grouped);
        markClipboardsChanged();
    }
    saveCurrentClipboardSet();
}

bool ClipboardSetManager::removeExtraClipboardFrom(ClipboardList &list)
{
    if (list.size() <= m_preferences.saveCount)
        return false;
    qsizetype victim = list.size() - 1;
    while (victim >= 0 && list.at(victim).isLocked())
        --victim;
    if (victim < 0)
        return false;
    // The files go with the next write, once the metadata no longer names
    // them: deleting them now would leave the metadata on disk pointing at
    // missing files if the program died before that write.
    // Every other record is locked, so the one going is the one just added,
    // wherever the grouping put it: at the top, or after locked clipboards
    // kept at the start.
    const bool onlyUnlocked =
        std::none_of(list.cbegin(), list.cbegin() + victim, [](const ClipboardEntry &e) { return !e.isLocked(); });
    list.removeAt(victim);
    if (onlyUnlocked)
        Q_EMIT clipboardsFullOfLocked();
    return true;
}

void ClipboardSetManager::deleteClipboard(int index)
{
    if (index < 0 || index >= m_clipboards.size())
        return;
    if (m_clipboards.at(index).isLocked())
        setLockedCount(m_lockedCount - 1);
    m_files.deleteClipboardItemsFileForClipboard(m_clipboards.at(index));
    m_clipboards.removeAt(index);
    markClipboardsChanged();
}

void ClipboardSetManager::changeLockStatusOfSelectClipboardsTo(bool lock)
{
    for (ClipboardEntry &record : m_clipboards) {
        if (!record.isSelected())
            continue;
        record.setSelected(false);
        if (lock)
            lockClipboard(record);
        else
            unlockClipboard(record);
    }
    groupLockedClipboards();
    markClipboardsChanged();
}

void ClipboardSetManager::deleteSelectedClipboards()
{
    for (int i = static_cast<int>(m_clipboards.size()) - 1; i >= 0; --i) {
        if (m_clipboards.at(i).isSelected())
            deleteClipboard(i);
    }
}

void ClipboardSetManager::deleteUnlockedClipboards()
{
    for (int i = static_cast<int>(m_clipboards.size()) - 1; i >= 0; --i) {
        if (!m_clipboards.at(i).isLocked())
            deleteClipboard(i);
    }
}

void ClipboardSetManager::deleteAllClipboards()
{
    m_files.deleteAllClipboardItems(m_clipboards);
    m_clipboards.clear();
    setLockedCount(0);
    markClipboardsChanged();
}

// --- Automatic deletion ------------------------------------------------------------

void ClipboardSetManager::addAutoDeleteTimerIfSpecifiedforClipboard(ClipboardEntry &record, const QString &setName)
{
    ClipboardSet *set = m_setsInfo ? m_setsInfo->find(setName) : nullptr;
    m_autoDeleteOption = set ? set->autoDeleteOption : 0;
    if (m_autoDeleteOption <= 0)
        return;
    const quint64 id = nextUniqueIDAfter(m_clipboards, set->lastID.value_or(0));
    set->lastID = id;
    record.setID(id);
    markClipboardSetsChanged();
    armAutoDeleteTimer(setName, id, m_autoDeleteOption);
}

void ClipboardSetManager::armAutoDeleteTimer(const QString &setName, quint64 id, int option)
{
    const auto seconds = kAutoDeleteSeconds.at(static_cast<size_t>(std::clamp(option, 1, 6) - 1));
    Private::AutoDeleteTimer timer {0, setName, id};
    const auto key = std::make_shared<Clock::TimerId>(0);
    timer.timer = m_clock.scheduleAfter(std::chrono::seconds(seconds), [this, key] {
        const auto it = std::find_if(d->autoDeleteClipboardTimersArray.cbegin(),
            d->autoDeleteClipboardTimersArray.cend(), [&](const auto &t) { return t.timer == *key; });
        if (it == d->autoDeleteClipboardTimersArray.cend())
            return;
        // A copy: the element is erased on the next line.
        const Private::AutoDeleteTimer fired = *it; // NOLINT(performance-unnecessary-copy-initialization)
        d->autoDeleteClipboardTimersArray.erase(it);
        autoDeleteClipboard(fired.set, fired.id);
    });
    *key = timer.timer;
    d->autoDeleteClipboardTimersArray.append(timer);
}

int ClipboardSetManager::pendingAutoDeleteTimers() const
{
    return static_cast<int>(d->autoDeleteClipboardTimersArray.size());
}

void ClipboardSetManager::fireAutoDeleteTimersForTermination()
{
    const QList<Private::AutoDeleteTimer> pending = std::exchange(d->autoDeleteClipboardTimersArray, {});
    for (auto it = pending.crbegin(); it != pending.crend(); ++it) {
        m_clock.cancel(it->timer);
        autoDeleteClipboard(it->set, it->id);
    }
    if (!m_setsInfo)
        return;
    // Timers live in memory only: a clipboard kept from a run that did not
    // quit in order has none, and goes all the same.
    QStringList atQuit;
    for (const ClipboardSet &set : m_setsInfo->sets) {
        if (set.autoDeleteOption == kAutoDeleteAtQuit)
            atQuit.append(set.name);
    }
    for (const QString &name : std::as_const(atQuit)) {
        const bool isCurrent = name == m_clipboardSetsCurrentName;
        ClipboardList other;
        if (!isCurrent) {
            waitForSaves();
            other = savedClipboardsForName(name);
        }
        ClipboardList &list = isCurrent ? m_clipboards : other;
        const qsizetype before = list.size();
        list.removeIf([](const ClipboardEntry &record) { return !record.isLocked(); });
        if (list.size() == before)
            continue;
        qCInfo(lcStore) << "deleted" << before - list.size() << "clipboards of" << name << "at quit";
        if (isCurrent) {
            markClipboardsChanged();
            recountLockedClipboards();
        } else {
            writeClipboards(list, filePathForClipboardSet(name));
        }
    }
}

bool ClipboardSetManager::autoDeleteClipboard(const QString &setName, quint64 id)
{
    const bool isCurrent = setName == m_clipboardSetsCurrentName;
    ClipboardList other;
    if (!isCurrent) {
        // That set's folder may be the one the writer is busy with.
        waitForSaves();
        other = savedClipboardsForName(setName);
    }
    ClipboardList &list = isCurrent ? m_clipboards : other;
    bool removed = false;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).id() != id || !list.at(i).hasID())
            continue;
        if (list.at(i).isLocked())
            break;
        list.removeAt(i);
        removed = true;
    }
    if (!removed)
        return false;
    if (isCurrent) {
        // The files go with the next write, which drops unreferenced ones.
        markClipboardsChanged();
        recountLockedClipboards();
        Q_EMIT gridUpdateRequested(false);
    } else {
        writeClipboards(list, filePathForClipboardSet(setName));
    }
    return true;
}

// --- The store -------------------------------------------------------------------

ClipboardSetManager::OpenResult ClipboardSetManager::openStore()
{
    if (!m_preferences.saveClipboards) {
        m_setsInfo.reset();
        m_files.setEncrypted(false);
        updateClipboardSets();
        return OpenResult::SavingOff;
    }
    m_changedStoreUnreadable = false;
    m_files.resetLastReadTimes();
    SetsEditJournal::recover(m_files, m_storeRoot);
    std::optional<QCborValue> root;
    if (QFileInfo::exists(m_setsInfoPath)) {
        m_files.setEncrypted(false);
        d->setsInfoStamp = FileStamp::of(m_setsInfoPath);
        root = m_files.unarchive(m_setsInfoPath);
    } else if (QFileInfo::exists(m_setsInfoPath + StoreFiles::EncryptedSuffix)) {
        m_files.setEncrypted(true);
        d->setsInfoStamp = FileStamp::of(m_setsInfoPath + StoreFiles::EncryptedSuffix);
        root = m_files.unarchive(m_setsInfoPath);
        if (!root)
            return OpenResult::BadPassword;
    } else {
        m_systemLog.write(SystemLog::Level::Error, QStringLiteral("----> Clipboards Gone <----"));
        return OpenResult::StoreMissing;
    }
    std::optional<SetsInfo> info = root ? SetsInfo::fromCbor(*root) : std::nullopt;
    if (!info) {
        m_systemLog.write(SystemLog::Level::Error, QStringLiteral("----> setsInfo corrupted <----"));
        return OpenResult::SetsInfoCorrupt;
    }
    m_setsInfo = std::move(info);
    d->setsBase = SetListMerge::setNames(*m_setsInfo);
    makePrivateFolder(m_storeRoot, PrivateFiles::Folder::MayBeLink);
    QStringList names;
    names.reserve(m_setsInfo->sets.size());
    for (const ClipboardSet &set : std::as_const(m_setsInfo->sets))
        names.append(set.name);
    SetFolderName::moveNestedFolders(m_storeRoot, names);
    readSetsInfo();
    groupLockedClipboards();
    return OpenResult::Opened;
}

void ClipboardSetManager::readSetsInfo()
{
    m_clipboardSetsCurrentName = m_setsInfo->current;
    m_noteClipboardSetsCurrentName = m_setsInfo->noteCurrent;
    const QString folder = filePathForClipboardSet(m_clipboardSetsCurrentName);
    m_files.setCurrentClipboardSetPath(folder);
    m_clipboards = savedClipboardsForName(m_clipboardSetsCurrentName);
    m_files.updateLastReadTime(folder + QLatin1Char('/') + kMetadata);
    rememberListOnDisk();
    setCurrentClipboardSetLockedStatus();
    updateClipboardSets();
    recountLockedClipboards();
    m_clipboardsChanged = false;
    m_clipboardSetsChanged = false;
    recomputeMatchTypes();
    Q_EMIT clipboardListChanged();
}

ClipboardSetManager::OpenResult ClipboardSetManager::checkForChangedSetsOrClipboards()
{
    if (!m_preferences.saveClipboards || !m_setsInfo)
        return OpenResult::SavingOff;
    if (m_changedStoreUnreadable)
        return OpenResult::SetsInfoCorrupt;
    const bool encrypted = QFileInfo::exists(m_setsInfoPath + StoreFiles::EncryptedSuffix);
    m_files.setEncrypted(encrypted);
    // Another version, whatever its date, is another writer's.
    const std::optional<FileStamp> setsInfoStamp = FileStamp::of(suffixed(m_setsInfoPath, encrypted));
    if (setsInfoStamp && setsInfoStamp != d->setsInfoStamp) {
        const std::optional<QCborValue> root = m_files.unarchive(m_setsInfoPath);
        std::optional<SetsInfo> info = root ? SetsInfo::fromCbor(*root) : std::nullopt;
        if (!info) {
            // Every write would now fail (sealed) or mix our plain files into
            // another writer's store: none is made, and the user hears of it once.
            m_systemLog.write(SystemLog::Level::Error, QStringLiteral("----> setsInfo corrupted after change<----"));
            qCWarning(lcStore) << "the sets information changed on disk and cannot be read"
                               << (encrypted ? "(sealed)" : "") << "; writing nothing more";
            m_changedStoreUnreadable = true;
            Q_EMIT storeBecameUnreadable();
            return OpenResult::SetsInfoCorrupt;
        }
        qCInfo(lcStore) << "sets information changed on disk; reloading";
        // Sets added here and changes to the current set not yet written
        // survive; the other writer's sets and its current set are taken.
        const bool setsChanged = m_clipboardSetsChanged;
        SetsInfo merged = SetListMerge::mergeSets(
            *m_setsInfo, *info, d->setsBase, setsChanged ? m_clipboardSetsCurrentName : QString());
        d->setsBase = SetListMerge::setNames(*info);
        d->setsInfoStamp = setsInfoStamp;
        const bool keepWriting = setsChanged || merged.sets != info->sets;
        if (merged.current == m_clipboardSetsCurrentName) {
            // The same set stays current: its list is merged below, not read anew.
            m_setsInfo = std::move(merged);
            m_noteClipboardSetsCurrentName = m_setsInfo->noteCurrent;
            setCurrentClipboardSetLockedStatus();
        } else {
            // What was captured into the set being left goes to its folder first.
            if (m_clipboardsChanged) {
                saveCurrentClipboardsInBackground();
                m_clipboardsChanged = false;
            }
            m_setsInfo = std::move(merged);
            readSetsInfo();
            groupLockedClipboards();
        }
        m_clipboardSetsChanged = keepWriting;
    }
    // While a write of ours is in flight, the file's new date is not yet
    // recorded as ours; the next check looks again.
    if (d->saveQueue.pendingJobs() > 0)
        return OpenResult::Opened;
    const QString folder = filePathForClipboardSet(m_clipboardSetsCurrentName);
    const std::optional<FileStamp> metadataStamp =
        FileStamp::of(suffixed(folder + QLatin1Char('/') + kMetadata, encrypted));
    const std::optional<FolderBases::Base> base = d->bases.get(folder);
    if ((metadataStamp && (!base || metadataStamp != base->stamp)) ||
        (m_sharedStore && !conflictCopies(folder, kMetadata, encrypted).isEmpty()))
        mergeCurrentListFromDisk();
    return OpenResult::Opened;
}

void ClipboardSetManager::mergeCurrentListFromDisk()
{
    const QString folder = gCurrentClipboardSetPath();
    const QString metadata = suffixed(folder + QLatin1Char('/') + kMetadata, m_files.encrypted());
    const std::optional<FolderBases::Base> base = d->bases.get(folder);
    const std::optional<FileStamp> stamp = FileStamp::of(metadata);
    const DiskList disk = readDiskList(m_files, folder);
    if (!disk.metadataRead) {
        // Damaged by the other writer: what we hold stays, and a copy of the
        // file is kept for whatever it names.
        qCWarning(lcStore) << "metadata of set" << m_clipboardSetsCurrentName << "changed and cannot be read";
        const UnreadableMetadata::Outcome kept = UnreadableMetadata::setAside(metadata);
        if (kept.kept == UnreadableMetadata::Outcome::Kept::Now)
            Q_EMIT clipboardsUnreadable(m_clipboardSetsCurrentName, kept.path);
        // Looked at once: the next write replaces it.
        d->bases.setStamp(folder, stamp);
        return;
    }
    qCInfo(lcStore) << "set" << m_clipboardSetsCurrentName << "changed on disk; merging";
    SetListMerge::Result merged = SetListMerge::merge(m_clipboards, disk.records, base ? base->keys : QSet<QString>());
    d->bases.set(folder, disk.records, stamp);
    const QSet<QString> onDisk = SetListMerge::keys(disk.records);
    m_clipboards = std::move(merged.list);
    d->onDisk.clear();
    for (const ClipboardEntry &record : std::as_const(m_clipboards)) {
        if (onDisk.contains(SetListMerge::key(record)))
            d->onDisk.insert(record.identity());
    }
    // Ours that the disk lacks, and conflict copies to fold in, want a write.
    settleMergedList(merged.mineOnly || !disk.conflicts.isEmpty());
}

void ClipboardSetManager::writeSetsInfo()
{
    const FolderWriteLock lock(m_storeRoot);
    const std::optional<FileStamp> stamp = FileStamp::of(suffixed(m_setsInfoPath, m_files.encrypted()));
    if (stamp && stamp != d->setsInfoStamp) {
        // Another writer changed it since we read it: its changes stay.
        const std::optional<QCborValue> root = m_files.unarchive(m_setsInfoPath);
        if (const std::optional<SetsInfo> disk = root ? SetsInfo::fromCbor(*root) : std::nullopt) {
            SetsInfo merged = SetListMerge::mergeSets(*m_setsInfo, *disk, d->setsBase, m_clipboardSetsCurrentName);
            merged.current = m_setsInfo->current;
            merged.noteCurrent = m_setsInfo->noteCurrent;
            const bool setsDiffer = merged.sets != m_setsInfo->sets;
            m_setsInfo = std::move(merged);
            if (setsDiffer)
                updateClipboardSets();
        }
    }
    if (m_files.archive(m_setsInfo->toCbor(), m_setsInfoPath)) {
        d->setsBase = SetListMerge::setNames(*m_setsInfo);
        d->setsInfoStamp = FileStamp::of(suffixed(m_setsInfoPath, m_files.encrypted()));
    }
}

void ClipboardSetManager::saveCurrentClipboardSet()
{
    d->saveSoon.stop();
    if (!m_preferences.saveClipboards || !m_setsInfo || m_changedStoreUnreadable || m_writesHeld)
        return;
    // Sealed or opened by another writer since we read it: a write in the old
    // form would put plain files beside sealed ones (or the reverse) and take
    // the other writer's files for leftovers. The change check sorts it out.
    if (QFileInfo::exists(m_setsInfoPath + StoreFiles::EncryptedSuffix) != m_files.encrypted() &&
        checkForChangedSetsOrClipboards() != OpenResult::Opened)
        return;
    if (m_clipboardsChanged) {
        saveCurrentClipboardsInBackground();
        m_clipboardsChanged = false;
    }
    if (m_clipboardSetsChanged) {
        if (ClipboardSet *set = m_setsInfo->find(m_clipboardSetsCurrentName)) {
            set->setLocked = m_currentClipboardSetIsLocked;
            set->searchField = m_searchFieldText;
        }
        m_setsInfo->current = m_clipboardSetsCurrentName;
        writeSetsInfo();
    }
}

void ClipboardSetManager::saveCurrentClipboardsInBackground()
{
    // The writer gets its own copy of the list and of the folder: a set
    // switch right after this cannot redirect the write, and the writer never
    // touches the records the main thread is using. Items files are named
    // here, before the copy: every later copy names the same file, so no
    // write, however writes and captures interleave, sees a file of a
    // record as a leftover.
    const QString folder = gCurrentClipboardSetPath();
    nameItemsFiles(m_clipboards, folder, m_preferences.lockedOnly);
    const FileClaims::Snapshot snapshot = d->claims.takeSnapshot();
    ClipboardList list = m_clipboards;
    if (m_preferences.lockedOnly)
        list.removeIf([](const ClipboardEntry &e) { return !e.isLocked(); });
    StoreFiles *files = &m_files;
    FileClaims *claims = &d->claims;
    FolderBases *bases = &d->bases;
    d->saveQueue.enqueue([this, files, claims, bases, list = std::move(list), folder, snapshot,
                             context = writeContext(folder)]() mutable {
        WriteResult result = writeClipboardsToDirectory(*files, *claims, *bases, list, folder, snapshot, context);
        return SaveQueue::Completion([this, result = std::move(result), folder] { applyWriteResults(result, folder); });
    });
}

// The records whose items the writer stored drop them: they are on disk now.
// Records are found by their items file, which a record keeps from the
// moment it is named and which no other record has.
void ClipboardSetManager::applyWriteResults(const WriteResult &result, const QString &folder)
{
    // A set switch waits for the writer before it reads, so a write of
    // another folder is one whose list is gone.
    if (result.recordsWritten && folder == gCurrentClipboardSetPath())
        d->onDisk = *result.recordsWritten;
    d->bases.add(folder, result.writtenKeys, result.writtenFiles);
    if (folder == gCurrentClipboardSetPath() && (!result.dropped.isEmpty() || !result.adopted.isEmpty()))
        takeInMergedRecords(result);
    const QStringList &written = result.itemsWritten;
    if (written.isEmpty())
        return;
    const QSet<QString> stored(written.cbegin(), written.cend());
    for (ClipboardEntry &record : m_clipboards) {
        if (record.items() && record.itemsPath() && stored.contains(*record.itemsPath()))
            record.removeItems();
    }
}

// The write merged another program's changes into its copy of the list:
// the list in memory, which may have changed since, takes them in too.
void ClipboardSetManager::takeInMergedRecords(const WriteResult &result)
{
    m_clipboards.removeIf([&](const ClipboardEntry &e) { return result.dropped.contains(e.identity()); });
    const QSet<QString> present = SetListMerge::keys(m_clipboards);
    for (const auto &[after, record] : result.adopted) {
        if (present.contains(SetListMerge::key(record)))
            continue;
        qsizetype at = 0;
        for (qsizetype i = 0; after != 0 && i < m_clipboards.size(); ++i) {
            if (m_clipboards.at(i).identity() == after) {
                at = i + 1;
                break;
            }
        }
        m_clipboards.insert(at, record);
    }
    settleMergedList(false);
    Q_EMIT gridUpdateRequested(false);
}

void ClipboardSetManager::settleMergedList(bool wantsWrite)
{
    const bool trimmed = trimMergedList();
    if (trimmed || wantsWrite) {
        m_clipboardsChanged = true;
        scheduleSave();
    }
    recomputeMatchTypes();
    recountLockedClipboards();
    groupLockedClipboards();
    Q_EMIT clipboardListChanged();
}

bool ClipboardSetManager::trimMergedList()
{
    // Both sides kept the history size; together they may be over it. The
    // oldest unlocked clipboards go, as captures would have trimmed them.
    bool trimmed = false;
    while (m_clipboards.size() > m_preferences.saveCount) {
        const auto unlocked = std::find_if(
            m_clipboards.crbegin(), m_clipboards.crend(), [](const ClipboardEntry &e) { return !e.isLocked(); });
        if (unlocked == m_clipboards.crend())
            break;
        m_clipboards.erase(std::next(unlocked).base());
        trimmed = true;
    }
    return trimmed;
}

ClipboardSetManager::WriteContext ClipboardSetManager::writeContext(const QString &folder) const
{
    WriteContext context {m_sharedStore, m_clock.now(), std::nullopt, {}};
    if (const std::optional<FolderBases::Base> base = d->bases.get(folder)) {
        context.baseKeys = base->keys;
        context.baseFiles = base->files;
    }
    return context;
}

void ClipboardSetManager::nameItemsFiles(ClipboardList &list, const QString &folder, bool lockedOnly)
{
    bool folderMade = false;
    for (ClipboardEntry &record : list) {
        if (record.itemsPath() || !record.items() || record.noSave() || (lockedOnly && !record.isLocked()))
            continue;
        if (!std::exchange(folderMade, true))
            makePrivateFolder(folder);
        // Without a name the items go into the metadata this time.
        if (const std::optional<QString> path = d->claims.makeFile(folder))
            record.setItemsPath(*path);
    }
}

void ClipboardSetManager::scheduleSave()
{
    if (!d->saveSoon.isActive())
        d->saveSoon.start();
}

void ClipboardSetManager::waitForSaves()
{
    d->saveQueue.waitForSaves();
}

void ClipboardSetManager::rememberListOnDisk()
{
    d->onDisk.clear();
    for (const ClipboardEntry &record : std::as_const(m_clipboards))
        d->onDisk.insert(record.identity());
}

ClipboardList ClipboardSetManager::clipboardsNotOnDisk()
{
    // Records are known by their identity: a write tells which ones its
    // metadata holds, and a changed record keeps its identity.
    waitForSaves();
    ClipboardList notOnDisk;
    for (ClipboardEntry &record : m_clipboards) {
        if (d->onDisk.contains(record.identity()))
            continue;
        // A file named by a write whose metadata failed: the next store may
        // be sealed differently, so the items come back into memory and the
        // next write names a file of its own.
        if (record.itemsPath() && m_files.getItemsFromPathIfNeeded(record))
            record.removeItemsPath();
        notOnDisk.append(record);
    }
    return notOnDisk;
}

ClipboardList ClipboardSetManager::savedClipboardsForName(const QString &name)
{
    // What is read here is the base a later write of the set merges against.
    const QString folder = filePathForClipboardSet(name);
    const std::optional<FileStamp> stamp =
        FileStamp::of(suffixed(folder + QLatin1Char('/') + kMetadata, m_files.encrypted()));
    QString keptAs;
    ClipboardList list = savedClipboardsInFolder(m_files, folder, name, m_preferences.saveCount, true, &keptAs);
    d->bases.set(folder, list, stamp);
    if (!keptAs.isEmpty())
        Q_EMIT clipboardsUnreadable(name, keptAs);
    return list;
}

ClipboardList ClipboardSetManager::savedClipboardsInFolder(StoreFiles &files, const QString &folder,
    const QString &name, qsizetype expected, bool setAsideUnreadable, QString *keptAs)
{
    ClipboardList list;
    list.reserve(expected);
    if (!QFileInfo::exists(folder))
        return list;
    const QString metadata = folder + QLatin1Char('/') + kMetadata;
    const QString onDisk = suffixed(metadata, files.encrypted());
    const auto setAside = [&] {
        if (!setAsideUnreadable)
            return;
        const UnreadableMetadata::Outcome outcome = UnreadableMetadata::setAside(onDisk);
        if (keptAs && outcome.kept == UnreadableMetadata::Outcome::Kept::Now)
            *keptAs = outcome.path;
    };
    const std::optional<StoreFiles::List> stored = files.unarchiveList(metadata);
    if (!stored) {
        if (QFileInfo::exists(onDisk)) {
            qCWarning(lcStore) << "metadata of set" << name << "cannot be read; the set reads as empty";
            setAside();
        }
        return list;
    }
    // Every record that reads whole is kept; the others are in the copy set aside.
    bool whole = stored->whole;
    for (const auto &value : stored->values) {
        if (std::optional<ClipboardEntry> entry = ClipboardEntry::fromCbor(value)) {
            list.append(std::move(*entry));
        } else {
            qCWarning(lcStore) << "skipping an unreadable record in set" << name;
            whole = false;
        }
    }
    if (!whole) {
        qCWarning(lcStore) << "metadata of set" << name << "is damaged;" << list.size() << "records read whole";
        setAside();
    }
    return list;
}

void ClipboardSetManager::saveClipboards(ClipboardList &list, const QString &folder)
{
    if (!m_preferences.lockedOnly) {
        writeClipboards(list, folder);
        return;
    }
    ClipboardList locked = list;
    locked.removeIf([](const ClipboardEntry &e) { return !e.isLocked(); });
    writeClipboards(locked, folder);
}

void ClipboardSetManager::writeClipboards(ClipboardList &list, const QString &folder)
{
    if (m_changedStoreUnreadable || m_writesHeld)
        return;
    nameItemsFiles(list, folder, false);
    const WriteResult result = writeClipboardsToDirectory(
        m_files, d->claims, d->bases, list, folder, d->claims.takeSnapshot(), writeContext(folder));
    if (result.recordsWritten && folder == gCurrentClipboardSetPath())
        d->onDisk = *result.recordsWritten;
    d->bases.add(folder, result.writtenKeys, result.writtenFiles);
}

ClipboardSetManager::WriteResult ClipboardSetManager::writeClipboardsToDirectory(StoreFiles &files, FileClaims &claims,
    FolderBases &bases, ClipboardList &list, const QString &folder, quint64 snapshot, const WriteContext &context)
{
    WriteResult result;
    if (!makePrivateFolder(folder))
        return result;
    // Another program may have written the folder since we last read it:
    // the list written is ours merged with its, never ours alone, and no
    // other program writes between the reading and the writing. In a shared
    // store the list is merged every time, even with our own last write: a
    // write that took in another's records may have run after this list
    // was taken.
    const FolderWriteLock lock(folder);
    const std::optional<FolderBases::Base> current = bases.get(folder);
    QSet<QString> known = context.baseFiles;
    QStringList conflicts;
    if (context.baseKeys) {
        const QString metadataPath = suffixed(folder + QLatin1Char('/') + kMetadata, files.encrypted());
        if (context.shared || FileStamp::of(metadataPath) != (current ? current->stamp : std::nullopt) ||
            !conflictCopies(folder, kMetadata, files.encrypted()).isEmpty()) {
            DiskList disk = readDiskList(files, folder);
            if (disk.metadataRead) {
                SetListMerge::Result merged = SetListMerge::merge(list, disk.records, *context.baseKeys);
                list = std::move(merged.list);
                result.dropped = std::move(merged.dropped);
                result.adopted = std::move(merged.adopted);
                known.unite(namedFiles(disk.records));
                conflicts = std::move(disk.conflicts);
            }
        }
    }
    QStringList leftovers = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    leftovers.removeAll(kMetadata);
    leftovers.removeAll(kMetadata + StoreFiles::EncryptedSuffix);
    // Conflict copies go once a write has taken their records in, and only then.
    for (const QString &copy : conflictCopies(folder, kMetadata, files.encrypted()))
        leftovers.removeAll(copy);
    const bool keepLeftovers = UnreadableMetadata::takeSetAside(leftovers);
    const auto keep = [&leftovers](const QString &recorded) {
        const QString name = QFileInfo(recorded).fileName();
        leftovers.removeAll(name);
        leftovers.removeAll(name + StoreFiles::EncryptedSuffix);
    };
    const bool encrypted = files.encrypted();
    QStringList &written = result.itemsWritten;
    QSet<quint64> recordsWritten;
    // Encoded straight from the records: a large clipboard is not copied
    // into a CBOR container on its way to the file.
    QList<ClipboardEntry> metadata;
    for (ClipboardEntry &record : list) {
        // The user asked for this application's clipboards never to be
        // saved: they live in memory only, in no metadata and no file.
        if (record.noSave())
            continue;
        ClipboardEntry stored = record;
        if (record.itemsPath()) {
            keep(*record.itemsPath());
            // A named file still empty (or gone) waits for the items; one
            // with content already holds what a paste loaded back.
            const std::optional<QString> path = fileInFolder(folder, *record.itemsPath());
            if (record.items() && (!path || QFileInfo(suffixed(*path, encrypted)).size() == 0)) {
                if (path && files.archiveEncoded(record.items()->encodedCbor(), *path)) {
                    written.append(*record.itemsPath());
                    record.removeItems();
                } else {
                    // Inline this time; the record keeps its items and file
                    // name, and the next write tries again.
                    stored.removeItemsPath();
                }
            }
            if (stored.itemsPath())
                stored.removeItems();
        }
        if (record.toolTipImagePath() && !record.toolTipImagePath()->isEmpty())
            keep(*record.toolTipImagePath());
        metadata.append(std::move(stored));
        recordsWritten.insert(record.identity());
    }
    // Files are removed only once the new metadata no longer names them: a
    // failed or interrupted write leaves the old metadata with all its files.
    if (files.archiveEncoded(ClipboardEntry::encodedCborList(metadata), folder + QLatin1Char('/') + kMetadata)) {
        result.recordsWritten = std::move(recordsWritten);
        ClipboardList saved = list;
        saved.removeIf([](const ClipboardEntry &e) { return e.noSave(); });
        bases.setStamp(folder, FileStamp::of(suffixed(folder + QLatin1Char('/') + kMetadata, files.encrypted())));
        result.writtenKeys = SetListMerge::keys(saved);
        result.writtenFiles = namedFiles(saved);
        for (const QString &copy : std::as_const(conflicts))
            QDir(folder).remove(copy);
        // The records the reader could not take name their files only in the
        // copy of the old metadata. In a shared store a file no list we saw
        // names may belong to a record whose metadata is still on its way.
        const QDateTime graceStart =
            context.now.addSecs(-std::chrono::duration_cast<std::chrono::seconds>(sharedFileGracePeriod).count());
        if (!keepLeftovers) {
            for (const QString &name : std::as_const(leftovers)) {
                if (context.shared && !known.contains(plainName(name)) &&
                    !(arrivedAt(folder + QLatin1Char('/') + name) < graceStart))
                    continue;
                claims.removeLeftover(folder, name, snapshot);
            }
        }
    } else {
        qCWarning(lcStore) << "cannot write the metadata of" << folder;
    }
    claims.settle(folder, snapshot);
    return result;
}

void ClipboardSetManager::doSaveClipboardsOn()
{
    makePrivateFolder(m_storeRoot, PrivateFiles::Folder::MayBeLink);
    makePrivateFolder(m_clipboardsFilePath);
    m_files.setEncrypted(false);
    m_setsInfo = SetsInfo::fresh();
    m_files.archive(m_setsInfo->toCbor(), m_setsInfoPath);
    d->setsBase = SetListMerge::setNames(*m_setsInfo);
    d->setsInfoStamp = FileStamp::of(m_setsInfoPath);
    m_files.setCurrentClipboardSetPath(m_clipboardsFilePath);
    m_clipboardSetsCurrentName = SetsInfo::kMainSetName;
    writeClipboards(m_clipboards, m_clipboardsFilePath);
}

bool ClipboardSetManager::storeHoldsSealedFiles() const
{
    return QFileInfo::exists(m_setsInfoPath + StoreFiles::EncryptedSuffix) ||
        QFileInfo::exists(m_clipboardsFilePath + QLatin1Char('/') + kMetadata + StoreFiles::EncryptedSuffix);
}

bool ClipboardSetManager::startStoreKeepingFiles()
{
    if (storeHoldsSealedFiles()) {
        qCWarning(lcStore) << "not starting a plain store beside the sealed files of" << m_storeRoot;
        return false;
    }
    if (QFileInfo::exists(m_setsInfoPath) &&
        UnreadableMetadata::setAside(m_setsInfoPath).kept == UnreadableMetadata::Outcome::Kept::Not) {
        qCWarning(lcStore) << "cannot keep a copy of" << m_setsInfoPath << "; not replacing it";
        return false;
    }
    if (!makePrivateFolder(m_storeRoot, PrivateFiles::Folder::MayBeLink) || !makePrivateFolder(m_clipboardsFilePath))
        return false;
    m_files.setEncrypted(false);
    if (!m_files.archive(SetsInfo::fresh().toCbor(), m_setsInfoPath))
        return false;
    // A "Main" that has its list keeps it; an empty list is written only
    // where there is none, so no write takes its files for leftovers.
    const QString metadata = m_clipboardsFilePath + QLatin1Char('/') + kMetadata;
    if (QFileInfo::exists(metadata) || QFileInfo::exists(metadata + StoreFiles::EncryptedSuffix))
        return true;
    return m_files.archive(QCborArray(), metadata);
}

void ClipboardSetManager::doSaveClipboardsOff(const QString &storeToRemove)
{
    waitForSaves();
    for (qsizetype i = m_clipboards.size() - 1; i >= 0; --i) {
        ClipboardEntry &record = m_clipboards[i];
        m_files.getItemsFromPathIfNeeded(record);
        record.removeItemsPath();
        if (record.toolTipImagePath() && !record.toolTipImagePath()->isEmpty()) {
            if (const std::optional<QString> path = m_files.fileInCurrentSet(*record.toolTipImagePath())) {
                if (const std::optional<QCborValue> preview = m_files.unarchive(*path, StoreFiles::kMaxPreviewSize);
                    preview && preview->isByteArray())
                    record.setToolTipImageData(preview->toByteArray());
            }
        }
        record.removeToolTipImagePath();
    }
    if (storeToRemove.isEmpty()) {
        QStringList setFolders {m_clipboardsFilePath};
        for (const ClipboardSet &set : gClipboardSets())
            setFolders.append(filePathForClipboardSet(set.name));
        setFolders.removeDuplicates();
        SharedFolderStore::removeStore(m_storeRoot, setFolders);
    } else {
        SharedFolderStore::removeStore(storeToRemove);
    }
    m_setsInfo.reset();
    m_files.setEncrypted(false);
    m_clipboardSetsCurrentName = SetsInfo::kMainSetName;
    updateClipboardSets();
}

void ClipboardSetManager::toggleSuspendSaving()
{
    m_suspendSaving = !m_suspendSaving;
    Q_EMIT suspendSavingChanged(m_suspendSaving);
}

} // namespace quillbox
