/*
 * Draws small symbols with a QPainter, with positions and sizes mostly given as fractions of the
 * target rectangle so that they scale with it. Each paint function saves the painter's state and
 * restores it at the end, so pens, brushes and fonts do not leak into the caller's drawing.
 * paintLockBadge() builds on paintLock(), nesting one save inside the other.
 */
#include "ui/grid/CellArtwork.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillbox::CellArtwork {

void paintLock(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = rect.width();
    const double h = rect.height();
    const double bodyTop = rect.top() + h * 0.45;
    const QRectF body(rect.left(), bodyTop, w, rect.bottom() - bodyTop);
    // The shackle: a U standing on the body, its stroke a sixth of the width.
    const double stroke = std::max(1.0, w / 6.0);
    QPainterPath shackle;
    // Half the stroke is added because the pen is centred on the path. In a 9 by 11 rectangle the
    // stroke is 1.5 and the inset 1.8 + 0.75 = 2.55, leaving an arc 3.9 wide.
    const double inset = w * 0.2 + stroke / 2.0;
    const QRectF arc(rect.left() + inset, rect.top() + stroke / 2.0, w - 2 * inset, (bodyTop - rect.top()) * 1.2);
    shackle.moveTo(arc.left(), bodyTop);
    shackle.lineTo(arc.left(), arc.center().y());
    // Starts at the left end (180 degrees) and sweeps clockwise over the top to the right end; a
    // positive sweep would run along the bottom.
    shackle.arcTo(arc, 180.0, -180.0);
    shackle.lineTo(arc.right(), bodyTop);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shackle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(body, w * 0.12, w * 0.12);
    // The keyhole, a shade set off from the body.
    painter.setBrush(color.lightness() > 128 ? QColor(0, 0, 0, 120) : QColor(255, 255, 255, 170));
    const double hole = std::max(1.0, w * 0.18);
    painter.drawEllipse(QPointF(body.center().x(), body.center().y() - hole * 0.2), hole, hole);
    painter.restore();
}

void paintBadge(QPainter &painter, const QRectF &rect, const QString &text, const QColor &fill, const QColor &ink)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect);
    QFont font = painter.font();
    font.setBold(true);
    // A badge 16 high gets 11 pixel text (11.2 cut down); the floor of 6 keeps the size valid and
    // legible in tiny ones.
    font.setPixelSize(std::max(6, static_cast<int>(rect.height() * 0.7)));
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void paintLockBadge(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(196, 60, 50));
    painter.drawEllipse(rect);
    const double w = rect.width() * 0.5;
    // Keeps the 9 by 11 proportion paintLock() draws best at: a 16 wide badge holds a lock 8 wide
    // and about 9.8 high, set half a unit above centre.
    const double h = w * 11.0 / 9.0;
    paintLock(painter, QRectF(rect.center().x() - w / 2, rect.center().y() - h / 2 - 0.5, w, h), Qt::white);
    painter.restore();
}

QColor markColor(char mark)
{
    // Matching is case-sensitive; any letter not listed, such as 'n', gets the grey.
    switch (mark) {
    case 'N':
        return QColor(0, 122, 255);
    case 'F':
        return QColor(0, 150, 136);
    case 'W':
        return QColor(142, 68, 173);
    case 'A':
        return QColor(165, 105, 40);
    case 'M':
        return QColor(230, 126, 34);
    case 'U':
        return QColor(41, 98, 190);
    default:
        return QColor(120, 120, 120);
    }
}

void paintTrash(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = rect.width();
    const double h = rect.height();
    // The line is 1 thick up to a width of 14 and grows in proportion from there, to 2 at 28.
    const double stroke = std::max(1.0, w / 14.0);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Lid with its handle.
    const double lidY = rect.top() + h * 0.2;
    painter.drawLine(QPointF(rect.left() + w * 0.1, lidY), QPointF(rect.right() - w * 0.1, lidY));
    painter.drawRect(QRectF(rect.left() + w * 0.38, rect.top() + h * 0.08, w * 0.24, h * 0.12));
    // Can, slightly narrower at the bottom.
    QPainterPath can;
    // The path is left open at the top, where the lid's line closes it. The sides go from 20% in
    // at the lid to 27% in at the bottom.
    can.moveTo(rect.left() + w * 0.2, lidY);
    can.lineTo(rect.left() + w * 0.27, rect.bottom() - h * 0.05);
    can.lineTo(rect.right() - w * 0.27, rect.bottom() - h * 0.05);
    can.lineTo(rect.right() - w * 0.2, lidY);
    painter.drawPath(can);
    // Three ribs, from 35% to 82% of the height, clear of both lid and bottom.
    for (const double x : {0.4, 0.5, 0.6})
        painter.drawLine(
            QPointF(rect.left() + w * x, lidY + h * 0.15), QPointF(rect.left() + w * x, rect.bottom() - h * 0.18));
    painter.restore();
}

} // namespace quillbox::CellArtwork
