#include "ui/lists/ListTable.h"

#include "ui/lists/ListTableItemDelegate.h"
#include "ui/lists/ListTableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbox {

ListTable::ListTable(QWidget *parent)
    : QWidget(parent)
    , m_model(new ListTableModel(this))
    , m_view(new QTableView(this))
    , m_addButton(new QPushButton(QStringLiteral("+"), this))
    , m_deleteButton(new QPushButton(QStringLiteral("\u2212"), this))
    , m_errorLabel(new QLabel(this))
{
    m_view->setObjectName(QStringLiteral("listTableView"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ListTableItemDelegate(m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setDragDropMode(QAbstractItemView::DragDrop);
    m_view->setDefaultDropAction(Qt::MoveAction);
    m_view->setDragDropOverwriteMode(false);
    m_view->setDropIndicatorShown(true);

    m_addButton->setObjectName(QStringLiteral("listTableAdd"));
    m_addButton->setToolTip(tr("Add"));
    m_deleteButton->setObjectName(QStringLiteral("listTableDelete"));
    m_deleteButton->setToolTip(tr("Delete"));
    m_deleteButton->setEnabled(false);
    for (QPushButton *button : {m_addButton, m_deleteButton}) {
        button->setFixedWidth(button->sizeHint().height());
        button->setAutoDefault(false);
    }
    m_errorLabel->setObjectName(QStringLiteral("listTableError"));
    m_errorLabel->setStyleSheet(QStringLiteral("color: #b00020"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    layout->addWidget(m_errorLabel);

    connect(m_addButton, &QPushButton::clicked, this, &ListTable::add);
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        // A cell being typed into is finished first, as the window's own end of editing.
        m_view->setFocus();
        m_model->deleteSelectedEntries();
    });
    connect(m_model, &ListTableModel::errorTextChanged, this, [this](const QString &text) {
        m_errorLabel->setText(text);
        m_errorLabel->setVisible(!text.isEmpty());
    });
    connect(m_model, &ListTableModel::deleteEnabledChanged, m_deleteButton, &QPushButton::setEnabled);
    connect(m_model, &ListTableModel::selectionSet, this, &ListTable::showSelection);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showSelection(m_model->selectedRows()); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_showingSelection)
            return;
        QList<int> rows;
        for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
            rows.append(index.row());
        m_model->setSelectedRows(rows);
    });
}

ListTable::~ListTable() = default;

void ListTable::fitColumns()
{
    QHeaderView *header = m_view->horizontalHeader();
    if (m_stretchColumn >= 0 && m_stretchColumn < m_model->columnCount()) {
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(m_stretchColumn, QHeaderView::Stretch);
    } else {
        m_view->resizeColumnsToContents();
        // A pop-up column fits its widest choice, not only the rows there
        // are now: a row added later would show its choice cut.
        const QList<ListTableColumn> &columns = m_model->columns();
        for (int column = 0; column < columns.size(); ++column) {
            if (columns.at(column).kind != ListTableColumn::Kind::Choice)
                continue;
            QComboBox popup;
            popup.setFont(m_view->font());
            popup.addItems(columns.at(column).choices);
            m_view->setColumnWidth(column, std::max(m_view->columnWidth(column), popup.sizeHint().width()));
        }
        header->setStretchLastSection(true);
    }
    const bool drags = m_model->flags(QModelIndex()).testFlag(Qt::ItemIsDropEnabled);
    m_view->setDragEnabled(drags);
    m_view->setAcceptDrops(drags);
}

void ListTable::add()
{
    m_view->setFocus();
    const int row = m_model->addEntryToTable();
    if (row < 0)
        return;
    const QModelIndex cell = m_model->index(row, 0);
    m_view->scrollTo(cell);
    m_view->setCurrentIndex(cell);
    m_view->edit(cell);
}

void ListTable::showSelection(const QList<int> &rows)
{
    m_showingSelection = true;
    QItemSelection selection;
    for (const int row : rows)
        selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty())
        m_view->scrollTo(m_model->index(rows.first(), 0));
    m_showingSelection = false;
}

} // namespace quillbox
