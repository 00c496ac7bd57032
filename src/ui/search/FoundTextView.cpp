#include "ui/search/FoundTextView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace quillbox {

FoundTextView::FoundTextView(QWidget *parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setObjectName(QStringLiteral("searchFoundText"));
    // The text is chosen with the mouse; the keyboard goes past it.
    setFocusPolicy(Qt::ClickFocus);
}

void FoundTextView::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT pasteRequested();
}

void FoundTextView::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT menuRequested(event->globalPos());
    event->accept();
}

} // namespace quillbox
