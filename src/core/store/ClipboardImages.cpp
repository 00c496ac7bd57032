/*
 * Decodes stored image bytes, either to shrink them or to get a record's picture.
 * reduceImageSize() takes its target from fittedSize() and writes the result through encode(),
 * while imageFromItemsOfClipboard() has the store load the items if needed and decodes the first
 * usable one.
 */
#include "core/store/ClipboardImages.h"

#include "core/records/ClipboardEntry.h"
#include "core/store/StoreFiles.h"
#include "core/store/StoreLog.h"
#include "platform/PasteboardTypes.h"

#include <QBuffer>
#include <QImageWriter>

#include <cmath>

namespace quillbox::ClipboardImages {

namespace {

// Scales to the height bound first, then to the width bound if the result is still too wide: 400
// by 200 in a 100 by 100 box becomes 200 by 100, then 100 by 50.
QSizeF fittedSize(QSizeF size, qreal maxHeight, qreal maxWidth)
{
    if (size.height() <= maxHeight && size.width() <= maxWidth)
        return size;
    qreal width = size.width() * maxHeight / size.height();
    qreal height = maxHeight;
    if (width > maxWidth) {
        height = maxHeight * maxWidth / width;
        width = maxWidth;
    }
    return {width, height};
}

QByteArray encode(const QImage &image, const char *format, int compression)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setCompression(compression);
    if (!writer.write(image)) {
        qCWarning(lcStore) << "cannot encode image as" << format << writer.errorString();
        return {};
    }
    return data;
}

} // namespace

QByteArray reduceImageSize(const QByteArray &data, int maxHeight, int maxWidth)
{
    const QImage image = QImage::fromData(data);
    const QSize size = image.size();
    // Data that cannot be decoded gives a null image of size 0 by 0, which leaves here when the
    // bounds are positive.
    if (size.width() < maxWidth && size.height() < maxHeight)
        return data;

    const QSizeF fitted = fittedSize(QSizeF(size), maxHeight, maxWidth);
    // A very flat image could round to no pixels at all: 1000 by 2 in 100 by 100 gives a height of
    // 0.2, raised to 1.
    const QSize target(std::max(1, qRound(fitted.width())), std::max(1, qRound(fitted.height())));
    const QImage reduced =
        target == size ? image : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // Compression 1 is LZW for Qt's TIFF writer.
    QByteArray tiff = encode(reduced, "tiff", 1);
    if (!tiff.isEmpty())
        return tiff;
    // Without the TIFF plugin a PNG of the right size beats an oversized original.
    return encode(reduced, "png", -1);
}

QImage imageFromItemsOfClipboard(ClipboardEntry &entry, StoreFiles &files)
{
    if (!files.getItemsFromPathIfNeeded(entry))
        return {};
    const QList<ClipboardItem> items = entry.items()->asTypeMap();
    // Type is the outer loop, so a PNG in a later item wins over a TIFF in an earlier one.
    for (QLatin1StringView type : {PasteboardTypes::Png, PasteboardTypes::Tiff}) {
        for (const ClipboardItem &item : items) {
            if (!item.hasType(type))
                continue;
            QImage image = QImage::fromData(item.data(type));
            // Data that fails to decode does not end the search; the next item or type is tried.
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

} // namespace quillbox::ClipboardImages
