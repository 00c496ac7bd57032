#pragma once

#include <QString>

namespace quillbox {

class ClipboardCapture;
class ClipboardDispatcher;
class ClipboardSetManager;
class PasteEngine;

/// Saves a note the user typed as a new clipboard: its text goes on the
/// general pasteboard and is captured at once, into the current set or into
/// the set chosen for it, with its label and lock.
///
/// The write is captured exactly once, by this save: the set it was meant
/// for takes it, and no later tick takes it again into the current set. The
/// label and the lock go only to the note's own record, never to another
/// clipboard when capture declined the note. The text is never logged: a
/// note may be a password. Main thread only.
class NoteSaver
{
public:
    struct Note
    {
        QString text;
        QString label;
        bool locked = false;
        /// The set that receives the note; empty for the current set.
        QString setName;
    };

    enum class Result {
        Saved,
        /// Saved, but not locked as asked: every other place of its set is
        /// locked, and one always stays unlocked for new clipboards.
        SavedUnlocked,
        Empty, ///< an empty note saves nothing
        Declined, ///< the pasteboard refused it, or capture did not keep it
        /// Not saved: every other clipboard of its set is locked, so the
        /// trim took the note itself.
        FullOfLocked,
    };

    NoteSaver(
        ClipboardSetManager &sets, ClipboardCapture &capture, PasteEngine &engine, ClipboardDispatcher &dispatcher);

    Result saveNote(const Note &note);
    /// Whether a note is being saved now: what the set manager reports
    /// meanwhile is about the note, and saveNote() answers it.
    [[nodiscard]] bool saving() const { return m_saving; }

private:
    Result saveIntoCurrentSet(const Note &note);

    ClipboardSetManager &m_sets;
    ClipboardCapture &m_capture;
    PasteEngine &m_engine;
    ClipboardDispatcher &m_dispatcher;
    bool m_saving = false;
};

} // namespace quillbox
