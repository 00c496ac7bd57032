/*
 * Lets a saved clipboard be edited in two steps. open() takes a snapshot of the record, and
 * apply() later finds that record again by set name and identity, then writes the differences to
 * it. Between the two calls the set may change, so the snapshot's index is not used for writing.
 * Changes of text and label are reported to the set manager, while locking and moving go through
 * the manager and the dispatcher.
 */
#include "core/notes/ClipboardEditor.h"

#include "core/functions/FunctionNames.h"
#include "core/notes/NotesLog.h"
#include "core/paste/ClipboardDispatcher.h"
#include "core/paste/PasteEngine.h"
#include "core/recognition/ContentRecognizer.h"
#include "core/store/ClipboardSetManager.h"

namespace quillbox {

ClipboardEditor::ClipboardEditor(
    ClipboardSetManager &sets, ClipboardDispatcher &dispatcher, const ContentRecognizer &recognizer)
    : m_sets(sets)
    , m_dispatcher(dispatcher)
    , m_recognizer(recognizer)
{ }

std::optional<ClipboardEditor::Opening> ClipboardEditor::open(int index) const
{
    const ClipboardList &clipboards = m_sets.clipboards();
    if (index < 0 || index >= clipboards.size())
        return std::nullopt;
    const ClipboardEntry &record = clipboards.at(index);
    Opening opening;
    opening.identity = record.identity();
    opening.setName = m_sets.clipboardSetsCurrentName();
    opening.index = index;
    opening.image = record.displaysImage();
    if (!opening.image) {
        opening.text = PasteEngine::plainTextForItem(record);
        // Only formatted content is held as an AttributedString; the editor still gets its plain
        // text.
        opening.formatted = std::holds_alternative<AttributedString>(record.displayItem());
    }
    opening.label = record.label();
    opening.locked = record.isLocked();
    const QList<ClipboardSet> sets = m_sets.gClipboardSets();
    if (sets.size() >= 2) {
        for (const ClipboardSet &set : sets) {
            if (set.name != m_sets.clipboardSetsCurrentName())
                opening.otherSets.append(set.name);
        }
    }
    return opening;
}

int ClipboardEditor::indexOf(const Opening &opening) const
{
    // Gives a negative number when the record is not found, which apply() takes as gone.
    return m_sets.indexOfClipboard(opening.setName, opening.identity);
}

ClipboardEditor::Result ClipboardEditor::apply(const Opening &opening, const Edit &edit)
{
    // A capture or a deletion may have moved it while the editor was open.
    const int index = indexOf(opening);
    if (index < 0) {
        qCInfo(lcNotes) << "the edited clipboard is gone; nothing changed";
        return Result::Gone;
    }
    ClipboardEntry &record = m_sets.clipboards()[index];
    // The comparison is with the text as opened, not with the record as it is now. Pressing OK on
    // a formatted "Hello" without touching it therefore keeps its formatting.
    if (!opening.image && edit.text && opening.text && *edit.text != *opening.text) {
        if (edit.text->isEmpty()) {
            qCInfo(lcNotes) << "an empty text would leave nothing to paste; the text stays";
        } else {
            record.setDisplayItem(*edit.text);
            // The match type belongs to the old text, so it is worked out again from the new one.
            record.setMatchType(static_cast<int>(m_recognizer.matchTypeForString(*edit.text)));
            // What was only seen through the formatting is gone with it.
            record.removeTextRepresentation();
            record.setDisplayOnlyAsUnformatted(true);
            m_sets.markClipboardsChanged();
        }
    }
    // Unlike the text, the label is compared with the record's present value, so an equal label
    // causes no needless change mark.
    if (edit.label != record.label()) {
        record.setLabel(edit.label);
        m_sets.markClipboardsChanged();
    }
    if (edit.locked && !record.isLocked())
        m_sets.lockClipboard(record);
    else if (!edit.locked && record.isLocked())
        m_sets.unlockClipboard(record);

    // The list dates from the opening and leaves out the set that was current then, so an unknown
    // name or that set's own name means no move.
    if (!edit.moveToSet.isEmpty() && opening.otherSets.contains(edit.moveToSet)) {
        // The clipboard is moved, not the grid's selection.
        const bool selecting = m_dispatcher.gSelectMode();
        m_dispatcher.setSelectMode(false);
        m_dispatcher.clipboardChosenAtIndex(index, QString(FunctionNames::MoveToClipboardSet) + edit.moveToSet);
        m_dispatcher.setSelectMode(selecting);
    } else {
        // Comes after the last use of record and index, because regrouping can change positions in
        // the list.
        m_sets.groupLockedClipboards();
    }
    return Result::Applied;
}

} // namespace quillbox
