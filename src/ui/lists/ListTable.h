#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace quillbox {

class ListTableModel;

/// The editable list as a widget: the table over a ListTableModel, an add
/// and a delete button, and the error line under it. Cells are edited in
/// place (text typed, a pop-up for choices, a check box); rows are dragged
/// to a new place when the owner allows it.
class ListTable : public QWidget
{
    Q_OBJECT
public:
    explicit ListTable(QWidget *parent = nullptr);
    ~ListTable() override;

    [[nodiscard]] ListTableModel *model() const { return m_model; }
    [[nodiscard]] QTableView *view() const { return m_view; }
    [[nodiscard]] QPushButton *addButton() const { return m_addButton; }
    [[nodiscard]] QPushButton *deleteButton() const { return m_deleteButton; }
    /// Sizes the columns after the model was started.
    void fitColumns();
    /// Makes \a column take the width the others leave, each of them fitted
    /// to its contents; by default the last column takes it.
    void setStretchColumn(int column) { m_stretchColumn = column; }

private:
    void add();
    void showSelection(const QList<int> &rows);

    ListTableModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QLabel *m_errorLabel = nullptr;
    bool m_showingSelection = false;
    int m_stretchColumn = -1;
};

} // namespace quillbox
