#pragma once

#include <QString>

namespace quillbox {

/// What a refresh decides for all cells alike when it hands them their records.
struct CellDisplayOptions
{
    /// Digits 1 to 9 on the first nine cells: the panel is key and the search
    /// field is not being typed in.
    bool showDigits = true;
    /// Formatted text is shown as its plain text ("displayTextClipboardsAsUnformatted").
    bool displayTextClipboardsAsUnformatted = false;
    /// Square cells ("useClassicGridDisplay") instead of rounded ones.
    bool useClassicGridDisplay = false;
    /// Cells whose text or label holds this (ignoring case) get the search-hit
    /// highlight; empty marks none.
    QString searchFor;
    /// Position of the clipboard that search asked to show, or -1. Its cell gets
    /// the search-target highlight instead of a search-hit one.
    int searchTargetIndex = -1;
};

} // namespace quillbox
