/*
 * Paints a small square with a trash symbol and reports when a grid cell is dropped on it.
 * Entering, moving and dropping each repeat the same test, the drag's format and the refusal flag,
 * so setRefusesDrag has to be called before the drag arrives. An accepted entry arms the widget
 * and turns it red; leaving or dropping disarms it.
 */
#include "ui/grid/GridTrashTarget.h"

#include "ui/grid/CellArtwork.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace quillbox {

GridTrashTarget::GridTrashTarget(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setToolTip(tr("Drop a clipboard here to delete it"));
    resize(sizeHint());
}

QString GridTrashTarget::cellMimeType()
{
    return QStringLiteral("application/x-quillbox-grid-cell");
}

QSize GridTrashTarget::sizeHint() const
{
    return {44, 44};
}

void GridTrashTarget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor fill = m_armed ? QColor(200, 40, 40, 235) : QColor(60, 60, 60, 200);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(r, 8, 8);
    // At 44 by 44 the inset square is 42 wide, so the symbol's side is about 26.
    const double side = std::min(r.width(), r.height()) * 0.62;
    CellArtwork::paintTrash(
        painter, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), Qt::white);
}

void GridTrashTarget::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_refusesDrag || !event->mimeData()->hasFormat(cellMimeType())) {
        event->ignore();
        return;
    }
    // accept() keeps the action set here, while acceptProposedAction() would restore the proposed
    // one.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_armed = true;
    update();
}

void GridTrashTarget::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_refusesDrag || !event->mimeData()->hasFormat(cellMimeType())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void GridTrashTarget::dragLeaveEvent(QDragLeaveEvent *)
{
    m_armed = false;
    update();
}

void GridTrashTarget::dropEvent(QDropEvent *event)
{
    // Disarmed before the test, so a refused drop also restores the grey.
    m_armed = false;
    update();
    if (m_refusesDrag || !event->mimeData()->hasFormat(cellMimeType())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The signal carries no cell index.
    Q_EMIT cellDropped();
}

} // namespace quillbox
