/*
 * Puts a picture or a text on a printer with QPainter. printWithDialog() sets the margins, lets
 * the user change the printer and then prints; the drawing code reads the page size only at that
 * point, so it follows the choices made in the dialog. Both drawing paths work in device pixels
 * inside the page margins.
 */
#include "ui/transfer/ClipboardPrinter.h"

#include "core/store/OfflineTextDocument.h"
#include "ui/transfer/TransferUiLog.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace quillbox {

namespace {

constexpr qreal kPointsPerInch = 72.0;

bool printImage(QPrinter &printer, const QImage &image)
{
    // Checked before the painter begins, so that an unreadable picture starts no print job.
    if (image.isNull())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    // A picture keeps its size in points, as on screen, unless the page is smaller.
    QSizeF size = QSizeF(image.size()) * (printer.resolution() / kPointsPerInch);
    // At 300 dpi a picture 1000 by 500 becomes about 4167 by 2083 device pixels; on a page of 2550
    // by 3300 it shrinks to 2550 by 1275 and starts 1012.5 from the top.
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page, Qt::KeepAspectRatio);
    const QRectF target(QPointF((page.width() - size.width()) / 2, (page.height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    return painter.end();
}

bool printText(QPrinter &printer, const PrintContent &content)
{
    OfflineTextDocument document;
    // Has to come before the layout, so that fonts are measured at the printer's resolution and
    // not the screen's.
    document.documentLayout()->setPaintDevice(&printer);
    document.setDocumentMargin(0);
    if (content.html.isEmpty())
        document.setPlainText(content.text);
    else
        document.setHtml(content.html);
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    document.setPageSize(page);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int pages = document.pageCount();
    for (int index = 0; index < pages; ++index) {
        if (index > 0 && !printer.newPage())
            return false;
        painter.save();
        // The document is one tall strip. With a page height of 2700, index 2 moves it up by 5400
        // and draws the band from 5400 to 8100.
        painter.translate(0, -index * page.height());
        document.drawContents(&painter, QRectF(QPointF(0, index * page.height()), page));
        painter.restore();
    }
    return painter.end();
}

} // namespace

void ClipboardPrinter::preparePrinter(QPrinter &printer, const PrintContent &content)
{
    const qreal margin = content.kind == PrintContent::Kind::Image ? 0 : kPointsPerInch;
    // Puts the painter's origin at the corner inside the margins, which the drawing code counts on
    // when it starts at 0.
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

bool ClipboardPrinter::print(QPrinter &printer, const PrintContent &content)
{
    const bool printed =
        content.kind == PrintContent::Kind::Image ? printImage(printer, content.image) : printText(printer, content);
    if (!printed)
        qCWarning(lcUiTransfer) << "printing a clipboard failed";
    return printed;
}

bool ClipboardPrinter::printWithDialog(QPrinter &printer, const PrintContent &content, QWidget *parent)
{
    preparePrinter(printer, content);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print Clipboard"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return print(printer, content);
}

} // namespace quillbox
