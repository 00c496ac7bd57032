#pragma once

#include "core/records/ClipboardEntry.h"
#include "core/store/EditedSet.h"
#include "core/store/SetMenus.h"
#include "core/store/SetsEditOutcome.h"
#include "core/store/SetsInfo.h"
#include "platform/Clock.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillbox {

class ContentRecognizer;
class FileClaims;
class StoreFiles;
class SystemLog;
struct Paths;
struct PreferenceValues;

/// A set's records, newest first.
using ClipboardList = QList<ClipboardEntry>;

/// Owns the clipboard sets: the sets information, the current set's records
/// and its folder, locking, grouping, trimming and deletion, automatic
/// deletion, and the store on disk with its one background writer and the
/// detection of changes another instance made to the same store.
///
/// Everything here runs on the main thread; only the writer runs elsewhere,
/// on copies of the records, and hands its results back through the main
/// event loop.
class ClipboardSetManager final : public QObject
{
    Q_OBJECT
public:
    /// The outcome of opening the store at start-up and of picking up a
    /// change; the caller shows the preferences for anything but Opened.
    enum class OpenResult { Opened, SavingOff, StoreMissing, SetsInfoCorrupt, BadPassword };

    ClipboardSetManager(const Paths &paths, StoreFiles &files, const PreferenceValues &preferences,
        SystemLog &systemLog, Clock &clock, QObject *parent = nullptr);
    ~ClipboardSetManager() override;

    // --- The current set ---------------------------------------------------
    [[nodiscard]] ClipboardList &clipboards() { return m_clipboards; }
    [[nodiscard]] const ClipboardList &clipboards() const { return m_clipboards; }
    /// Where capture inserts: 0, or after the locked group when locked
    /// clipboards are kept at the start.
    [[nodiscard]] int currentClipboardIndex() const { return m_currentClipboardIndex; }
    void setCurrentClipboardIndex(int index) { m_currentClipboardIndex = index; }
    [[nodiscard]] bool currentClipboardSetIsLocked() const { return m_currentClipboardSetIsLocked; }
    void setCurrentClipboardSetIsLocked(bool locked);
    [[nodiscard]] int lockedCount() const { return m_lockedCount; }
    /// Whether one more clipboard of the current set may be locked: one place
    /// always stays unlocked, or a new clipboard would have nowhere to go.
    [[nodiscard]] bool canLockAnotherClipboard() const;
    /// Whether a clipboard added to the current set would stay there: not
    /// when every place is taken by a locked one, as the trim takes the new one.
    [[nodiscard]] bool hasPlaceForNewClipboard() const;
    /// The position of the clipboard of \a identity in set \a setName, -1
    /// unless that set is current and holds it: what a menu or window kept
    /// open meanwhile finds its clipboard by.
    [[nodiscard]] int indexOfClipboard(const QString &setName, quint64 identity) const;
    /// Recounts the locked records, after records were changed directly.
    void recountLockedClipboards();

    [[nodiscard]] const QString &clipboardSetsCurrentName() const { return m_clipboardSetsCurrentName; }
    [[nodiscard]] const QString &noteClipboardSetsCurrentName() const { return m_noteClipboardSetsCurrentName; }
    void setNoteClipboardSetsCurrentName(const QString &name);
    /// The set to return to after an application's own set was used.
    [[nodiscard]] const QString &defaultClipboardSetName() const { return m_defaultClipboardSetName; }
    void setDefaultClipboardSetName(const QString &name) { m_defaultClipboardSetName = name; }
    [[nodiscard]] const QString &saveClipboardSetName() const { return m_saveClipboardSetName; }
    void setSaveClipboardSetName(const QString &name) { m_saveClipboardSetName = name; }

    /// The current set's folder; record files are looked up there.
    [[nodiscard]] QString gCurrentClipboardSetPath() const;
    [[nodiscard]] const QString &setsInfoPath() const { return m_setsInfoPath; }
    /// The record-file helpers bound to this store.
    [[nodiscard]] StoreFiles &files() { return m_files; }
    /// A new empty file in the current set's folder for a record about to
    /// join the list (a preview): no write, not even one queued before the
    /// record joins, takes it for a leftover. std::nullopt when it cannot be made.
    [[nodiscard]] std::optional<QString> newFileInCurrentSet();
    /// The store's root folder (local by default; a Dropbox folder later).
    [[nodiscard]] const QString &storeRoot() const { return m_storeRoot; }
    /// The store's root folder on this computer under \a paths, where it is
    /// unless the preferences name a synced folder.
    [[nodiscard]] static QString localStoreRoot(const Paths &paths);
    void setStoreRoot(const QString &root);
    /// The store is in a folder that a sync tool shares with other computers.
    /// Every write merges the set with what the others wrote meanwhile (all
    /// stores do that), and a file in a set folder that no list this program
    /// has seen names is removed only once it has been on this computer for
    /// sharedFileGracePeriod: its record may still be on its way.
    void setSharedStore(bool shared) { m_sharedStore = shared; }
    [[nodiscard]] bool sharedStore() const { return m_sharedStore; }
    static constexpr std::chrono::hours sharedFileGracePeriod {24};

    // --- Change flags --------------------------------------------------------
    [[nodiscard]] bool clipboardsChanged() const { return m_clipboardsChanged; }
    /// Flags the current list for the next write and emits clipboardListChanged().
    void markClipboardsChanged();
    void markClipboardSetsChanged() { m_clipboardSetsChanged = true; }

    // --- Sets ----------------------------------------------------------------
    /// Nothing while saving is off (there are no sets then).
    [[nodiscard]] const SetsInfo *setsInfo() const { return m_setsInfo ? &*m_setsInfo : nullptr; }
    [[nodiscard]] QList<ClipboardSet> gClipboardSets() const;
    [[nodiscard]] const ClipboardSet *clipboardSetForName(const QString &name) const;
    /// The folder of a set: "clipboards" for "Main", "clipboards<name>" for
    /// other names that make one safe file name, a mapped name otherwise
    /// (SetFolderName); always directly inside the store root.
    [[nodiscard]] QString filePathForClipboardSet(const QString &name) const;
    void ClipboardsSetsMakeCurrent(const QString &name, bool updateGrid);
    void SwitchToNextClipboardSet();
    void SwitchToPreviousClipboardSet();
    /// Locks or unlocks the current set; "Main" never locks.
    void setsToggleLock(bool locked);
    void setCurrentClipboardSetLockedStatus();
    /// The grid's search text, kept with the set when it is saved.
    void setSearchFieldText(const QString &text) { m_searchFieldText = text; }
    enum class Injection {
        Declined, ///< the capture did not keep the pasteboard
        Injected,
        /// Injected, but not locked as asked: every other place of the set is locked.
        InjectedUnlocked,
    };
    /// Captures the pasteboard into \a name through the capture hook and
    /// makes the previous set current again. The label and the lock go to the
    /// record then at the insertion point, only when \a isInjected accepts it
    /// (the capture may have declined the pasteboard); the lock only while
    /// canLockAnotherClipboard() holds for that set.
    Injection injectPasteboardIntoSetNamed(const QString &name, bool locked, const QString &label,
        const std::function<bool(const ClipboardEntry &)> &isInjected = {});
    /// Places a record of the current set into another set's list at
    /// \a index; writing that list is the caller's.
    void moveClipboard(ClipboardEntry record, ClipboardList &targetList, const QString &targetFolder, int index);
    [[nodiscard]] const SetMenus &setMenus() const { return m_setMenus; }
    void updateClipboardSets();
    /// Makes \a sets, in their order, the store's sets (see EditedSet and
    /// SetsEditJournal): waits for the writer, moves, copies and removes set
    /// folders, follows renames and deletions with the current set, the set
    /// for new notes and the automatic-deletion timers, and arms timers for
    /// every clipboard of a set whose automatic deletion was switched on.
    /// "Main" is kept first whatever \a sets say.
    SetsEditOutcome applyEditedSets(const QList<EditedSet> &sets);

    // --- Locking, grouping, trimming, deletion ------------------------------
    void lockClipboard(ClipboardEntry &record);
    void unlockClipboard(ClipboardEntry &record);
    void groupLockedClipboards();
    /// Removes at most one unlocked record when \a list is over "saveCount";
    /// answers whether one was removed. Its files are deleted by the list's
    /// next write, which no longer names them.
    bool removeExtraClipboardFrom(ClipboardList &list);
    /// Deletes the record at \a index of clipboards() and its files.
    void deleteClipboard(int index);
    void changeLockStatusOfSelectClipboardsTo(bool lock);
    void deleteSelectedClipboards();
    void deleteUnlockedClipboards();
    void deleteAllClipboards();

    // --- Automatic deletion --------------------------------------------------
    void addAutoDeleteTimerIfSpecifiedforClipboard(ClipboardEntry &record, const QString &setName);
    /// The option of the set of the latest timer request (0 when none).
    [[nodiscard]] int autoDeleteOption() const { return m_autoDeleteOption; }
    [[nodiscard]] int pendingAutoDeleteTimers() const;
    /// At quit: fires every pending timer, latest first, then deletes the
    /// unlocked clipboards of every set whose option is "At quit", whichever
    /// set asked for a timer last.
    void fireAutoDeleteTimersForTermination();
    /// The option that deletes only when the program quits.
    static constexpr int kAutoDeleteAtQuit = 6;

    // --- The store -----------------------------------------------------------
    /// Reads the sets information at start-up (without loading the set).
    OpenResult openStore();

    /// Reloads what another writer changed since this instance last read or
    /// wrote it; run before each grid refresh. Sets information another
    /// writer left unreadable (sealed with a password we lack, damaged) is
    /// logged and reported once (changedStoreUnreadable()), and from then on
    /// nothing is written until openStore() opens the store again.
    OpenResult checkForChangedSetsOrClipboards();
    /// The change check found the store unreadable; nothing is written.
    [[nodiscard]] bool changedStoreUnreadable() const { return m_changedStoreUnreadable; }
    /// While held (the store is being encrypted or decrypted), nothing is
    /// written; what changed stays marked for the first save after.
    void holdWrites(bool held) { m_writesHeld = held; }
    /// Writes the current list in the background and the sets information
    /// now, each only when marked changed.
    void saveCurrentClipboardSet();
    void saveCurrentClipboardsInBackground();
    /// Saves shortly after a capture, coalescing bursts of captures.
    void scheduleSave();
    /// Blocks until every queued write has finished and its results are in.
    void waitForSaves();
    /// The records of the current set that its metadata on disk does not
    /// hold: captured since the last write that succeeded, or never written
    /// ("Do Not Save", unlocked ones while only locked ones are saved). Their
    /// items are taken back from their files into memory where they can be,
    /// so they outlive a store opened again with another cipher.
    [[nodiscard]] ClipboardList clipboardsNotOnDisk();
    /// The records saved for the set \a name; what cannot be read is set
    /// aside (clipboardsUnreadable()).
    [[nodiscard]] ClipboardList savedClipboardsForName(const QString &name);
    /// The records saved in the set folder \a folder (of the set \a name, for
    /// the log), as savedClipboardsForName() reads them. Touches nothing but
    /// \a files and that folder, so it may run on any thread. A reader that
    /// only looks (\a setAsideUnreadable false) leaves metadata it cannot
    /// read where it is. Every record that reads whole is kept; when some do
    /// not, \a keptAs gets the copy of the metadata set aside just now.
    [[nodiscard]] static ClipboardList savedClipboardsInFolder(StoreFiles &files, const QString &folder,
        const QString &name, qsizetype expected = 0, bool setAsideUnreadable = true, QString *keptAs = nullptr);
    /// Writes a set, keeping only locked records when "lockedOnly" is on.
    void saveClipboards(ClipboardList &list, const QString &folder);
    void writeClipboards(ClipboardList &list, const QString &folder);
    void doSaveClipboardsOn();
    /// Saving off: the current set's records come into memory whole, and
    /// the store is removed. With \a storeToRemove, the store found at that
    /// root goes instead and the open one stays on disk as it is (a store in
    /// a synced folder, which other computers use).
    void doSaveClipboardsOff(const QString &storeToRemove = {});
    /// Starts a store in the store root where none can be opened, overwriting
    /// nothing: sets information that cannot be read is kept beside as
    /// "setsInfo.corrupt" before new sets information with only "Main"
    /// replaces it, and "Main" keeps whatever its folder holds. The next
    /// openStore() reads it. False when something could not be written, or
    /// when the store root holds sealed files (storeHoldsSealedFiles()).
    bool startStoreKeepingFiles();
    /// Whether the sets information or the list of "Main" in the store root
    /// is sealed: a plain store there would read them as nothing.
    [[nodiscard]] bool storeHoldsSealedFiles() const;

    // --- Suspending capture --------------------------------------------------
    [[nodiscard]] bool suspendSaving() const { return m_suspendSaving; }
    void toggleSuspendSaving();

    /// What injecting a note runs to capture the pasteboard.
    void setCaptureHook(std::function<void()> capture) { m_captureHook = std::move(capture); }
    /// Classifies the text of every list that becomes current (a set made
    /// current, the store opened, a list reloaded after another program wrote
    /// it) again with \a recognizer. Without one the stored codes stay.
    void setContentRecognizer(const ContentRecognizer *recognizer) { m_recognizer = recognizer; }

Q_SIGNALS:
    void gridUpdateRequested(bool fullRebuild);
    void lockedCountChanged(int lockedCount);
    void setMenusChanged();
    /// The set that became current had this search text.
    void searchFieldTextRestored(const QString &text);
    /// A trim removed the clipboard just added: every other one is locked.
    /// Text: "Clipboards full of locked clipboards." / "Clipboard not saved."
    void clipboardsFullOfLocked();
    /// Capture is suspended (the tray blinks) or resumed; on resume the
    /// next pasteboard change is to be ignored.
    void suspendSavingChanged(bool suspended);
    /// The current set's list changed: edited (markClipboardsChanged()),
    /// replaced by another set, or read again from disk.
    void clipboardListChanged();
    /// Another writer left the store unreadable to us; see
    /// checkForChangedSetsOrClipboards().
    void storeBecameUnreadable();
    /// Some clipboards of the set \a setName could not be read; the file that
    /// names them was kept as \a keptAs. Once per file kept.
    void clipboardsUnreadable(const QString &setName, const QString &keptAs);

private:
    /// Makes the set \a step places away current, wrapping around the list.
    void switchClipboardSetBy(qsizetype step);
    // Defined in the .cpp: filled in as the store subsystem grows.
    struct Private;
    std::unique_ptr<Private> d;

    /// Gives every record of \a list that is to be written (only the locked
    /// ones with \a lockedOnly) and has no items file one in \a folder.
    void nameItemsFiles(ClipboardList &list, const QString &folder, bool lockedOnly);
    /// What a write of a set did.
    struct WriteResult
    {
        QStringList itemsWritten;
        /// The identities of the records its metadata holds; nothing when
        /// the metadata could not be written.
        std::optional<QSet<quint64>> recordsWritten;
        /// What merging with another program's list changed (SetListMerge).
        QSet<quint64> dropped;
        QList<QPair<quint64, ClipboardEntry>> adopted;
        /// What the metadata written names: records (SetListMerge::key()) and files.
        QSet<QString> writtenKeys;
        QSet<QString> writtenFiles;
    };
    /// Per set folder, the list as this program last read or wrote it: the
    /// base against which another program's changes are told from ours.
    struct FolderBases;
    struct WriteContext
    {
        bool shared = false;
        QDateTime now;
        /// What the list to write was derived from: the records and files
        /// the main thread had seen in the folder when it took the list.
        /// Nothing for a folder never read.
        std::optional<QSet<QString>> baseKeys;
        QSet<QString> baseFiles;
    };
    /// The set writer proper; runs on the writer thread or the main thread
    /// and touches nothing but \a list, the folder, the claims and the
    /// bases. Leftovers go unless claimed at or after \a snapshot.
    static WriteResult writeClipboardsToDirectory(StoreFiles &files, FileClaims &claims, FolderBases &bases,
        ClipboardList &list, const QString &folder, quint64 snapshot, const WriteContext &context);
    /// Writes the sets information, merged first with another program's
    /// changes to it.
    void writeSetsInfo();
    /// Takes in the current set's list as another program left it on disk.
    void mergeCurrentListFromDisk();
    void takeInMergedRecords(const WriteResult &result);
    /// Brings a merged current list back to the history size; answers
    /// whether anything went.
    bool trimMergedList();
    /// The current list took in another program's changes: trimmed, counted
    /// and grouped again, and written soon when \a wantsWrite or trimmed.
    void settleMergedList(bool wantsWrite);
    [[nodiscard]] WriteContext writeContext(const QString &folder) const;
    void readSetsInfo();
    void applyWriteResults(const WriteResult &result, const QString &folder);
    /// The current list was just read from disk: all of it is there.
    void rememberListOnDisk();
    bool autoDeleteClipboard(const QString &setName, quint64 id);
    /// Schedules the automatic deletion of the clipboard \a id of \a setName
    /// after the time of \a option (1 to 6).
    void armAutoDeleteTimer(const QString &setName, quint64 id, int option);
    /// The timers of applyEditedSets(): renamed sets keep theirs, changed
    /// options restart or stop them.
    void retargetAutoDeleteTimers(const QList<EditedSet> &sets, const SetsEditOutcome &outcome);
    void armAutoDeleteTimersForSet(const QString &setName);
    void setLockedCount(int count);
    /// Brings the match types of the current list up to date; a changed code
    /// marks the list for the next write.
    void recomputeMatchTypes();

    StoreFiles &m_files;
    const PreferenceValues &m_preferences;
    SystemLog &m_systemLog;
    Clock &m_clock;

    ClipboardList m_clipboards;
    std::optional<SetsInfo> m_setsInfo;
    SetMenus m_setMenus;
    QString m_clipboardSetsCurrentName;
    QString m_noteClipboardSetsCurrentName;
    QString m_defaultClipboardSetName;
    QString m_saveClipboardSetName;
    QString m_clipboardsFilePath;
    QString m_setsInfoPath;
    QString m_storeRoot;
    QString m_searchFieldText;
    int m_currentClipboardIndex = 0;
    int m_lockedCount = 0;
    int m_autoDeleteOption = 0;
    bool m_currentClipboardSetIsLocked = false;
    bool m_clipboardsChanged = false;
    bool m_clipboardSetsChanged = false;
    bool m_suspendSaving = false;
    bool m_changedStoreUnreadable = false;
    bool m_sharedStore = false;
    bool m_writesHeld = false;
    std::function<void()> m_captureHook;
    const ContentRecognizer *m_recognizer = nullptr;
};

} // namespace quillbox
