/*
 * Carries out a named function on the clipboards of the current set. clipboardChosenAtIndex()
 * compares the name branch by branch, and a name that no branch takes goes on to paste(). A move
 * runs transfer() first and then continues as a Delete, so both share the deletion code. paste()
 * gives the focus back to the front application, lets pasteSelection() choose the form, and reads
 * the returned PasteOutcome to decide on the Tab, the deletion and the write-back. In
 * clipboardChosenAtIndex(), branches that delete or lock recount the selection before they ask for
 * a grid update, since selecting only adjusts the counters by one.
 */
#include "core/paste/ClipboardDispatcher.h"

#include "core/capture/ClipboardCapture.h"
#include "core/functions/FunctionNames.h"
#include "core/paste/FieldSplitter.h"
#include "core/paste/PasteEngine.h"
#include "core/paste/PasteLog.h"
#include "core/preferences/PreferenceValues.h"
#include "core/records/ClipboardEntry.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "core/url/UrlFunctions.h"

#include <algorithm>

namespace quillbox {

namespace Names = FunctionNames;

namespace {

constexpr int kUrlMatchType = 8;
constexpr std::chrono::microseconds kGridStepsAsideDelay {200'000};

} // namespace

/// What a paste left behind for the pasteboard.
struct ClipboardDispatcher::PasteOutcome
{
    /// The text was pasted, typed or split rather than pasted as is.
    bool textOperation = false;
    /// The plain text the operation used; none for a shortened URL.
    std::optional<QString> plainText;
    /// The dispatch ends here: no Tab, no deletion, no write-back.
    bool endNow = false;
};

// The collaborators and the preferences are held by reference and must outlive the dispatcher.
// Preferences are read at each use, so a change counts from the next action on.
ClipboardDispatcher::ClipboardDispatcher(ClipboardSetManager &sets, ClipboardCapture &capture, PasteEngine &engine,
    const PreferenceValues &preferences, QObject *parent)
    : QObject(parent)
    , m_sets(sets)
    , m_capture(capture)
    , m_engine(engine)
    , m_preferences(preferences)
{ }

ClipboardDispatcher::~ClipboardDispatcher() = default;

void ClipboardDispatcher::recountSelection()
{
    m_gSelectedLockedCount = 0;
    m_gSelectedUnlockedCount = 0;
    for (const ClipboardEntry &record : m_sets.clipboards()) {
        if (record.isSelected())
            ++(record.isLocked() ? m_gSelectedLockedCount : m_gSelectedUnlockedCount);
    }
}

// The engine is told first, so a slot connected directly to the signal runs when the engine
// already knows the grid is gone.
void ClipboardDispatcher::closeGrid()
{
    m_engine.setGridDisplayed(false);
    Q_EMIT closeGridRequested();
}

void ClipboardDispatcher::clipboardChosenAtIndex(int index, const QString &function)
{
    ClipboardList &clipboards = m_sets.clipboards();
    // -1 passes as "no particular clipboard", so each branch below must test for it before it uses
    // the index.
    if (index != -1 && (index < 0 || index >= clipboards.size()))
        return;
    const bool chosen = index != -1;
    QString fn = function;

    // The set functions are matched by prefix because the name of the target set follows it.
    if (fn.startsWith(Names::MoveToClipboardSet) || fn.startsWith(Names::CopyToClipboardSet) ||
        fn == Names::MakeACopy) {
        if (!transfer(index, fn))
            return;
        // Only a finished move gets here. The Delete branch now removes the originals: the
        // selected ones in select mode, otherwise the one at index.
        fn = QString(Names::Delete);
    }

    if (fn == Names::Print) {
        if (chosen)
            Q_EMIT printRequested(index);
        return;
    }
    if (fn == Names::Edit) {
        if (chosen)
            Q_EMIT editRequested(index);
        return;
    }
    if (fn == Names::Menu) {
        qCInfo(lcPaste) << "the function menu opens over a cell of the grid; nothing done for clipboard" << index;
        return;
    }
    if (fn == Names::GoToUrl) {
        if (chosen && m_urls)
            m_urls->gotoURLInClipboard(clipboards.at(index));
        return;
    }
    if (fn == Names::GoToAllUrls) {
        if (!m_urls)
            return;
        // The index plays no part here: the whole current set is searched for URL clipboards.
        for (const ClipboardEntry &record : std::as_const(clipboards)) {
            if (record.matchType() == kUrlMatchType)
                m_urls->gotoURLInClipboard(record);
        }
        return;
    }
    if (fn == Names::DeleteAllClipboards) {
        // With the preference off nobody is asked. With it on, a missing callback counts as a
        // refusal, and then neither the set nor the grid changes.
        if (!m_preferences.confirmDeleteAll || (m_deleteConfirmation && m_deleteConfirmation(QStringLiteral("all")))) {
            m_sets.deleteAllClipboards();
            m_engine.setClipboardFromArray(std::nullopt);
            recountSelection();
            Q_EMIT gridUpdateRequested(false);
            Q_EMIT hideRequested();
        }
        return;
    }
    if (fn == Names::DeleteUnlockedClipboards) {
        if (!m_preferences.confirmDeleteUnlocked ||
            (m_deleteConfirmation && m_deleteConfirmation(QStringLiteral("all unlocked")))) {
            m_sets.deleteUnlockedClipboards();
            recountSelection();
        }
        Q_EMIT gridUpdateRequested(false);
        return;
    }
    if (fn == Names::Delete) {
        // Select mode ignores the index, even a valid one, and deletes the selection instead.
        if (m_gSelectMode)
            m_sets.deleteSelectedClipboards();
        else if (chosen)
            m_sets.deleteClipboard(index);
        recountSelection();
        Q_EMIT gridUpdateRequested(false);
        return;
    }
    if (fn == Names::LockAllClipboards || fn == Names::UnlockAllClipboards) {
        const bool lock = fn == Names::LockAllClipboards;
        for (ClipboardEntry &record : clipboards) {
            if (lock)
                m_sets.lockClipboard(record);
            else
                m_sets.unlockClipboard(record);
        }
        // Marking and grouping are done once for the whole batch, after the loop that walks the
        // list by reference.
        m_sets.markClipboardsChanged();
        m_sets.groupLockedClipboards();
        recountSelection();
        Q_EMIT gridUpdateRequested(true);
        return;
    }
    if (fn == Names::Lock || fn == Names::Unlock) {
        const bool lock = fn == Names::Lock;
        if (m_gSelectMode) {
            m_sets.changeLockStatusOfSelectClipboardsTo(lock);
        } else if (chosen) {
            // Unlocking needs no check, but a lock is set only if the set manager allows one more.
            // A refused lock changes nothing, and the grid is updated all the same.
            if (!lock)
                m_sets.unlockClipboard(clipboards[index]);
            else if (m_sets.canLockAnotherClipboard())
                m_sets.lockClipboard(clipboards[index]);
            m_sets.groupLockedClipboards();
        }
        recountSelection();
        Q_EMIT gridUpdateRequested(false);
        return;
    }
    if (fn == Names::Select) {
        if (chosen) {
            ClipboardEntry &record = clipboards[index];
            record.setSelected(!record.isSelected());
            // The lock state picks the counter: choosing an unlocked clipboard adds one to the
            // unlocked count, and choosing it again takes that one away.
            int &counter = record.isLocked() ? m_gSelectedLockedCount : m_gSelectedUnlockedCount;
            counter += record.isSelected() ? 1 : -1;
            m_sets.markClipboardsChanged();
        }
        Q_EMIT gridUpdateRequested(false);
        return;
    }
    // Stops here because paste() would otherwise treat the name as a kind of paste and bring the
    // front application forward.
    if (fn == Names::SearchAgainInAnotherSet)
        return;
    if (fn == Names::CreateMultipleClipboards) {
        if (chosen)
            createMultipleClipboards(clipboards.at(index));
        Q_EMIT gridUpdateRequested(true);
        return;
    }
    paste(index, fn);
}

// --- Transfers -------------------------------------------------------------------------

int ClipboardDispatcher::insertionIndexFor(bool locked, const QList<ClipboardEntry> &target) const
{
    const auto isUnlocked = [](const ClipboardEntry &e) { return !e.isLocked(); };
    // Locked clipboards form a block at the end. An unlocked one goes to the head and a locked one
    // right after the last unlocked: with two unlocked followed by two locked the index is 2, and
    // with none unlocked it is 0.
    if (m_preferences.groupLockedEnd) {
        if (!locked)
            return 0;
        const auto lastUnlocked = std::find_if(target.crbegin(), target.crend(), isUnlocked);
        return static_cast<int>(target.crend() - lastUnlocked);
    }
    // The mirror case: a locked clipboard goes to the head, an unlocked one before the first
    // unlocked. With two locked in front the index is 2; if all are locked it is the end of the
    // list.
    if (m_preferences.groupLockedStart) {
        if (locked)
            return 0;
        return static_cast<int>(std::find_if(target.cbegin(), target.cend(), isUnlocked) - target.cbegin());
    }
    return 0;
}

// Works on a target list that is either the live list of the current set (a copy within the set)
// or one read from the other set's files, which must be saved again at the end. True is returned
// only for a finished move, because the caller answers it by deleting the originals.
bool ClipboardDispatcher::transfer(int index, const QString &function)
{
    const bool makeACopy = function == Names::MakeACopy;
    const bool move = function.startsWith(Names::MoveToClipboardSet);
    const QString current = m_sets.clipboardSetsCurrentName();
    // The same length is cut off for moves and copies, so the two prefixes must stay equally long.
    const QString targetName = makeACopy ? current : function.mid(Names::MoveToClipboardSet.size());
    if (!makeACopy && (targetName == current || !m_sets.clipboardSetForName(targetName))) {
        qCInfo(lcPaste) << "no transfer to" << targetName << ": not another existing set";
        return false;
    }
    if (index == -1 && !m_gSelectMode)
        return false;

    // The target may be the current set's list itself ("Make A Copy").
    ClipboardList &clipboards = m_sets.clipboards();
    ClipboardList otherList;
    // Everything below blocks the main thread while files are read and
    // written; a copy within the set is quick and says nothing.
    struct SavingSheet
    {
        // Null for a copy within the set. Otherwise the destructor takes the sheet down on every
        // way out, including the early returns after an alert.
        ClipboardDispatcher *dispatcher;
        ~SavingSheet()
        {
            if (dispatcher)
                Q_EMIT dispatcher->savingSheetShown(false);
        }
    } sheet {makeACopy ? nullptr : this};
    if (sheet.dispatcher)
        Q_EMIT savingSheetShown(true);
    if (!makeACopy) {
        // A queued write of that set would otherwise race our read of it.
        m_sets.waitForSaves();
        otherList = m_sets.savedClipboardsForName(targetName);
    }
    ClipboardList &target = makeACopy ? clipboards : otherList;
    const QString folder = makeACopy ? m_sets.gCurrentClipboardSetPath() : m_sets.filePathForClipboardSet(targetName);

    // Only locked clipboards count against the room in the target; unlocked ones do not.
    const int targetLocked = static_cast<int>(
        std::count_if(target.cbegin(), target.cend(), [](const ClipboardEntry &e) { return e.isLocked(); }));

    if (m_gSelectMode) {
        const int selected = static_cast<int>(std::count_if(
            clipboards.cbegin(), clipboards.cend(), [](const ClipboardEntry &e) { return e.isSelected(); }));
        // With a save count of 10 and 7 locked in the target there is room for 3, so a selection
        // of 4 is refused as a whole before anything is transferred.
        if (m_preferences.saveCount - targetLocked < selected) {
            Q_EMIT alertRequested(QStringLiteral("Move/Copy Multiple to Clipboard Set"),
                QStringLiteral("There is not enough room in clipboard set \"%1\" for %2 clipboards.")
                    .arg(targetName)
                    .arg(selected));
            return false;
        }
        for (qsizetype i = clipboards.size() - 1; i >= 0; --i) {
            if (!clipboards.at(i).isSelected())
                continue;
            // A copy leaves the source unselected, so only moved clipboards
            // are deleted by the "Delete" that follows a move.
            if (!move)
                clipboards[i].setSelected(false);
            const ClipboardEntry record = clipboards.at(i);
            m_sets.moveClipboard(record, target, folder, 0);
        }
        recountSelection();
    } else {
        // A single clipboard is refused only when locked ones take up the entire save count.
        // Returning false also keeps the original from being deleted.
        if (targetLocked == m_preferences.saveCount) {
            Q_EMIT alertRequested(QStringLiteral("Move/Copy to Clipboard Set"),
                QStringLiteral("There is not enough room is clipboard set \"%1\".  All clipboard there are locked.")
                    .arg(targetName));
            return false;
        }
        // Taken by value because the target can be this very list: a reference into it might not
        // survive the insertion.
        const ClipboardEntry record = clipboards.at(index);
        m_sets.moveClipboard(record, target, folder, insertionIndexFor(record.isLocked(), target));
    }

    // The copy went into the live list, so that list is marked as changed instead of being saved
    // here. Returning false keeps the Delete step from running.
    if (makeACopy) {
        m_sets.recountLockedClipboards();
        m_sets.markClipboardsChanged();
        Q_EMIT gridUpdateRequested(true);
        return false;
    }
    // The target is written, and the write waited for, before a move reports true, so the
    // originals are not deleted while the save is still queued.
    m_sets.saveClipboards(target, folder);
    m_sets.waitForSaves();
    if (move)
        return true;
    return false;
}

// --- Making many clipboards of one ------------------------------------------------------

void ClipboardDispatcher::createMultipleClipboards(const ClipboardEntry &entry)
{
    // Stays set for the whole loop. Nothing between here and the reset returns early, and an early
    // exit added later would have to clear it too.
    m_capture.setCreatingMultipleClipboards(true);
    // The text is taken out before the first capture. The entry refers to a record of the list
    // that the captures insert into, so it must not be read after that.
    const QStringList lines = PasteEngine::plainTextForItem(entry).split(QLatin1Char('\n'));
    // Backwards, since each capture inserts at the head: the new clipboards
    // end up in reading order.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QStringList fields = line->split(QLatin1Char('\t'));
        for (auto field = fields.crbegin(); field != fields.crend(); ++field) {
            // Empty fields make no clipboard: a line with "a", nothing and "b" between tabs,
            // followed by a line "c", is captured as c, b, a and so reads a, b, c from the head.
            if (field->isEmpty())
                continue;
            // This write is meant to be captured, unlike every other of ours.
            m_capture.setIgnoreNextNewPasteboardItem(false);
            // If the pasteboard refuses the text there is nothing new to capture, so the check is
            // skipped for this field.
            if (!m_engine.setClipboardString(*field, PasteEngine::Capture::Take))
                continue;
            // Captured at once, because the next round overwrites the pasteboard.
            m_capture.actuallyCheckClipboard();
        }
    }
    m_capture.setCreatingMultipleClipboards(false);
}

// --- Pasting ------------------------------------------------------------------------------

void ClipboardDispatcher::paste(int index, const QString &function)
{
    // Get the grid out of the way and the focus back where the paste goes.
    if (m_preferences.pasteMultiple || m_preferences.gDragMode) {
        m_engine.activateFrontApplication();
        // The grid stays open in these modes, so the front application gets 0.2 seconds to take
        // the focus before anything is sent to it.
        m_engine.pause(kGridStepsAsideDelay);
    } else {
        closeGrid();
        m_engine.activateFrontApplication();
    }
    if (function == Names::Dismiss) {
        // Needed for the modes above that left the grid open; in the others it has already been
        // closed.
        closeGrid();
        return;
    }
    if (function == Names::Export) {
        if (index != -1)
            Q_EMIT exportRequested(index);
        return;
    }

    ClipboardList &clipboards = m_sets.clipboards();
    // Follows the clipboard if it is moved below, so that the later deletion hits the pasted one.
    // With index 4 chosen and the current index 0, the clipboard moves to 0 and position becomes
    // 0.
    int position = index;
    if (position != -1 && m_preferences.moveSelected) {
        const int current = m_sets.currentClipboardIndex();
        const bool grouped = m_preferences.groupLockedEnd || m_preferences.groupLockedStart;
        // A locked clipboard keeps its place while locked ones are grouped, since moving it would
        // break up the block.
        if (!(grouped && clipboards.at(position).isLocked()) && position != current && current < clipboards.size()) {
            clipboards.move(position, current);
            position = current;
            m_sets.markClipboardsChanged();
        }
    }

    // Capture hears of our writes from the engine as they happen: a Tab or
    // a URL opened instead writes nothing, and nothing is dropped.

    if (m_preferences.pasteMultiple && function == Names::Tab) {
        // Handled before the test for -1 because a bare Tab needs no clipboard.
        m_engine.restoreGridWindowIfNeededAndTab(true);
        return;
    }
    if (position == -1)
        return;

    // A copy, so the paste and the lock test after it do not depend on a reference into the list,
    // which may change while the engine runs.
    const ClipboardEntry chosen = clipboards.at(position);
    const PasteOutcome outcome = pasteSelection(chosen, function);
    if (outcome.endNow)
        return;

    m_engine.restoreGridWindowIfNeededAndTab(m_preferences.pasteMultipleTab);

    // In delete mode a pasted clipboard is used up unless it is locked. This returns before the
    // write-back, so the text just deleted is not put on the pasteboard again.
    if (m_preferences.deleteMode && !chosen.isLocked()) {
        m_sets.deleteClipboard(position);
        Q_EMIT gridUpdateRequested(false);
        return;
    }
    if (!outcome.textOperation)
        return;
    // After a typed, unformatted or split paste the pasteboard holds the
    // whole plain text; after a shortened URL, the current clipboard again.
    if (outcome.plainText) {
        m_engine.setClipboardString(*outcome.plainText);
        return;
    }
    const int current = m_sets.currentClipboardIndex();
    if (current < 0 || current >= clipboards.size())
        return;
    // The items are loaded into a copy, which leaves the record in the list as it is. If they
    // cannot be loaded or the pasteboard refuses them, the plain text is written instead.
    ClipboardEntry head = clipboards.at(current);
    if (!(m_sets.files().getItemsFromPathIfNeeded(head) && m_engine.setClipboardFromArray(head.items())))
        m_engine.setClipboardString(PasteEngine::plainTextForItem(head));
}

// The tests go from special to general: shortened URL, opening a URL, clipboards without a text
// type, formatted pastes, and last the plain-text forms. An earlier match hides the later ones, so
// their order matters.
ClipboardDispatcher::PasteOutcome ClipboardDispatcher::pasteSelection(
    const ClipboardEntry &entry, const QString &function)
{
    const int mt = entry.matchType();
    ClipboardEntry record = entry;

    if (function == Names::PasteAsTinyUrl) {
        if (m_urls) {
            if (const std::optional<QString> shortUrl = m_urls->shortenedURL(PasteEngine::plainTextForItem(entry)))
                m_engine.pasteString(*shortUrl);
        }
        // Reported as a text operation without text even if no short URL was obtained, so paste()
        // puts the current clipboard back in either case.
        return {true, std::nullopt, false};
    }
    if (mt == kUrlMatchType && function == Names::Paste && m_preferences.goToURLClipboardsByDefault) {
        if (m_urls)
            m_urls->gotoURLInClipboard(entry);
        return {false, std::nullopt, true};
    }
    // Without a positive match type there is no choice of text forms: the item is pasted as it is,
    // whatever paste function was asked for.
    if (mt <= 0) {
        m_engine.pasteItem(record);
        return {};
    }
    // A clipboard shown only as unformatted skips this block, so even "paste as is" ends up as
    // plain text below.
    if (!entry.displayOnlyAsUnformatted()) {
        if (function == Names::PasteAsIs) {
            m_engine.pasteItem(record);
            return {};
        }
        if (function == Names::Paste && !m_preferences.typeTextClipboardsByDefault) {
            const QString front = m_engine.frontApplication().localizedName;
            // The unformatted list wins: an application on both lists gets plain text. The
            // formatted list only exempts an application from the general default.
            const bool textOperation = m_preferences.pasteUnformattedArray.contains(front) ||
                (m_preferences.pasteTextClipboardsAsUnformattedByDefault &&
                    !m_preferences.pasteFormattedArray.contains(front));
            if (!textOperation) {
                m_engine.pasteItem(record);
                return {};
            }
        }
    }

    const QString text = PasteEngine::plainTextForItem(entry);
    if ((function == Names::Paste && m_preferences.typeTextClipboardsByDefault) ||
        function == Names::TypeAsUnformattedText) {
        m_engine.typeString(text);
    } else if (function == Names::PasteAsUnformattedText || function == Names::Paste || function == Names::PasteAsIs) {
        m_engine.pasteString(text);
    } else if (const std::optional<PasteSteps> steps = FieldSplitter::splitPasteForFunction(function, mt, text)) {
        // The splitter answers nothing for a name it does not know and an empty list for a type it
        // cannot split; either way nothing is pasted. For match type 1, separate pasting of "12
        // 34" plays 12, Tab, 34.
        m_engine.playSteps(*steps);
    }
    // The full text is returned even when no step was played, so paste() still writes it to the
    // pasteboard unless delete mode ends the dispatch first.
    return {true, text, false};
}

} // namespace quillbox
