#pragma once

#include "ui/lists/ListTableColumn.h"

#include <QAbstractTableModel>
#include <QCborValue>
#include <QList>

#include <optional>

namespace quillbox {

class ListTableDelegate;

/// The editable list behind a ListTable: a list of strings (one column) or
/// of maps (one column per key), edited in place, kept in order by its first
/// column unless that column says "Nonalphabetized", with unique columns,
/// blank rows dropped, one line of error text, and every decision of the
/// owner asked of its ListTableDelegate.
///
/// Everything the table does is here, so tests drive it without a screen;
/// the widget only shows it and forwards the user's actions.
class ListTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const QString kEntryExists; ///< "Error: Entry already exists."
    static const QString kEntryExistsCaseInsensitive; ///< "Error: Entry already exists (case insensitive)."

    explicit ListTableModel(QObject *parent = nullptr);
    ~ListTableModel() override;

    /// Starts editing \a entries. The delegate, when given, outlives the
    /// editing session.
    void start(const QList<QCborValue> &entries, const QList<ListTableColumn> &columns, ListTableDelegate *delegate);

    [[nodiscard]] const QList<QCborValue> &entries() const { return m_array; }
    [[nodiscard]] const QList<ListTableColumn> &columns() const { return m_columns; }

    // --- for the owner: changes without callbacks ----------------------------
    void replaceEntry(int row, const QCborValue &entry);
    void insertEntry(int row, const QCborValue &entry);
    /// Moves the entry at \a from to stand before the entry at \a to (to the
    /// end when \a to is the count), then deselects all.
    void moveEntry(int from, int to);

    // --- the table's own behaviour -------------------------------------------
    /// A cell edit; false when it changed nothing (refused, the same value,
    /// or a column whose edits the table ignores).
    bool setCellValue(int row, int column, const QCborValue &value);
    /// Inserts \a entry at its place in the order and answers its index.
    int addEntryToArray(const QCborValue &entry);
    /// Drops every entry whose value (or value under the ordering key) is
    /// empty, scanning from the end; \a keep is never dropped.
    void removeBlankEntries(int keep = -1);
    /// The add button: the row whose first cell is to be typed into next, or
    /// -1 when the owner added the entry itself.
    int addEntryToTable();
    /// The delete button: removes the selected rows from the last up, asking
    /// the owner before each; a refusal stops it there.
    void deleteSelectedEntries();
    /// Ends editing and answers the final list (blank rows dropped unless the
    /// owner adds entries itself).
    QList<QCborValue> ok();
    /// Ends editing and answers the list as it was at start().
    QList<QCborValue> cancel();

    [[nodiscard]] const QString &errorText() const { return m_errorText; }
    void showError(const QString &text);
    void hideError() { showError(QString()); }

    [[nodiscard]] const QList<int> &selectedRows() const { return m_selection; }
    /// The user's selection: hides the error, updates the delete button and tells the owner.
    void setSelectedRows(QList<int> rows);
    /// The owner's deselection: the owner hears of it and the view shows it.
    void deselectAll();
    [[nodiscard]] bool deleteEnabled() const { return !m_selection.isEmpty(); }

    [[nodiscard]] bool isBlank(const QCborValue &entry) const;
    [[nodiscard]] QCborValue blankEntry() const;
    /// The value of \a entry in \a column.
    [[nodiscard]] QCborValue valueIn(const QCborValue &entry, int column) const;

    // --- QAbstractTableModel ---------------------------------------------------
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData *mimeData(const QModelIndexList &indexes) const override;
    [[nodiscard]] bool canDropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) const override;
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    [[nodiscard]] Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    [[nodiscard]] Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

Q_SIGNALS:
    void errorTextChanged(const QString &text);
    /// The table chose the selection (after an edit, an addition, a deletion).
    void selectionSet(const QList<int> &rows);
    /// The delete button's state changed.
    void deleteEnabledChanged(bool enabled);

private:
    void reload();
    /// Puts the edited \a entry of \a row where the order wants it; answers its row.
    int moveToItsPlace(int row, const QCborValue &entry);
    void selectByTable(QList<int> rows);
    [[nodiscard]] bool isStringList() const { return m_columns.size() == 1 && m_columns.first().key.isEmpty(); }

    QList<QCborValue> m_array;
    QList<QCborValue> m_originalArray;
    QList<ListTableColumn> m_columns;
    ListTableDelegate *m_delegate = nullptr;
    bool m_nonAlphabetized = false;
    QString m_errorText;
    QList<int> m_selection;
};

} // namespace quillbox
