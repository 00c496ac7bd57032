#pragma once

#include <QStyledItemDelegate>

namespace quillbox {

/// Edits a choice column of a ListTable with a pop-up of its choices, and
/// commits the choice as soon as it is made.
class ListTableItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

} // namespace quillbox
