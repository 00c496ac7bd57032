#pragma once

#include "core/records/ClipboardEntry.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

class ClipboardDispatcher;
class ClipboardSetManager;
class ContentRecognizer;

/// Changes a saved clipboard's text, label and lock, and moves it to
/// another set: what the editor window shows when it opens, and what its OK
/// applies.
///
/// An edited text becomes what the clipboard shows and pastes, as plain
/// text; its items stay as they were copied. An image keeps its content.
/// Main thread only.
class ClipboardEditor
{
public:
    /// What the editor shows of a clipboard, taken when it opens.
    struct Opening
    {
        /// The record edited and its set, found again by them when the set
        /// changed meanwhile; nothing is changed once another set is current.
        quint64 identity = 0;
        QString setName;
        /// Its position in the current set when the editor opened.
        int index = -1;
        bool image = false;
        /// The plain text, none for an image.
        std::optional<QString> text;
        /// The text shown is formatted: an edit keeps only its words.
        bool formatted = false;
        QString label;
        bool locked = false;
        /// The sets it can move to, in list order; empty with fewer than two sets.
        QStringList otherSets;
    };

    /// What the user left in the editor.
    struct Edit
    {
        /// The text, when the editor shows one.
        std::optional<QString> text;
        QString label;
        bool locked = false;
        /// The set to move the clipboard to; empty to keep it in this one.
        QString moveToSet;
    };

    ClipboardEditor(ClipboardSetManager &sets, ClipboardDispatcher &dispatcher, const ContentRecognizer &recognizer);

    /// What the editor shows of the clipboard at \a index of the current
    /// set; std::nullopt outside the set.
    [[nodiscard]] std::optional<Opening> open(int index) const;

    enum class Result {
        Applied,
        Gone, ///< the clipboard was deleted while the editor was open
    };
    /// Applies \a edit to the clipboard \a opening describes: text, then
    /// label, then lock, then the move (which takes the other changes along).
    /// An empty text would leave nothing to paste: the text stays as it was.
    Result apply(const Opening &opening, const Edit &edit);

private:
    [[nodiscard]] int indexOf(const Opening &opening) const;

    ClipboardSetManager &m_sets;
    ClipboardDispatcher &m_dispatcher;
    const ContentRecognizer &m_recognizer;
};

} // namespace quillbox
