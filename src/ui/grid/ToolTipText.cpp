#include "ui/grid/ToolTipText.h"

#include <algorithm>
#include <cmath>

namespace quillbox {

QString ToolTipText::cutText(const QString &text, const QString &note, qsizetype budget)
{
    if (text.size() + note.size() <= budget)
        return text;
    return text.left(std::max<qsizetype>(0, budget - note.size()));
}

QString ToolTipText::previewString(const QString &text, const QString &note, qsizetype budget)
{
    const QString shown = cutText(text, note, budget);
    return shown.isEmpty() ? note : shown + QLatin1Char('\n') + note;
}

ToolTipText::Fitted ToolTipText::fit(int maxHeight, const std::function<QSize(qsizetype budget)> &measure)
{
    Fitted fitted {kFirstBudget, measure(kFirstBudget)};
    while (fitted.size.height() > maxHeight && fitted.budget > 0) {
        const double ratio = static_cast<double>(maxHeight) / fitted.size.height();
        fitted.budget = static_cast<qsizetype>(std::floor(static_cast<double>(fitted.budget) * ratio));
        fitted.size = measure(fitted.budget);
    }
    return fitted;
}

int ToolTipText::maxWidth(QPoint mouse, const QRect &visible, bool largeImage)
{
    if (largeImage)
        return visible.width();
    // Measured within the screen the grid is on, so a second screen to the
    // right does not count as room.
    const int x = mouse.x() - visible.x();
    const int room = x > visible.width() / 2 ? x - kMouseGap : visible.width() - x - kMouseGap;
    return std::max(1, room);
}

QRect ToolTipText::place(QPoint mouse, QSize size, const QRect &visible, bool largeImage)
{
    if (largeImage) {
        return QRect(QPoint(visible.x() + visible.width() / 2 - size.width() / 2,
                         visible.y() + visible.height() / 2 - size.height() / 2),
            size);
    }
    const bool leftOfMouse = mouse.x() - visible.x() > visible.width() / 2;
    const int x = leftOfMouse ? mouse.x() - (size.width() + kMouseGap) : mouse.x() + kMouseGap;
    int y = mouse.y();
    const int excess = y + size.height() - (visible.y() + visible.height());
    if (excess > 0)
        y = std::max(visible.y(), y - excess);
    return QRect(QPoint(x, y), size);
}

} // namespace quillbox
