#pragma once

#include <QCborValue>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

class QMimeData;

namespace quillbox {

class ListTableModel;

/// What a ListTable leaves to its owner. Every callback is optional: the
/// defaults are what the table does when its owner does not answer.
class ListTableDelegate
{
public:
    virtual ~ListTableDelegate() = default;

    /// Whether the owner adds entries itself: the add button then runs
    /// addEntry(), and editing ends with the list as the owner left it.
    /// Otherwise (the default) the add button appends a blank row to be
    /// typed into, and blank rows are dropped when editing ends. Asked
    /// without adding anything.
    [[nodiscard]] virtual bool addsEntries() const { return false; }
    /// The add button of an owner that addsEntries().
    virtual void addEntry(ListTableModel &) { }
    /// Validates a cell edit (\a newEntry given) or the deletion of
    /// \a oldEntry (\a newEntry nothing); an error text refuses it.
    virtual QString editEntryError(
        ListTableModel &, const std::optional<QCborValue> &newEntry, const QCborValue &oldEntry)
    {
        Q_UNUSED(newEntry)
        Q_UNUSED(oldEntry)
        return {};
    }
    /// A cell edit was stored at \a row (which the owner may still change).
    virtual void editedEntry(ListTableModel &, const QCborValue &oldEntry, int row)
    {
        Q_UNUSED(oldEntry)
        Q_UNUSED(row)
    }
    /// After a successful cell edit and after a deletion.
    virtual void changed(ListTableModel &) { }
    /// After every selection change, once the table updated its buttons.
    virtual void selectionDidChange(ListTableModel &) { }
    /// The value to show in a cell instead of the entry's own.
    virtual std::optional<QVariant> displayValue(const ListTableModel &, int column, int row)
    {
        Q_UNUSED(column)
        Q_UNUSED(row)
        return std::nullopt;
    }
    /// The picture of an Icon column's cell.
    virtual QIcon icon(const ListTableModel &, int column, int row)
    {
        Q_UNUSED(column)
        Q_UNUSED(row)
        return {};
    }
    [[nodiscard]] virtual QString toolTip(const ListTableModel &, int column, int row)
    {
        Q_UNUSED(column)
        Q_UNUSED(row)
        return {};
    }

    // Dragging rows: none by default.
    /// The data types the owner accepts in a drop.
    [[nodiscard]] virtual QStringList draggedTypes() const { return {}; }
    /// Puts the dragged \a rows into \a data; false refuses the drag.
    virtual bool writeRows(const QList<int> &rows, QMimeData &data)
    {
        Q_UNUSED(rows)
        Q_UNUSED(data)
        return false;
    }
    /// Whether a drop at \a row (between rows, or \a ontoRow) would be taken.
    virtual bool validateDrop(const QMimeData &data, int row, bool ontoRow)
    {
        Q_UNUSED(data)
        Q_UNUSED(row)
        Q_UNUSED(ontoRow)
        return false;
    }
    virtual bool acceptDrop(ListTableModel &, const QMimeData &data, int row)
    {
        Q_UNUSED(data)
        Q_UNUSED(row)
        return false;
    }
};

} // namespace quillbox
