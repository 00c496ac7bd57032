#include "ui/grid/TooltipWindow.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace quillbox {

namespace {

constexpr int kMargin = 4;

} // namespace

TooltipWindow::TooltipWindow(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("toolTipWindow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(0.9);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(1.0f, 0.96f, 0.76f));
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    m_document = new QTextDocument(this);
    m_document->setDocumentMargin(kMargin);
    QTextOption option = m_document->defaultTextOption();
    // Words wrap; a run longer than a line (a long URL, base64) breaks anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document->setDefaultTextOption(option);
    m_imageView = new QLabel(this);
    m_imageView->hide();
}

TooltipWindow::~TooltipWindow() = default;

QSize TooltipWindow::setText(const QString &text, const QString &note, int maxWidth)
{
    m_image = QImage();
    m_imageView->hide();
    m_text = text;
    m_note = note;
    m_document->setDefaultFont(font());
    m_document->setPlainText(text.isEmpty() ? note : text + QLatin1Char('\n') + note);
    if (!note.isEmpty()) {
        QTextCursor cursor(m_document);
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, static_cast<int>(note.size()));
        QTextCharFormat onWhite;
        onWhite.setBackground(Qt::white);
        cursor.mergeCharFormat(onWhite);
    }
    // As wide as the longest line needs, up to the room there is.
    m_document->setTextWidth(-1);
    const qreal ideal = m_document->idealWidth() + 2 * kMargin;
    m_document->setTextWidth(std::min<qreal>(std::max(1, maxWidth), std::ceil(ideal) + 1));
    const QSize size = m_document->size().toSize();
    resize(size);
    update();
    return size;
}

QSize TooltipWindow::setImage(const QImage &image)
{
    m_image = image;
    m_text.clear();
    m_note.clear();
    m_document->clear();
    m_imageView->setPixmap(QPixmap::fromImage(image));
    m_imageView->setGeometry(QRect(QPoint(kMargin, kMargin), image.size()));
    m_imageView->show();
    const QSize size = image.size() + QSize(2 * kMargin, 2 * kMargin);
    resize(size);
    return size;
}

QString TooltipWindow::text() const
{
    return m_text;
}

QString TooltipWindow::note() const
{
    return m_note;
}

void TooltipWindow::paintEvent(QPaintEvent *)
{
    if (!m_image.isNull())
        return;
    QPainter painter(this);
    m_document->drawContents(&painter);
}

} // namespace quillbox
