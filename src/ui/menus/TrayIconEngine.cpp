/*
 * Paints a clipboard icon from a variant, which picks the colours, and a state, which adds the
 * pause badge or fades the whole. Requests for a pixmap go through scaledPixmap, which prepares a
 * transparent canvas and hands it to paint. The shapes are placed as fractions of a centred square
 * and drawn from back to front, so their order matters. Variant and state are set only at
 * construction; another look needs another engine.
 */
#include "ui/menus/TrayIconEngine.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quillbox {

TrayIconEngine::TrayIconEngine(Variant variant, State state)
    : m_variant(variant)
    , m_state(state)
{ }

TrayIconEngine::Variant TrayIconEngine::variantFor(bool grayscale, bool black, bool yellow)
{
    if (grayscale)
        return Variant::Grayscale;
    if (black)
        return Variant::Black;
    if (yellow)
        return Variant::Yellow;
    return Variant::Standard;
}

void TrayIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    // Fading borrows the disabled look. The mode has to change before the colours are chosen,
    // because the later alpha choices test it too.
    if (m_state == State::SuspendedFaded)
        mode = QIcon::Disabled;
    struct Colors
    {
        QColor board, paper, clip, ink;
    };
    Colors colors;
    switch (m_variant) {
    case Variant::Standard:
        colors = {
            QColor(0x2f, 0x6f, 0xb5), QColor(0xf4, 0xf7, 0xfb), QColor(0x9a, 0xa5, 0xb1), QColor(0x2f, 0x6f, 0xb5)};
        break;
    case Variant::Grayscale:
        colors = {
            QColor(0x70, 0x70, 0x70), QColor(0xf0, 0xf0, 0xf0), QColor(0xa8, 0xa8, 0xa8), QColor(0x60, 0x60, 0x60)};
        break;
    case Variant::Black:
        colors = {
            QColor(0x1c, 0x1c, 0x1c), QColor(0xfa, 0xfa, 0xfa), QColor(0x8c, 0x8c, 0x8c), QColor(0x1c, 0x1c, 0x1c)};
        break;
    case Variant::Yellow:
        colors = {
            QColor(0xc8, 0x8a, 0x00), QColor(0xff, 0xf3, 0xb0), QColor(0x8a, 0x6a, 0x20), QColor(0x8a, 0x5a, 0x00)};
        break;
    }
    // The four palette colours fade here; the rim, the dark outline and the badge pick their own
    // alpha further down, so a new colour needs its own faded value.
    if (mode == QIcon::Disabled) {
        for (QColor *c : {&colors.board, &colors.paper, &colors.clip, &colors.ink})
            c->setAlpha(110);
    }

    // The icon stays square in any rectangle: 32 by 24 gives a side of 24, moved 4 to the right.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF box(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side);
    const auto at = [&box](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(box.x() + x * box.width(), box.y() + y * box.height(), w * box.width(), h * box.height());
    };
    // Lines thinner than a pixel blur: at small sizes they keep one pixel.
    const qreal outline = std::max<qreal>(1.0, side / 16.0);
    const QColor rim(255, 255, 255, mode == QIcon::Disabled ? 90 : 200);
    const QColor dark(0, 0, 0, mode == QIcon::Disabled ? 90 : 220);

    // The painter belongs to the caller, so its pen, brush and render hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRectF boardRect = at(0.16, 0.12, 0.68, 0.84);
    const qreal radius = side * 0.08;
    QPainterPath board;
    board.addRoundedRect(boardRect, radius, radius);
    // The light rim first, wider than the dark outline: on a dark panel the
    // rim shows, on a light one the outline does.
    painter->setPen(QPen(rim, outline * 2.2));
    // A brush left set by the caller would fill the board in the rim's pass and show through the
    // translucent colours when faded.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(board);
    painter->setPen(QPen(dark, outline));
    painter->setBrush(colors.board);
    painter->drawPath(board);

    const QRectF paperRect = at(0.25, 0.24, 0.50, 0.64);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.paper);
    painter->drawRoundedRect(paperRect, radius / 2, radius / 2);

    // Below 20 units the text lines are left out. From there their width is a twentieth of the
    // side, so 1 at 20 and 3.2 at 64.
    if (side >= 20) {
        painter->setPen(QPen(colors.ink, std::max<qreal>(1.0, side / 20.0), Qt::SolidLine, Qt::RoundCap));
        for (const qreal y : {0.42, 0.56, 0.70}) {
            // Only the line at 0.70 passes the test and ends early, like the last line of a
            // paragraph.
            const qreal right = y > 0.6 ? 0.58 : 0.67;
            painter->drawLine(at(0.33, y, 0, 0).topLeft(), at(right, y, 0, 0).topLeft());
        }
    }

    // Drawn after the board, whose top edge at 0.12 it covers, and it ends at 0.21, just above the
    // paper at 0.24.
    const QRectF clipRect = at(0.34, 0.05, 0.32, 0.16);
    painter->setPen(QPen(dark, outline));
    painter->setBrush(colors.clip);
    painter->drawRoundedRect(clipRect, radius / 1.5, radius / 1.5);

    if (m_state != State::Capturing) {
        // The pause badge: capture rests until the hotkey resumes it.
        const QRectF badge = at(0.46, 0.46, 0.54, 0.54);
        painter->setPen(QPen(rim, outline));
        painter->setBrush(mode == QIcon::Disabled ? QColor(0xd8, 0x5a, 0x10, 120) : QColor(0xd8, 0x5a, 0x10));
        painter->drawEllipse(badge);
        painter->setPen(Qt::NoPen);
        painter->setBrush(mode == QIcon::Disabled ? QColor(255, 255, 255, 140) : QColor(Qt::white));
        // The bars run from 1.5 to 0.5 bar widths on either side of the centre, which leaves a gap
        // of exactly one bar between them.
        const qreal barWidth = badge.width() * 0.16;
        const qreal barHeight = badge.height() * 0.46;
        const qreal top = badge.center().y() - barHeight / 2;
        painter->drawRect(QRectF(badge.center().x() - barWidth * 1.5, top, barWidth, barHeight));
        painter->drawRect(QRectF(badge.center().x() + barWidth * 0.5, top, barWidth, barHeight));
    }
    painter->restore();
}

QPixmap TrayIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap TrayIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // The pixmap is made in device pixels, while paint works in logical ones: size 22 at scale 2
    // gives 44 pixels, still painted as 22. The ratio must be set before the painter starts, and
    // the fill is needed because a new pixmap's contents are undefined.
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine *TrayIconEngine::clone() const
{
    // The caller owns the copy. Variant and state are all an engine holds, so the copy draws the
    // same icon.
    return new TrayIconEngine(m_variant, m_state);
}

// The key names the kind of engine and is the same for all variants and states; it can't tell two
// looks apart.
QString TrayIconEngine::key() const
{
    return QStringLiteral("QuillboxTrayIcon");
}

} // namespace quillbox
