#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace quillbox {

/// The small pictures of grid cells, painted as vectors so that they stay
/// sharp at any scale: the lock, the round recognition and digit badges, and
/// the trash can.
namespace CellArtwork {

/// Size of a badge (digit, recognition mark, modern lock) in points.
inline constexpr double BadgeSize = 16.0;

/// A padlock filling \a rect (drawn best at a 9 by 11 proportion).
void paintLock(QPainter &painter, const QRectF &rect, const QColor &color);
/// A round badge with \a text centred in it.
void paintBadge(QPainter &painter, const QRectF &rect, const QString &text, const QColor &fill, const QColor &ink);
/// A round badge holding a padlock: the modern lock mark.
void paintLockBadge(QPainter &painter, const QRectF &rect);
/// The colour of the recognition badge with letter \a mark.
[[nodiscard]] QColor markColor(char mark);
/// A trash can filling \a rect.
void paintTrash(QPainter &painter, const QRectF &rect, const QColor &color);

} // namespace CellArtwork

} // namespace quillbox
