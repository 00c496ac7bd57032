#include "ui/grid/SavingSheet.h"

#include <QPainter>

namespace quillbox {

namespace {

constexpr int kMargin = 14;

} // namespace

SavingSheet::SavingSheet(QWidget *panel)
    : QWidget(panel)
{
    setObjectName(QStringLiteral("savingSheet"));
    hide();
}

QString SavingSheet::text()
{
    return QStringLiteral("Saving clipboards\u2026");
}

void SavingSheet::begin(int top)
{
    // Everything is drawn by the sheet itself: a child widget or a layout
    // would be placed and drawn only once the event loop runs again.
    setGeometry(parentWidget()->rect());
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    const QSize box = textSize + QSize(2 * kMargin, 2 * kMargin);
    m_message = QRect(QPoint((width() - box.width()) / 2, qBound(0, top, qMax(0, height() - box.height()))), box);
    show();
    raise();
    repaint();
}

void SavingSheet::end()
{
    hide();
}

void SavingSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The grid stays visible under the sheet, dimmed: it cannot be used.
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRect(m_message.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(m_message, Qt::AlignCenter, text());
}

} // namespace quillbox
