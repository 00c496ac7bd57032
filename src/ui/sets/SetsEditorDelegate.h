#pragma once

#include "core/store/EditedSet.h"
#include "ui/lists/ListTableColumn.h"
#include "ui/lists/ListTableDelegate.h"

#include <QCborMap>
#include <QList>

#include <functional>

namespace quillbox {

/// What the sets editor decides for its table: "Main" cannot change, names
/// cannot be blank, where each set's clipboards come from (its name when
/// the editor opened, the set it duplicates), duplicating, and moving sets
/// by drag. The rows are the sets' records with three keys of the editor:
/// "originalName", "originalAutoDeleteOption" and "duplicateOf".
class SetsEditorDelegate final : public ListTableDelegate
{
public:
    static const QString kBlankName; ///< "Name cannot be blank."
    static const QString kMainDeleted; ///< "Clipboard set \"Main\" cannot be deleted."
    static const QString kMainLocked; ///< "Clipboard set \"Main\" cannot be locked."
    static const QString kMainRenamed; ///< "Clipboard set \"Main\" cannot be renamed."
    static const QString kDragType; ///< "SetIndex"

    /// The table's columns: name (unique, in the user's order), lock,
    /// automatic deletion, search text.
    [[nodiscard]] static QList<ListTableColumn> columns();
    /// The rows for \a sets as they are now.
    [[nodiscard]] static QList<QCborValue> rowsFor(const QList<ClipboardSet> &sets);
    /// What the confirmed rows ask of the store.
    [[nodiscard]] static QList<EditedSet> editedSets(const QList<QCborValue> &rows);
    /// The first of "<name> copy", "<name> copy 2", ... that no row has.
    [[nodiscard]] static QString freeCopyName(const QString &name, const QList<QCborValue> &rows);

    /// Inserts a copy of the one selected set below it.
    void duplicateSelected(ListTableModel &table);

    /// Told whether Duplicate and Delete can act on the selection.
    std::function<void(bool duplicate, bool remove)> buttonsChanged;

    QString editEntryError(
        ListTableModel &table, const std::optional<QCborValue> &newEntry, const QCborValue &oldEntry) override;
    void editedEntry(ListTableModel &table, const QCborValue &oldEntry, int row) override;
    void selectionDidChange(ListTableModel &table) override;
    [[nodiscard]] QStringList draggedTypes() const override;
    bool writeRows(const QList<int> &rows, QMimeData &data) override;
    bool validateDrop(const QMimeData &data, int row, bool ontoRow) override;
    bool acceptDrop(ListTableModel &table, const QMimeData &data, int row) override;
};

} // namespace quillbox
