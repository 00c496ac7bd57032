/*
 * Shows a centred picture and turns a left press or a context-menu event into a signal for its
 * owner.
 */
#include "ui/search/FoundImageView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace quillbox {

FoundImageView::FoundImageView(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("searchFoundImage"));
    setAlignment(Qt::AlignCenter);
}

void FoundImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT pasteRequested();
    else
        QLabel::mousePressEvent(event);
}

void FoundImageView::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT menuRequested(event->globalPos());
    // Accepting the event keeps it from going on to the parent widget.
    event->accept();
}

} // namespace quillbox
