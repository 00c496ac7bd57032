/*
 * Turns clipboard sets into table rows, rules on the edits made to them and turns the confirmed
 * rows into requests for the store. rowsFor() stamps each row with the name its set had at the
 * start; that stamp, not the visible name, later identifies "Main", tells a rename from a new set
 * and gives a duplicate its source. While the user edits, the table calls the overrides here, and
 * editedSets() finally strips the editor's own keys. The bookkeeping lives in the rows, so it
 * moves and disappears with them.
 */
#include "ui/sets/SetsEditorDelegate.h"

#include "core/store/SetsInfo.h"
#include "ui/lists/ListTableModel.h"

#include <QMimeData>

namespace quillbox {

const QString SetsEditorDelegate::kBlankName = QStringLiteral("Name cannot be blank.");
const QString SetsEditorDelegate::kMainDeleted = QStringLiteral("Clipboard set \"Main\" cannot be deleted.");
const QString SetsEditorDelegate::kMainLocked = QStringLiteral("Clipboard set \"Main\" cannot be locked.");
const QString SetsEditorDelegate::kMainRenamed = QStringLiteral("Clipboard set \"Main\" cannot be renamed.");
const QString SetsEditorDelegate::kDragType = QStringLiteral("SetIndex");

namespace {

const QString kName = QStringLiteral("Name");
const QString kSetLocked = QStringLiteral("setLocked");
const QString kAutoDeleteOption = QStringLiteral("AutoDeleteOption");
const QString kSearchField = QStringLiteral("searchField");
const QString kOriginalName = QStringLiteral("originalName");
const QString kOriginalAutoDeleteOption = QStringLiteral("originalAutoDeleteOption");
const QString kDuplicateOf = QStringLiteral("duplicateOf");

// Looks at the name from the start, so the row stays "Main" whatever is typed into it. A new row
// or a duplicate that is called "Main" does not count, since neither has an original name.
bool isMainRow(const QCborMap &row)
{
    return row.value(kOriginalName).toString() == SetsInfo::kMainSetName;
}

// A missing or non-integer value counts as 0, the same default that editedEntry() and editedSets()
// write into a row.
int optionOf(const QCborValue &value)
{
    return value.isInteger() ? static_cast<int>(value.toInteger()) : 0;
}

// The payload is the row number in decimal, as writeRows() stores it. A drag without this type
// yields empty bytes, on which toInt() fails, so it ends as std::nullopt.
std::optional<int> draggedRow(const QMimeData &data)
{
    bool ok = false;
    const int row = data.data(SetsEditorDelegate::kDragType).toInt(&ok);
    return ok ? std::optional<int>(row) : std::nullopt;
}

} // namespace

QList<ListTableColumn> SetsEditorDelegate::columns()
{
    using Kind = ListTableColumn::Kind;
    return {
        {QStringLiteral("Name"), kName, QStringLiteral("UniqueNonalphabetized"), Kind::Text, {}},
        {QStringLiteral("Locked"), kSetLocked, kSetLocked, Kind::Check, {}},
        {QStringLiteral("Delete Automatically"), kAutoDeleteOption, kAutoDeleteOption, Kind::Choice,
            {QStringLiteral("Never"), QStringLiteral("After 30 minutes"), QStringLiteral("After 1 hour"),
                QStringLiteral("After 6 hours"), QStringLiteral("After 12 hours"), QStringLiteral("After 24 hours"),
                QStringLiteral("At quit")}},
        {QStringLiteral("Search Text"), kSearchField, kSearchField, Kind::Text, {}},
    };
}

QList<QCborValue> SetsEditorDelegate::rowsFor(const QList<ClipboardSet> &sets)
{
    QList<QCborValue> rows;
    for (const ClipboardSet &set : sets) {
        QCborMap row = set.toCbor();
        // Every row that has a folder knows it from the start, so a new set
        // typed under a former name is never taken for that set.
        row.insert(kOriginalName, set.name);
        rows.append(row);
    }
    return rows;
}

QList<EditedSet> SetsEditorDelegate::editedSets(const QList<QCborValue> &rows)
{
    QList<EditedSet> sets;
    for (const QCborValue &value : rows) {
        QCborMap row = value.toMap();
        EditedSet edited;
        // The duplicate key wins over the original name. A set "Work" renamed to "Office" comes
        // out with source "Work" and the new name in its record; a row with neither key gets no
        // source and is a new set.
        if (row.contains(kDuplicateOf)) {
            edited.source = row.value(kDuplicateOf).toString();
            edited.duplicate = true;
        } else if (!row.value(kOriginalName).toString().isEmpty()) {
            edited.source = row.value(kOriginalName).toString();
        }
        if (row.contains(kOriginalAutoDeleteOption))
            edited.originalAutoDeleteOption = optionOf(row.value(kOriginalAutoDeleteOption));
        // These keys belong to the editor, so they leave the row before it is read as a set's
        // record.
        for (const QString &key : {kOriginalName, kOriginalAutoDeleteOption, kDuplicateOf})
            row.remove(key);
        // A row added in the table may lack the option or the lock; defaults are filled in before
        // fromCbor() reads it.
        if (!row.value(kAutoDeleteOption).isInteger())
            row.insert(kAutoDeleteOption, 0);
        if (!row.value(kSetLocked).isBool())
            row.insert(kSetLocked, false);
        const std::optional<ClipboardSet> set = ClipboardSet::fromCbor(row);
        // Rows that make no valid record, or whose name is only white space, are dropped without a
        // message.
        if (!set || set->name.trimmed().isEmpty())
            continue;
        edited.set = *set;
        sets.append(edited);
    }
    return sets;
}

QString SetsEditorDelegate::freeCopyName(const QString &name, const QList<QCborValue> &rows)
{
    // Compares the visible names exactly, so names that differ in case count as different.
    const auto taken = [&rows](const QString &candidate) {
        return std::any_of(rows.cbegin(), rows.cend(),
            [&](const QCborValue &row) { return row.toMap().value(kName).toString() == candidate; });
    };
    QString candidate = name + QStringLiteral(" copy");
    // With "Work copy" and "Work copy 2" taken, n goes from 2 to 3 and "Work copy 3" is returned.
    for (int n = 2; taken(candidate); ++n)
        candidate = name + QStringLiteral(" copy %1").arg(n);
    return candidate;
}

void SetsEditorDelegate::duplicateSelected(ListTableModel &table)
{
    table.hideError();
    if (table.selectedRows().size() != 1)
        return;
    const int row = table.selectedRows().first();
    const QCborMap selected = table.entries().at(row).toMap();
    // The copy starts unlocked and without an original name, so the rules for "Main" do not bind a
    // copy of "Main".
    QCborMap copy {{kName, freeCopyName(selected.value(kName).toString(), table.entries())}, {kSetLocked, false},
        {kAutoDeleteOption, selected.value(kAutoDeleteOption)}, {kSearchField, selected.value(kSearchField)}};
    // A copy of a copy or of a renamed set copies the folder that is on disk;
    // a set added in the editor has none, and neither has its copy.
    if (selected.contains(kDuplicateOf))
        copy.insert(kDuplicateOf, selected.value(kDuplicateOf));
    else if (!selected.value(kOriginalName).toString().isEmpty())
        copy.insert(kDuplicateOf, selected.value(kOriginalName));
    table.insertEntry(row + 1, copy);
    table.deselectAll();
}

QString SetsEditorDelegate::editEntryError(
    ListTableModel &, const std::optional<QCborValue> &newEntry, const QCborValue &oldEntry)
{
    const QCborMap old = oldEntry.toMap();
    // No new entry means that the row is to be deleted; an empty string means that the edit may go
    // ahead.
    if (!newEntry)
        return isMainRow(old) ? kMainDeleted : QString();
    const QCborMap edited = newEntry->toMap();
    if (edited.value(kName).toString().trimmed().isEmpty())
        return kBlankName;
    // Each edit of "Main" that gets here is refused; the lock only decides which message is given.
    if (isMainRow(old))
        return edited.value(kSetLocked).isTrue() ? kMainLocked : kMainRenamed;
    return {};
}

void SetsEditorDelegate::editedEntry(ListTableModel &table, const QCborValue &oldEntry, int row)
{
    const QCborMap old = oldEntry.toMap();
    QCborMap entry = table.entries().at(row).toMap();
    // The option from before the first change is recorded once. Changing 0 to 3 and then 3 to 5
    // leaves 0 as the original, because the key is already there the second time.
    if (!entry.value(kAutoDeleteOption).isInteger()) {
        entry.insert(kAutoDeleteOption, 0);
    } else if (optionOf(old.value(kAutoDeleteOption)) != optionOf(entry.value(kAutoDeleteOption)) &&
        !entry.contains(kOriginalAutoDeleteOption)) {
        entry.insert(kOriginalAutoDeleteOption, optionOf(old.value(kAutoDeleteOption)));
    }
    table.replaceEntry(row, entry);
}

void SetsEditorDelegate::selectionDidChange(ListTableModel &table)
{
    const QList<int> &rows = table.selectedRows();
    // Duplicate needs exactly one row. Delete is off for an empty selection and for row 0 alone,
    // but on for rows 0 and 2 together.
    if (buttonsChanged)
        buttonsChanged(rows.size() == 1, !rows.isEmpty() && rows != QList<int> {0});
}

QStringList SetsEditorDelegate::draggedTypes() const
{
    return {kDragType};
}

bool SetsEditorDelegate::writeRows(const QList<int> &rows, QMimeData &data)
{
    // Only the first of the selected rows travels with the drag.
    if (rows.isEmpty() || rows.first() == 0)
        return false; // "Main" stays first
    data.setData(kDragType, QByteArray::number(rows.first()));
    return true;
}

bool SetsEditorDelegate::validateDrop(const QMimeData &data, int row, bool ontoRow)
{
    // A set may land between rows but not on one, and not above row 0.
    return !ontoRow && row > 0 && draggedRow(data).has_value();
}

bool SetsEditorDelegate::acceptDrop(ListTableModel &table, const QMimeData &data, int row)
{
    const std::optional<int> from = draggedRow(data);
    // validateDrop() checks only that a number is there, so its range is checked here, against the
    // rows the table has now.
    if (!from || *from <= 0 || *from >= table.rowCount() || row <= 0)
        return false;
    table.moveEntry(*from, row);
    return true;
}

} // namespace quillbox
