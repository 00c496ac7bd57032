/*
 * Saves a typed note by writing it to the system clipboard and having it captured like a copy.
 * saveNote() does the write, then either injects the clipboard into another named set or calls
 * saveIntoCurrentSet(). Neither path takes success for granted: isNote() compares a record with
 * the note's text before the note counts as saved. Settings changed on the way, such as the set's
 * lock and the select mode, are put back afterwards.
 */
#include "core/notes/NoteSaver.h"

#include "core/capture/ClipboardCapture.h"
#include "core/functions/FunctionNames.h"
#include "core/notes/NotesLog.h"
#include "core/paste/ClipboardDispatcher.h"
#include "core/paste/PasteEngine.h"
#include "core/store/ClipboardSetManager.h"

#include <QScopeGuard>

namespace quillbox {

namespace {

// Matches only a record shown as a plain string; for an image or formatted text get_if gives null,
// so the answer is false even if the words agree.
bool isNote(const ClipboardEntry &record, const QString &text)
{
    const auto *shown = std::get_if<QString>(&record.displayItem());
    return shown != nullptr && *shown == text;
}

} // namespace

NoteSaver::NoteSaver(
    ClipboardSetManager &sets, ClipboardCapture &capture, PasteEngine &engine, ClipboardDispatcher &dispatcher)
    : m_sets(sets)
    , m_capture(capture)
    , m_engine(engine)
    , m_dispatcher(dispatcher)
{ }

NoteSaver::Result NoteSaver::saveNote(const Note &note)
{
    if (note.text.isEmpty())
        return Result::Empty;
    m_saving = true;
    bool fullOfLocked = false;
    // Capture reports a set full of locked clipboards only by this signal, so the flag is what
    // later tells FullOfLocked from a plain Declined.
    const QMetaObject::Connection trimmed = QObject::connect(
        &m_sets, &ClipboardSetManager::clipboardsFullOfLocked, [&fullOfLocked] { fullOfLocked = true; });
    // Runs on every return below. The connection must end here because its lambda holds a
    // reference to a local variable.
    const auto done = qScopeGuard([this, &trimmed] {
        QObject::disconnect(trimmed);
        m_saving = false;
    });

    // This write is meant to be captured, unlike every other of ours.
    m_capture.setIgnoreNextNewPasteboardItem(false);
    if (!m_engine.setClipboardString(note.text, PasteEngine::Capture::Take)) {
        qCWarning(lcNotes) << "the note was not saved: the clipboard refused it";
        return Result::Declined;
    }
    // A name that matches no set does not fail: the note goes into the current set instead.
    const bool otherSet = !note.setName.isEmpty() && note.setName != m_sets.clipboardSetsCurrentName() &&
        m_sets.clipboardSetForName(note.setName) != nullptr;
    Result saved = Result::Declined;
    if (otherSet) {
        switch (m_sets.injectPasteboardIntoSetNamed(note.setName, note.locked, note.label,
            [&note](const ClipboardEntry &record) { return isNote(record, note.text); })) {
        case ClipboardSetManager::Injection::Declined:
            // The result stays Declined, and the tests further down choose the reason.
            break;
        case ClipboardSetManager::Injection::Injected:
            saved = Result::Saved;
            break;
        case ClipboardSetManager::Injection::InjectedUnlocked:
            saved = Result::SavedUnlocked;
            break;
        }
    } else {
        saved = saveIntoCurrentSet(note);
    }
    // The set made current again may be empty, and an empty set takes
    // whatever the clipboard holds: the note would be saved twice.
    if (otherSet)
        m_capture.clipboardTakenElsewhere();
    if (saved == Result::Declined && fullOfLocked) {
        qCWarning(lcNotes) << "the note was not saved: every other clipboard of its set is locked";
        return Result::FullOfLocked;
    }
    if (saved == Result::Declined) {
        qCWarning(lcNotes) << "the note was not saved: capture did not keep it (see the ignored clipboards)";
        return saved;
    }
    qCInfo(lcNotes) << "saved a note of" << note.text.size() << "characters"
                    << (otherSet ? "into another set" : "into the current set")
                    << (saved == Result::SavedUnlocked ? "unlocked: every other place of the set is locked" : "");
    return saved;
}

NoteSaver::Result NoteSaver::saveIntoCurrentSet(const Note &note)
{
    // A locked set would send the note to "Main".
    const bool wasLocked = m_sets.currentClipboardSetIsLocked();
    m_sets.setCurrentClipboardSetIsLocked(false);
    m_capture.actuallyCheckClipboard();
    // Index and list are read after the check, since that is what may bring the note in. The
    // record there may still be an older clipboard, or there may be none, hence the range test and
    // isNote().
    const int at = m_sets.currentClipboardIndex();
    ClipboardList &clipboards = m_sets.clipboards();
    const bool saved = at >= 0 && at < clipboards.size() && isNote(clipboards.at(at), note.text);
    // Without the test of saved, a declined note would put its label on someone else's clipboard.
    if (saved && !note.label.isEmpty()) {
        clipboards[at].setLabel(note.label);
        m_sets.markClipboardsChanged();
    }
    bool lockRefused = false;
    if (saved && note.locked) {
        // The note is locked, not the grid's selection.
        const bool selecting = m_dispatcher.gSelectMode();
        m_dispatcher.setSelectMode(false);
        // Asked before the lock is tried, because locking the note can itself change both answers.
        // An unlocked note with no lock left to give makes this true, and the result is
        // SavedUnlocked.
        lockRefused = !clipboards.at(at).isLocked() && !m_sets.canLockAnotherClipboard();
        m_dispatcher.clipboardChosenAtIndex(at, QString(FunctionNames::Lock));
        m_dispatcher.setSelectMode(selecting);
    }
    // Put back before either return, so a declined note does not leave the set unlocked.
    m_sets.setCurrentClipboardSetIsLocked(wasLocked);
    if (!saved)
        return Result::Declined;
    return lockRefused ? Result::SavedUnlocked : Result::Saved;
}

} // namespace quillbox
