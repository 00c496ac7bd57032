#include "ui/lists/ListTableItemDelegate.h"

#include "ui/lists/ListTableModel.h"

#include <QComboBox>

namespace quillbox {

namespace {

const ListTableColumn *choiceColumn(const QModelIndex &index)
{
    const auto *model = qobject_cast<const ListTableModel *>(index.model());
    if (!model || index.column() >= model->columns().size())
        return nullptr;
    const ListTableColumn &column = model->columns().at(index.column());
    return column.kind == ListTableColumn::Kind::Choice ? &column : nullptr;
}

} // namespace

QWidget *ListTableItemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ListTableColumn *column = choiceColumn(index);
    if (!column)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *popup = new QComboBox(parent);
    popup->addItems(column->choices);
    connect(popup, &QComboBox::activated, this, [this, popup] {
        Q_EMIT const_cast<ListTableItemDelegate *>(this)->commitData(popup);
        Q_EMIT const_cast<ListTableItemDelegate *>(this)->closeEditor(popup);
    });
    return popup;
}

void ListTableItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *popup = qobject_cast<QComboBox *>(editor); popup && choiceColumn(index)) {
        popup->setCurrentIndex(index.data(Qt::EditRole).toInt());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ListTableItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *popup = qobject_cast<QComboBox *>(editor); popup && choiceColumn(index)) {
        model->setData(index, popup->currentIndex(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace quillbox
