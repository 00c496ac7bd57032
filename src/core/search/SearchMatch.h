#pragma once

#include "core/records/ClipboardEntry.h"

#include <QMetaType>
#include <QString>

namespace quillbox {

/// One clipboard found, with where it lives and where the text matched.
struct SearchMatch
{
    QString setName;
    /// The set's folder: its record files are read from there.
    QString setFolder;
    /// Position of the set in the list of sets, and of the clipboard in its set.
    int setIndex = -1;
    int clipboardIndex = -1;
    /// The match is in the text (else in the label), at this character range.
    bool searchFoundInText = false;
    qsizetype start = 0;
    qsizetype length = 0;
    ClipboardEntry clipboard;
};

} // namespace quillbox

Q_DECLARE_METATYPE(quillbox::SearchMatch)
