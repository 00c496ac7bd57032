/*
 * Checks that image data is shrunk to fit given bounds and that the right image is picked from a
 * record's items. Pictures are made in memory at known sizes, so the size that comes back tells
 * which path was taken. Shrunk data is also parsed by hand to see that it is an LZW TIFF. The
 * second test ends with items stored in a temporary folder, reached through a record that holds
 * only their path.
 */
#include "core/store/ClipboardImages.h"

#include "RecordFixtures.h"
#include "TemporaryHome.h"
#include "core/store/StoreFiles.h"

#include <QDir>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using test::str;

// The format is found from the bytes themselves, as a buffer has no file name to go by. Data that
// is no image gives a null image.
QImage decode(const QByteArray &data, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

/// The Compression field (tag 259) of a little-endian TIFF's first directory,
/// or 0 when there is none; 5 is LZW.
int tiffCompression(const QByteArray &tiff)
{
    // The header takes 8 bytes, with the directory's offset at byte 4; a shorter array would be
    // read past its end below.
    if (tiff.size() < 8 || !tiff.startsWith("II*"))
        return 0;
    const auto *bytes = reinterpret_cast<const uchar *>(tiff.constData());
    const quint32 directory = qFromLittleEndian<quint32>(bytes + 4);
    if (directory + 2 > static_cast<quint32>(tiff.size()))
        return 0;
    const quint16 count = qFromLittleEndian<quint16>(bytes + directory);
    for (quint32 i = 0; i < count; ++i) {
        // A 2-byte count comes first, then entries of 12 bytes: with the directory at 8, entry 1
        // starts at 8 + 2 + 12 = 22.
        const quint32 entry = directory + 2 + 12 * i;
        if (entry + 12 > static_cast<quint32>(tiff.size()))
            return 0;
        // An entry starts with its tag and has its value at byte 8; a 16-bit value fills the first
        // two bytes there.
        if (qFromLittleEndian<quint16>(bytes + entry) == 259)
            return qFromLittleEndian<quint16>(bytes + entry + 8);
    }
    return 0;
}

TEST(ClipboardImages, ReduceImageSizeFitsTheBounds)
{
    const struct
    {
        QSize source;
        int maxHeight, maxWidth;
        QSize expected; // empty: the data comes back unchanged
    } cases[] = {
        {{100, 50}, 80, 160, {}}, // below both bounds
        {{159, 79}, 80, 160, {}}, {{160, 50}, 80, 160, {160, 50}}, // a side on its bound is redrawn, not scaled
        {{100, 80}, 80, 160, {100, 80}}, {{1000, 500}, 80, 160, {160, 80}},
        {{2000, 500}, 80, 160, {160, 40}}, // width decides
        {{100, 400}, 80, 160, {20, 80}}, // height decides
        {{600, 1200}, 600, 600, {300, 600}}, // the preview bounds
    };
    // The smaller ratio sets the scale: for 2000 x 500 that is 160/2000 = 0.08, not 80/500 = 0.16,
    // which gives 160 x 40. Bounds are passed height first, unlike QSize.
    for (const auto &c : cases) {
        const QByteArray png = test::imageData(c.source.width(), c.source.height());
        const QByteArray reduced = ClipboardImages::reduceImageSize(png, c.maxHeight, c.maxWidth);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(reduced, png) << c.source.width() << "x" << c.source.height();
            continue;
        }
        QByteArray format;
        const QImage image = decode(reduced, &format);
        EXPECT_EQ(format, "tiff") << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(image.size(), c.expected) << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(tiffCompression(reduced), 5) << c.source.width() << "x" << c.source.height();
    }

    const QByteArray notAnImage = QByteArrayLiteral("plain words");
    EXPECT_EQ(ClipboardImages::reduceImageSize(notAnImage, 80, 160), notAnImage);
}

TEST(ClipboardImages, ImageComesFromPngThenTiffInTheItems)
{
    test::TemporaryHome home;
    StoreFiles files;
    files.setCurrentClipboardSetPath(home.path());

    // The sizes differ so that 3 x 2 can only come from the PNG and 5 x 4 only from the TIFF.
    const QByteArray png = test::imageData(3, 2, "png");
    const QByteArray tiff = test::imageData(5, 4, "tiff");
    const QByteArray pdf = QByteArrayLiteral("%PDF-1.4");
    const auto recordWith = [](QList<ClipboardItem> items) {
        ClipboardEntry entry(str("x"));
        entry.setItems(ClipboardItems(std::move(items)));
        return entry;
    };
    const struct
    {
        const char *name;
        ClipboardEntry entry;
        QSize expected;
    } cases[] = {
        {"png in a later item wins over tiff",
            recordWith({ClipboardItem {{PasteboardTypes::Tiff, tiff}}, ClipboardItem {{PasteboardTypes::Png, png}}}),
            {3, 2}},
        {"pdf is passed over for tiff",
            recordWith({ClipboardItem {{PasteboardTypes::Pdf, pdf}, {PasteboardTypes::Tiff, tiff}}}), {5, 4}},
        {"pdf only", recordWith({ClipboardItem {{PasteboardTypes::Pdf, pdf}}}), {}},
        {"text only", recordWith({ClipboardItem {{PasteboardTypes::PlainText, "a"}}}), {}},
        {"flavor list",
            [&] {
                ClipboardEntry entry(str("x"));
                entry.setItems(ClipboardItems(QList<Flavor> {{1, PasteboardTypes::Png, 0, png}}));
                return entry;
            }(),
            {3, 2}},
        {"no items at all", ClipboardEntry(str("x")), {}},
    };
    // Copied because the array is const, while the call may load items into the record it is
    // given.
    for (auto c : cases) {
        const QImage image = ClipboardImages::imageFromItemsOfClipboard(c.entry, files);
        // A null QImage reports 0 x 0 but QSize() is -1 x -1, so the null case is mapped by hand.
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.expected) << c.name;
    }

    // Items still in their file are loaded into the record on the way.
    ASSERT_TRUE(
        files.archive(ClipboardItems(QList<ClipboardItem> {ClipboardItem {{PasteboardTypes::Png, png}}}).toCbor(),
            QDir(home.path()).filePath(str("ImgAbc"))));
    ClipboardEntry stored(str("x"));
    stored.setItemsPath(str("ImgAbc"));
    EXPECT_EQ(ClipboardImages::imageFromItemsOfClipboard(stored, files).size(), QSize(3, 2));
    EXPECT_TRUE(stored.items());
}

} // namespace
} // namespace quillbox
