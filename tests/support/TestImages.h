#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>

namespace quillbox::test {

/// \a image as the bytes of a PNG file.
inline QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// A PNG of \a width × \a height filled with \a color.
inline QByteArray solidPng(int width, int height, const QColor &color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(color);
    return pngBytes(image);
}

/// A PNG that says it is \a side by \a side pixels in a few hundred bytes:
/// its header and the first rows.
inline QByteArray pictureBomb(quint32 side)
{
    const auto crc32 = [](const QByteArray &bytes) {
        quint32 crc = 0xffffffffu;
        for (const char byte : bytes) {
            crc ^= static_cast<quint8>(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    const auto bigEndian = [](quint32 value) -> QByteArray {
        QByteArray out(4, '\0');
        qToBigEndian(value, out.data());
        return out;
    };
    const auto chunk = [&](const QByteArray &type, const QByteArray &payload) -> QByteArray {
        const QByteArray typed = type + payload;
        return bigEndian(static_cast<quint32>(payload.size())) + typed + bigEndian(crc32(typed));
    };
    QByteArray header = bigEndian(side);
    header += bigEndian(side);
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    const QByteArray rows = qCompress(QByteArray(4 * (1 + 3 * qsizetype(side)), '\0')).mid(4);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", header);
    png += chunk("IDAT", rows);
    png += chunk("IEND", {});
    return png;
}

} // namespace quillbox::test
