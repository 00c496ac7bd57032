#pragma once

#include <QString>
#include <QStringList>

namespace quillbox {

/// One column of a ListTable: the entry key it shows and how.
///
/// The identifier carries the table's markers: "NOCHANGE" (the table ignores
/// edits of the column; its delegate handles them), a prefix "Unique" (a
/// non-empty value may not already be in the column) or "UniqueI" (the same,
/// ignoring letter case), and on the first column a suffix "Nonalphabetized"
/// (entries keep the order they were added or moved in).
struct ListTableColumn
{
    enum class Kind {
        Text, ///< edited in place
        Check, ///< a boolean shown as a check box
        Choice, ///< an integer: the index of one of choices, shown as a pop-up
        Icon, ///< the delegate's picture, not editable
        Label, ///< text shown, not editable
    };

    QString title;
    /// Empty for the one column of a list of strings.
    QString key;
    QString identifier;
    Kind kind = Kind::Text;
    QStringList choices;
};

} // namespace quillbox
