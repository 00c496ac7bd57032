#pragma once

#include <QLineEdit>

namespace quillbox {

/// The search field in the grid panel's title bar. Every change of its text,
/// and entering it, asks for a search (the grid marks matching cells). Return,
/// or clearing a field that was not empty on entry, hands the keyboard back to
/// the grid so the digit keys paste again.
class PasteboardGridSearchField : public QLineEdit
{
    Q_OBJECT

public:
    explicit PasteboardGridSearchField(QWidget *parent = nullptr);

    /// Where the keyboard goes back to.
    void setGrid(QWidget *grid) { m_grid = grid; }

Q_SIGNALS:
    void searchRequested();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void search();

    QWidget *m_grid = nullptr;
    bool m_fieldEmptyWhenEntered = true;
};

} // namespace quillbox
