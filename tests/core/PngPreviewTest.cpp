/*
 * Checks the reduced previews made from large PNG data. Test pictures are painted, encoded in
 * memory and handed to PngPreview::scaledToFit, and the result is compared with Qt's smooth
 * scaling or with averages worked out by hand. Anything the function does not reduce must come
 * back as an empty optional, so that the caller can turn to the ordinary decoder. Colours are
 * compared with a small tolerance, because two correct scalers may round differently.
 */
#include "core/capture/PngPreview.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillbox::test {
namespace {

QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

/// Four flat quadrants: red, green, blue, and half-transparent white.
QImage quadrants(QSize size, QImage::Format format)
{
    // Painted in 32-bit colour and converted at the end, since QPainter cannot paint on an indexed
    // image.
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. The last quadrant is blended over what lies beneath it,
    // so it keeps its half transparency only on a cleared image.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Odd sizes round down here and the right and bottom quadrants take the rest: a width of 1201
    // splits into 600 and 601, with no gap.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, QColor(220, 20, 30));
    painter.fillRect(w, 0, size.width() - w, h, QColor(10, 200, 40));
    painter.fillRect(0, h, w, size.height() - h, QColor(20, 30, 210));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(255, 255, 255, 128));
    painter.end();
    return image.convertToFormat(format);
}

QImage checkerboard(QSize size, QRgb even, QRgb odd)
{
    // This format is not premultiplied, so a fully transparent pixel keeps its colour values. The
    // alpha test needs that hidden green.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Each pixel is one QRgb in this 32-bit format, so a row can be written as an array.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = (x + y) % 2 == 0 ? even : odd;
    }
    return image;
}

// True if no channel, alpha included, differs by more than the tolerance.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Every pixel form a PNG can take (as Qt writes them) is reduced to the
// picture Qt's own smooth scaling gives, in size and in colour.
TEST(PngPreviewTest, EveryPixelFormReducesLikeQtsScaling)
{
    // The sizes vary with the formats: odd sides, a wide strip, a tall picture and a very large
    // one, so width and height each get to be the limiting side.
    const struct
    {
        const char *name;
        QImage::Format format;
        QSize size;
    } cases[] = {
        {"RGB, 8 bits", QImage::Format_RGB32, {1200, 900}},
        {"RGBA, 8 bits", QImage::Format_ARGB32, {1200, 900}},
        {"RGBA, 16 bits", QImage::Format_RGBA64, {1201, 901}},
        {"grey, 8 bits", QImage::Format_Grayscale8, {1000, 200}},
        {"grey, 16 bits", QImage::Format_Grayscale16, {640, 1400}},
        {"palette with transparency", QImage::Format_Indexed8, {4000, 3000}},
    };
    const QSize bound(600, 600);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage original = quadrants(c.size, c.format);
        const std::optional<QImage> preview = PngPreview::scaledToFit(encoded(original), bound);
        ASSERT_TRUE(preview.has_value());
        // 1200x900 becomes 600x450, limited by its width; 640x1400 becomes 274x600, limited by its
        // height.
        const QSize expectedSize = c.size.scaled(bound, Qt::KeepAspectRatio);
        ASSERT_EQ(preview->size(), expectedSize);
        // An opaque picture must not gain an alpha channel, nor a transparent one lose it.
        EXPECT_EQ(preview->hasAlphaChannel(), original.hasAlphaChannel());
        // The size already has the right proportions, so the aspect ratio is ignored to get
        // exactly that size.
        const QImage reference = original.convertToFormat(QImage::Format_ARGB32)
                                     .scaled(expectedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The middle of each quadrant, away from the edges where filters differ.
        for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
            // In a 600x450 preview the first point is (150, 112), well inside the red quadrant.
            const QPoint point(int(at.x() * expectedSize.width()), int(at.y() * expectedSize.height()));
            // Converted to plain ARGB so that the preview's own format, premultiplied or not, does
            // not affect the comparison.
            const QRgb got = preview->convertToFormat(QImage::Format_ARGB32).pixel(point);
            const QRgb want = reference.pixel(point);
            EXPECT_TRUE(near(got, want, 2))
                << "at " << point.x() << "," << point.y() << ": got " << std::hex << got << ", want " << want;
        }
    }
}

// Each output pixel is the average of the area it covers, weighted by alpha:
// a transparent pixel adds no colour.
TEST(PngPreviewTest, PixelsAreAlphaWeightedAreaAverages)
{
    // Halving 1200x800 makes each output pixel cover two even and two odd pixels. Black and white
    // average to 127.5, hence 128. Red and clear green average to alpha 128, but the green has no
    // weight, so the colour stays pure red; a plain average would mix in green.
    const struct
    {
        const char *name;
        QRgb even;
        QRgb odd;
        QRgb expected; // non-premultiplied
    } cases[] = {
        {"black and white", qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128)},
        {"opaque red and clear green", qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 0), qRgba(255, 0, 0, 128)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> preview =
            PngPreview::scaledToFit(encoded(checkerboard({1200, 800}, c.even, c.odd)), QSize(600, 600));
        ASSERT_TRUE(preview.has_value());
        ASSERT_EQ(preview->size(), QSize(600, 400));
        const QImage plain = preview->convertToFormat(QImage::Format_ARGB32);
        // The first and last pixels and one in the middle: errors at the borders of the picture
        // would show in the corners.
        for (const QPoint point : {QPoint(0, 0), QPoint(599, 399), QPoint(301, 177)})
            EXPECT_TRUE(near(plain.pixel(point), c.expected, 2)) << std::hex << plain.pixel(point);
    }
}

// Whatever this decoder does not take is left to the ordinary decoder.
TEST(PngPreviewTest, DeclinesWhatItDoesNotReduce)
{
    // Intact, this picture is one that gets reduced, so a refusal below is due to the damage or
    // the limit alone.
    const QByteArray large = encoded(quadrants({1200, 900}, QImage::Format_RGB32));
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a PNG", encoded(quadrants({1200, 900}, QImage::Format_RGB32), "BMP")},
        {"cut in the header", large.left(20)},
        {"cut in the pixels", large.left(large.size() / 2)},
        {"damaged pixels",
            [&] {
                // Flips bits in 64 bytes a third of the way in. The length and the header stay as
                // they were, so the fault only shows while the pixels are being decoded.
                QByteArray damaged = large;
                for (qsizetype i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i)
                    damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
                return damaged;
            }()},
        {"fits already", encoded(quadrants({600, 400}, QImage::Format_RGB32))},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(PngPreview::scaledToFit(c.data, QSize(600, 600)).has_value()) << c.name;

    // The limit applies to the whole process, so it is saved here and put back for the tests that
    // follow. The check in between is not fatal and cannot skip that step.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1); // megabytes; the picture needs about 4
    EXPECT_FALSE(PngPreview::scaledToFit(large, QSize(600, 600)).has_value()) << "beyond the allocation limit";
    QImageReader::setAllocationLimit(limit);
}

} // namespace
} // namespace quillbox::test
