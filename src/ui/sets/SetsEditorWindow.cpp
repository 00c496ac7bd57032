/*
 * Lays out the sets editor and connects its table, its buttons and the delegate that holds the
 * rules. edit() fills the table and hands it the delegate; selection changes then flow from the
 * model through the delegate back to the two buttons. The sets given to edit() are not written to:
 * the result exists only as what editedSets() returns.
 */
#include "ui/sets/SetsEditorWindow.h"

#include "ui/lists/ListTable.h"
#include "ui/lists/ListTableModel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quillbox {

SetsEditorWindow::SetsEditorWindow(QWidget *parent)
    : QDialog(parent)
    , m_table(new ListTable(this))
    , m_duplicateButton(new QPushButton(tr("Duplicate"), this))
{
    setObjectName(QStringLiteral("setsEditor"));
    setWindowTitle(tr("Clipboard Sets"));
    auto *hint = new QLabel(
        tr("Double-click a name to rename a set; drag a set to change the order. Changes are kept when you click OK."),
        this);
    hint->setWordWrap(true);
    m_table->setStretchColumn(0);
    m_duplicateButton->setObjectName(QStringLiteral("setsEditorDuplicate"));
    // Nothing is selected yet; buttonsChanged turns the button on later.
    m_duplicateButton->setEnabled(false);
    // Without this, QDialog could make Duplicate the button that Return presses.
    m_duplicateButton->setAutoDefault(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_duplicateButton);
    row->addStretch();
    row->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_table);
    layout->addLayout(row);
    resize(560, 340);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_duplicateButton, &QPushButton::clicked, this, [this] {
        m_table->view()->setFocus();
        m_delegate.duplicateSelected(*m_table->model());
    });
    // The delegate knows no widgets; it reports through this callback, which has to be set before
    // a selection change can reach the buttons.
    m_delegate.buttonsChanged = [this](bool duplicate, bool remove) {
        m_duplicateButton->setEnabled(duplicate);
        m_table->deleteButton()->setEnabled(remove);
    };
    // The table turns its delete button on for any selection; "Main" alone is not deletable.
    connect(m_table->model(), &ListTableModel::deleteEnabledChanged, this,
        [this] { m_delegate.selectionDidChange(*m_table->model()); });
}

SetsEditorWindow::~SetsEditorWindow() = default;

void SetsEditorWindow::edit(const QList<ClipboardSet> &sets)
{
    // The table works with a pointer to this window's own delegate, so one delegate serves each
    // call of edit().
    m_table->model()->start(SetsEditorDelegate::rowsFor(sets), SetsEditorDelegate::columns(), &m_delegate);
    m_table->fitColumns();
    m_table->view()->setFocus();
}

QList<EditedSet> SetsEditorWindow::editedSets()
{
    return SetsEditorDelegate::editedSets(m_table->model()->ok());
}

} // namespace quillbox
