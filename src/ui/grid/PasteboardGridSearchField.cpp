#include "ui/grid/PasteboardGridSearchField.h"

#include <QKeyEvent>

namespace quillbox {

PasteboardGridSearchField::PasteboardGridSearchField(QWidget *parent)
    : QLineEdit(parent)
{
    setPlaceholderText(tr("Search"));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textEdited, this, &PasteboardGridSearchField::search);
}

void PasteboardGridSearchField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_fieldEmptyWhenEntered = text().isEmpty();
    // Entering the field hides the digits at once.
    Q_EMIT searchRequested();
}

void PasteboardGridSearchField::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_grid) {
        m_grid->setFocus(Qt::OtherFocusReason);
        Q_EMIT searchRequested();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PasteboardGridSearchField::search()
{
    // Clearing a search that was there on entry means the user is done with it.
    if (text().isEmpty() && !m_fieldEmptyWhenEntered && m_grid)
        m_grid->setFocus(Qt::OtherFocusReason);
    Q_EMIT searchRequested();
}

} // namespace quillbox
