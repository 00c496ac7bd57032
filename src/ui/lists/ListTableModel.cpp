#include "ui/lists/ListTableModel.h"

#include "ui/lists/ListTableDelegate.h"

#include <QCborMap>
#include <QMimeData>

#include <algorithm>

namespace quillbox {

const QString ListTableModel::kEntryExists = QStringLiteral("Error: Entry already exists.");
const QString ListTableModel::kEntryExistsCaseInsensitive =
    QStringLiteral("Error: Entry already exists (case insensitive).");

namespace {

const QString kNoChange = QStringLiteral("NOCHANGE");
const QString kUnique = QStringLiteral("Unique");
const QString kUniqueI = QStringLiteral("UniqueI");
const QString kNonAlphabetized = QStringLiteral("Nonalphabetized");

// Values read from stored lists are compared as text, whatever their type.
QString textOf(const QCborValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isInteger())
        return QString::number(value.toInteger());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.isDouble())
        return QString::number(value.toDouble());
    return {};
}

int integerOf(const QCborValue &value)
{
    if (value.isInteger())
        return static_cast<int>(value.toInteger());
    return textOf(value).toInt();
}

} // namespace

ListTableModel::ListTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

ListTableModel::~ListTableModel() = default;

void ListTableModel::start(
    const QList<QCborValue> &entries, const QList<ListTableColumn> &columns, ListTableDelegate *delegate)
{
    beginResetModel();
    m_array = entries;
    m_originalArray = entries;
    m_columns = columns;
    m_delegate = delegate;
    m_nonAlphabetized = !columns.isEmpty() && columns.first().identifier.endsWith(kNonAlphabetized);
    m_selection.clear();
    endResetModel();
    hideError();
    Q_EMIT selectionSet({});
    Q_EMIT deleteEnabledChanged(false);
}

QCborValue ListTableModel::blankEntry() const
{
    if (isStringList())
        return QString();
    QCborMap blank;
    for (const ListTableColumn &column : m_columns)
        blank.insert(column.key, QString());
    return blank;
}

QCborValue ListTableModel::valueIn(const QCborValue &entry, int column) const
{
    if (isStringList())
        return entry;
    return entry.toMap().value(m_columns.at(column).key);
}

bool ListTableModel::isBlank(const QCborValue &entry) const
{
    return !m_columns.isEmpty() && textOf(valueIn(entry, 0)).isEmpty();
}

void ListTableModel::replaceEntry(int row, const QCborValue &entry)
{
    if (row < 0 || row >= m_array.size())
        return;
    m_array[row] = entry;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void ListTableModel::insertEntry(int row, const QCborValue &entry)
{
    m_array.insert(std::clamp<qsizetype>(row, 0, m_array.size()), entry);
    reload();
}

void ListTableModel::moveEntry(int from, int to)
{
    if (from < 0 || from >= m_array.size() || to < 0 || to > m_array.size() || from == to)
        return;
    const QCborValue moved = m_array.at(from);
    if (from > to) {
        m_array.insert(to, moved);
        m_array.removeAt(from + 1);
    } else {
        m_array.insert(to, moved);
        m_array.removeAt(from);
    }
    reload();
    selectByTable({});
}

bool ListTableModel::setCellValue(int row, int column, const QCborValue &value)
{
    if (row < 0 || row >= m_array.size() || column < 0 || column >= m_columns.size())
        return false;
    const ListTableColumn &col = m_columns.at(column);
    if (col.identifier == kNoChange)
        return false;
    const QCborValue oldEntry = m_array.at(row);
    if (valueIn(oldEntry, column) == value)
        return false;

    hideError();
    if (row != m_array.size() - 1) {
        const QCborValue edited = m_array.at(row);
        const qsizetype before = m_array.size();
        removeBlankEntries(row);
        if (m_array.size() != before) {
            // Blank rows above it went: find the edited row again.
            for (int i = 0; i < m_array.size(); ++i) {
                if (m_array.at(i) == edited) {
                    row = i;
                    break;
                }
            }
        }
    }

    const QString text = textOf(value);
    if (col.identifier.startsWith(kUnique) && !text.isEmpty()) {
        const bool caseless = col.identifier.startsWith(kUniqueI);
        for (qsizetype i = m_array.size() - 1; i >= 0; --i) {
            if (textOf(valueIn(m_array.at(i), column))
                    .compare(text, caseless ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) {
                showError(caseless ? kEntryExistsCaseInsensitive : kEntryExists);
                return false;
            }
        }
    }

    QCborValue newEntry = value;
    if (!isStringList()) {
        QCborMap map = oldEntry.toMap();
        map.insert(col.key, value);
        newEntry = map;
    }
    if (m_delegate) {
        const QString error = m_delegate->editEntryError(*this, newEntry, oldEntry);
        if (!error.isEmpty()) {
            showError(error);
            return false;
        }
    }

    if (m_nonAlphabetized || (!isStringList() && column != 0))
        m_array[row] = newEntry;
    else
        row = moveToItsPlace(row, newEntry);
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    if (m_delegate)
        m_delegate->editedEntry(*this, oldEntry, row);
    selectByTable({row});
    if (m_delegate)
        m_delegate->changed(*this);
    return true;
}

int ListTableModel::addEntryToArray(const QCborValue &entry)
{
    if (m_nonAlphabetized || entry == blankEntry()) {
        m_array.append(entry);
        return static_cast<int>(m_array.size() - 1);
    }
    const QString key = textOf(valueIn(entry, 0));
    for (int i = 0; i < m_array.size(); ++i) {
        if (textOf(valueIn(m_array.at(i), 0)).compare(key, Qt::CaseInsensitive) > 0) {
            m_array.insert(i, entry);
            return i;
        }
    }
    m_array.append(entry);
    return static_cast<int>(m_array.size() - 1);
}

int ListTableModel::moveToItsPlace(int row, const QCborValue &entry)
{
    QList<QCborValue> moved = m_array;
    moved.removeAt(row);
    std::swap(m_array, moved);
    const int to = addEntryToArray(entry);
    std::swap(m_array, moved);
    // A move, not a reset: the view keeps the editor that is committing this edit.
    const bool moves = to != row;
    if (moves)
        beginMoveRows({}, row, row, {}, to > row ? to + 1 : to);
    m_array = moved;
    if (moves)
        endMoveRows();
    return to;
}

void ListTableModel::removeBlankEntries(int keep)
{
    // Row by row, not a reset: an edit in progress elsewhere keeps its editor.
    for (qsizetype i = m_array.size() - 1; i >= 0; --i) {
        if (i != keep && isBlank(m_array.at(i))) {
            beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
            m_array.removeAt(i);
            endRemoveRows();
        }
    }
    m_selection.removeIf([this](int row) { return row >= m_array.size(); });
}

int ListTableModel::addEntryToTable()
{
    hideError();
    if (m_delegate && m_delegate->addsEntries()) {
        m_delegate->addEntry(*this);
        reload();
        return -1;
    }
    m_array.append(blankEntry());
    reload();
    const int row = static_cast<int>(m_array.size() - 1);
    selectByTable({row});
    return row;
}

void ListTableModel::deleteSelectedEntries()
{
    hideError();
    QList<int> rows = m_selection;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int lowest = -1;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= m_array.size())
            continue;
        if (m_delegate) {
            const QString error = m_delegate->editEntryError(*this, std::nullopt, m_array.at(row));
            if (!error.isEmpty()) {
                showError(error);
                return;
            }
        }
        m_array.removeAt(row);
        lowest = row;
        reload();
    }
    if (lowest < 0)
        return;
    if (m_array.isEmpty())
        selectByTable({});
    else
        selectByTable({std::min(lowest, static_cast<int>(m_array.size() - 1))});
    if (m_delegate) {
        m_delegate->selectionDidChange(*this);
        m_delegate->changed(*this);
    }
}

QList<QCborValue> ListTableModel::ok()
{
    if (!m_delegate || !m_delegate->addsEntries())
        removeBlankEntries();
    return m_array;
}

QList<QCborValue> ListTableModel::cancel()
{
    beginResetModel();
    m_array = m_originalArray;
    m_selection.clear();
    endResetModel();
    return m_array;
}

void ListTableModel::showError(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged(text);
}

void ListTableModel::setSelectedRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    if (rows == m_selection)
        return;
    hideError();
    m_selection = rows;
    Q_EMIT deleteEnabledChanged(deleteEnabled());
    if (m_delegate)
        m_delegate->selectionDidChange(*this);
}

void ListTableModel::deselectAll()
{
    setSelectedRows({});
    Q_EMIT selectionSet({});
}

void ListTableModel::selectByTable(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    m_selection = rows;
    Q_EMIT selectionSet(rows);
    Q_EMIT deleteEnabledChanged(deleteEnabled());
}

void ListTableModel::reload()
{
    beginResetModel();
    m_selection.removeIf([this](int row) { return row >= m_array.size(); });
    endResetModel();
}

int ListTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_array.size());
}

int ListTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ListTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_array.size() || index.column() >= m_columns.size())
        return {};
    const ListTableColumn &column = m_columns.at(index.column());
    const QCborValue value = valueIn(m_array.at(index.row()), index.column());
    if (role == Qt::ToolTipRole && m_delegate)
        return m_delegate->toolTip(*this, index.column(), index.row());
    switch (column.kind) {
    case ListTableColumn::Kind::Icon:
        if (role == Qt::DecorationRole && m_delegate)
            return m_delegate->icon(*this, index.column(), index.row());
        return {};
    case ListTableColumn::Kind::Check:
        if (role == Qt::CheckStateRole)
            return value.isTrue() || integerOf(value) != 0 ? Qt::Checked : Qt::Unchecked;
        return {};
    case ListTableColumn::Kind::Choice: {
        const int choice = integerOf(value);
        if (role == Qt::EditRole)
            return choice;
        if (role != Qt::DisplayRole)
            return {};
        if (m_delegate) {
            if (std::optional<QVariant> shown = m_delegate->displayValue(*this, index.column(), index.row()))
                return *shown;
        }
        return column.choices.value(choice);
    }
    case ListTableColumn::Kind::Text:
    case ListTableColumn::Kind::Label:
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        if (m_delegate && role == Qt::DisplayRole) {
            if (std::optional<QVariant> shown = m_delegate->displayValue(*this, index.column(), index.row()))
                return *shown;
        }
        return textOf(value);
    }
    return {};
}

bool ListTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    switch (m_columns.at(index.column()).kind) {
    case ListTableColumn::Kind::Check:
        if (role != Qt::CheckStateRole)
            return false;
        return setCellValue(index.row(), index.column(), value.toInt() == Qt::Checked);
    case ListTableColumn::Kind::Choice:
        if (role != Qt::EditRole)
            return false;
        return setCellValue(index.row(), index.column(), value.toInt());
    case ListTableColumn::Kind::Text:
        if (role != Qt::EditRole)
            return false;
        return setCellValue(index.row(), index.column(), value.toString());
    case ListTableColumn::Kind::Icon:
    case ListTableColumn::Kind::Label:
        return false;
    }
    return false;
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex &index) const
{
    const bool draggable = m_delegate && !m_delegate->draggedTypes().isEmpty();
    if (!index.isValid())
        return draggable ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (draggable)
        flags |= Qt::ItemIsDragEnabled;
    const ListTableColumn &column = m_columns.at(index.column());
    if (column.identifier == kNoChange)
        return flags;
    switch (column.kind) {
    case ListTableColumn::Kind::Check:
        return flags | Qt::ItemIsUserCheckable;
    case ListTableColumn::Kind::Choice:
    case ListTableColumn::Kind::Text:
        return flags | Qt::ItemIsEditable;
    case ListTableColumn::Kind::Icon:
    case ListTableColumn::Kind::Label:
        return flags;
    }
    return flags;
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

QStringList ListTableModel::mimeTypes() const
{
    return m_delegate ? m_delegate->draggedTypes() : QStringList();
}

QMimeData *ListTableModel::mimeData(const QModelIndexList &indexes) const
{
    if (!m_delegate)
        return nullptr;
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    auto data = std::make_unique<QMimeData>();
    if (rows.isEmpty() || !m_delegate->writeRows(rows, *data))
        return nullptr;
    return data.release();
}

bool ListTableModel::canDropMimeData(
    const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) const
{
    Q_UNUSED(action)
    Q_UNUSED(column)
    if (!m_delegate || !data)
        return false;
    const bool ontoRow = parent.isValid();
    const int at = ontoRow ? parent.row() : (row < 0 ? rowCount() : row);
    return m_delegate->validateDrop(*data, at, ontoRow);
}

bool ListTableModel::dropMimeData(
    const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    return m_delegate->acceptDrop(*this, *data, row < 0 ? rowCount() : row);
}

} // namespace quillbox
