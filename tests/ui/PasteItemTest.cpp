/*
 * Checks what a grid cell takes over from a clipboard record, where it places its parts and what
 * it paints. Tests give the cell a record with setClipboard(), or change a single property, and
 * then read its getters, ask layoutForSize() for the rectangles, or paint it into an image and
 * look at the pixels. The cell holds a pointer to the test's appearance object, which tests change
 * on the way to switch adornments or select mode.
 */
#include "ui/grid/PasteItem.h"

#include "GridFixtures.h"
#include "core/recognition/ContentRecognizer.h"
#include "ui/grid/GridAppearance.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using test::str;

// GoogleTest builds a new fixture for every test, so a changed appearance or cell never reaches
// the next one. Within a test the same cell is reused, and what is not set again carries over.
class PasteItemTest : public ::testing::Test
{
protected:
    PasteItemTest()
        : appearance(GridAppearance::standard())
        , cell(&appearance)
    {
        // The pixel positions and rectangles expected below are worked out for this size.
        cell.resize(133, 60);
    }

    // Paints the cell alone on a transparent image.
    QImage render()
    {
        // A new QImage holds undefined pixels, so it is cleared first. The render flags leave out
        // the window background, so a pixel that the cell does not paint stays 0, which the test
        // for blank cells relies on.
        QImage image(cell.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        cell.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Must stay declared before the cell, which is given its address in the constructor and is
    // destroyed first.
    GridAppearance appearance;
    PasteItem cell;
};

struct ShownCase
{
    const char *name;
    ClipboardEntry record;
    int index;
    CellDisplayOptions options;
    QString text;
    // The index counts from 0 and the digit from 1, so index 8 shows 9. A 0 here means no digit,
    // as for the tenth cell, and a 0 as the mark means no mark.
    int digit;
    char mark;
    bool lock;
    bool image;
    QString caveat;
};

TEST_F(PasteItemTest, ShowsWhatTheRecordHolds)
{
    CellDisplayOptions unformatted;
    unformatted.displayTextClipboardsAsUnformatted = true;
    CellDisplayOptions noDigits;
    noDigits.showDigits = false;
    // The expected caption comes from the recognizer itself, so the table checks that the cell
    // passes it on and does not fix its wording.
    const auto caption = [](MatchType type, ContentRecognizer::DisplayKind kind) {
        return ContentRecognizer::recognitionCaveat(type, kind);
    };
    // These bytes do not decode as an image, so the cell has to fall back to the record's text,
    // which is empty.
    ClipboardEntry brokenImage {QByteArrayLiteral("not an image")};
    ClipboardEntry unknownType = test::textRecord("x");
    unknownType.setMatchType(42);
    const ShownCase cases[] = {
        {"plain text", test::textRecord("hello"), 0, {}, str("hello"), 1, 0, false, false, {}},
        {"number, ninth cell", test::textRecord("555 0100", MatchType::Number), 8, {}, str("555 0100"), 9, 'N', false,
            false, caption(MatchType::Number, ContentRecognizer::DisplayKind::Text)},
        {"tenth cell has no digit", test::textRecord("x", MatchType::Url), 9, {}, str("x"), 0, 'U', false, false,
            caption(MatchType::Url, ContentRecognizer::DisplayKind::Text)},
        {"digits off", test::textRecord("x"), 0, noDigits, str("x"), 0, 0, false, false, {}},
        {"address", test::textRecord("a\nb\nc, d 1", MatchType::Address4Lines), 1, {}, str("a\nb\nc, d 1"), 2, 'A',
            false, false, caption(MatchType::Address4Lines, ContentRecognizer::DisplayKind::Text)},
        {"locked html", test::locked(test::htmlRecord("bold words", "<b>bold</b> words")), 2, {}, str("bold words"), 3,
            'W', true, false, caption(MatchType::MultipleWords, ContentRecognizer::DisplayKind::Text)},
        {"html shown unformatted", test::htmlRecord("bold words", "<b>bold</b> words"), 2, unformatted,
            str("bold words"), 3, 'W', false, false,
            caption(MatchType::MultipleWords, ContentRecognizer::DisplayKind::Text)},
        {"image", test::imageRecord(40, 30), 3, {}, QString(), 4, 0, false, true, {}},
        {"unreadable image shows its empty text", brokenImage, 3, {}, QString(), 4, 0, false, false, {}},
        {"unknown type has no mark or caption", unknownType, 0, {}, str("x"), 1, 0, false, false, {}},
    };
    // One cell goes through all the rows, so each call must also clear what the row before left.
    // The unreadable image, for one, follows a good image and must not still show it.
    for (const ShownCase &c : cases) {
        SCOPED_TRACE(c.name);
        cell.setClipboard(c.record, c.index, c.options);
        EXPECT_EQ(cell.stringValue(), c.text);
        EXPECT_EQ(cell.index(), c.index);
        EXPECT_EQ(cell.cellDigit(), c.digit);
        EXPECT_EQ(cell.recognitionMark(), c.mark);
        EXPECT_EQ(cell.lockDisplayed(), c.lock);
        EXPECT_EQ(!cell.cellImage().isNull(), c.image);
        EXPECT_EQ(cell.cellRecognitionCaveat(), c.caveat);
        // The background depends on the lock: a locked record gets the other colour argument.
        EXPECT_EQ(cell.cellBackgroundColor(), appearance.backgroundColor(c.lock));
        EXPECT_EQ(cell.cellClipboard(), c.record);
    }
}

// A cell lays out copied HTML without loading what it names: an image of
// /dev/zero would exhaust memory, a style sheet on a named pipe would hang
// the grid, and any file of the user's would be read.
TEST_F(PasteItemTest, HtmlLoadsNothingItNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("red.png"));
    // As high as the cell, so that the picture would leave plenty of red if it were loaded.
    QImage red(60, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    QFile sheet(dir.filePath(QStringLiteral("red.css")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("p { color: #ff0000; background-color: #ff0000 }");
    sheet.close();
    const QByteArray pictureUrl = QUrl::fromLocalFile(picture).toEncoded();
    const QByteArray sheetUrl = QUrl::fromLocalFile(sheet.fileName()).toEncoded();

    // Shows the record in the cell, paints it and counts the clearly red pixels. Pure red (255, 0,
    // 0) counts; black text and white ground do not, as they fail the limits for red or for green
    // and blue.
    const auto redPixels = [this](const ClipboardEntry &record) {
        cell.setClipboard(record, 0, {});
        const QImage image = render();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
            }
        }
        return count;
    };
    // The same words without any reference give the baseline. Comparing with it, not with zero,
    // keeps any red that the cell paints by itself out of the result.
    const int plain = redPixels(test::htmlRecord("words", "<p>words</p>"));
    // Four ways for HTML to name a file: an image by URL, an image by bare path, a table
    // background and a linked style sheet. Each would add red pixels if it were followed.
    const QByteArray named[] = {
        "<img src=\"" + pictureUrl + "\"><p>words</p>",
        "<img src=\"" + picture.toUtf8() + "\"><p>words</p>",
        "<table background=\"" + pictureUrl + "\" width=\"100%\"><tr><td>words</td></tr></table>",
        "<link rel=\"stylesheet\" href=\"" + sheetUrl + "\"><p>words</p>",
    };
    for (const QByteArray &html : named) {
        SCOPED_TRACE(html.constData());
        EXPECT_EQ(redPixels(test::htmlRecord("words", html.constData())), plain);
    }
}

TEST_F(PasteItemTest, LabelTextRepresentationAndSelection)
{
    ClipboardEntry record = test::labelled(test::textRecord("x"), "groceries");
    record.setTextRepresentation(str("/tmp/a.png"));
    record.setSelected(true);
    cell.setClipboard(record, 0, {});
    EXPECT_EQ(cell.cellLabel(), str("groceries"));
    EXPECT_EQ(cell.cellTextRepresentation(), str("/tmp/a.png"));
    EXPECT_FALSE(cell.isSelected()) << "selection only shows in select mode";

    // The record is set again after the switch, so that the cell takes up its selected flag under
    // the new mode. Its match type then reads as the selected one, not the record's own.
    appearance.gSelectMode = true;
    cell.setClipboard(record, 0, {});
    EXPECT_TRUE(cell.isSelected());
    EXPECT_EQ(cell.matchType(), PasteItem::SelectedMatchType);
}

TEST_F(PasteItemTest, SearchHighlights)
{
    CellDisplayOptions search;
    search.searchFor = str("APPLE");
    struct Case
    {
        const char *name;
        ClipboardEntry record;
        int index;
        int target;
        QColor expected;
    };
    // A target of -1 matches no cell. In the last row the text is a hit too, but the cell's index
    // 3 equals the target, so the target's colour is expected. An invalid QColor means no
    // highlight.
    const Case cases[] = {
        {"text hit ignores case", test::textRecord("an apple a day"), 0, -1, appearance.searchFoundHighlightColor},
        {"label hit", test::labelled(test::textRecord("fruit"), "Apples"), 0, -1, appearance.searchFoundHighlightColor},
        {"no hit", test::textRecord("pear"), 0, -1, QColor()},
        {"search target wins", test::textRecord("apple"), 3, 3, appearance.searchTargetHighlightColor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        search.searchTargetIndex = c.target;
        cell.setClipboard(c.record, c.index, search);
        EXPECT_EQ(cell.cellHighlightColor(), c.expected);
    }
    // The file name contains the search word, so a highlight here would mean that the cell had
    // searched an image's text representation.
    ClipboardEntry picture = test::imageRecord(10, 10);
    picture.setTextRepresentation(str("apple.png"));
    search.searchTargetIndex = -1;
    cell.setClipboard(picture, 0, search);
    EXPECT_FALSE(cell.cellHighlightColor().isValid()) << "an image cell matches by its label only";
}

TEST_F(PasteItemTest, MarksFollowTheMatchType)
{
    // Includes values beyond both ends of the marked types, and some in between that have no mark.
    // Types 5 and 6 share one letter.
    const std::pair<qint64, char> marks[] = {
        {-2, 0}, {-1, 0}, {0, 0}, {1, 'N'}, {2, 'F'}, {3, 'W'}, {4, 0}, {5, 'A'}, {6, 'A'}, {7, 'M'}, {8, 'U'}, {9, 0}};
    for (const auto &[type, mark] : marks) {
        cell.setMatchType(type);
        EXPECT_EQ(cell.recognitionMark(), mark) << type;
    }
    // Sets a known mark first, so that there is one to keep when the unknown type arrives.
    cell.setMatchType(8);
    cell.setMatchType(42);
    EXPECT_EQ(cell.recognitionMark(), 'U') << "an unknown type keeps the mark it had";
    EXPECT_EQ(cell.matchType(), 42);
}

TEST_F(PasteItemTest, FitsImagesWithoutEnlarging)
{
    // The limits are given as height, then width. A 50 x 20 picture is within both and keeps its
    // size.
    EXPECT_EQ(PasteItem::scaleImageToMaxHeightAndWidth({50, 20}, 52, 125), QSizeF(50, 20));
    // Height would allow a factor of 52 / 100 = 0.52, but width only 125 / 1000 = 0.125. The
    // smaller one is used for both sides, which keeps the proportions: 125 x 12.5.
    const QSizeF wide = PasteItem::scaleImageToMaxHeightAndWidth({1000, 100}, 52, 125);
    EXPECT_DOUBLE_EQ(wide.width(), 125);
    EXPECT_DOUBLE_EQ(wide.height(), 12.5);

    // A 400 x 300 picture in a modern 133 x 60 cell: fitted 52 high, centred in the inner rectangle.
    cell.setClipboard(test::imageRecord(400, 300), 0, {});
    const PasteItem::Layout layout = cell.layoutForSize(cell.size());
    // The content lies 3 pixels inside the cell on every side: 133 - 6 = 127 and 60 - 6 = 54. The
    // image gets one pixel less all round, so at most 125 x 52.
    EXPECT_EQ(layout.content, QRectF(3, 3, 127, 54));
    EXPECT_DOUBLE_EQ(layout.image.height(), 52);
    // Height decides here: 52 / 300 times 400 is 69.33. Centring leaves (127 - 69.33) / 2 = 28.83
    // on the left, which the layout places at a whole 29.
    EXPECT_NEAR(layout.image.width(), 69.33, 0.01);
    EXPECT_DOUBLE_EQ(layout.image.left() - layout.content.left(), 29);
    EXPECT_DOUBLE_EQ(layout.image.top(), 4);

    cell.setClipboard(test::imageRecord(50, 20), 0, {});
    EXPECT_EQ(cell.layoutForSize(cell.size()).image.size(), QSizeF(50, 20));
}

TEST_F(PasteItemTest, AdornmentPlacementByStyle)
{
    // A locked, labelled number has all four adornments, so every rectangle can be checked.
    cell.setClipboard(test::locked(test::labelled(test::textRecord("5", MatchType::Number), "a label")), 0, {});
    const auto modern = cell.layoutForSize(cell.size());
    // Modern adornments keep 2 pixels from the edge: 115 + 16 = 131 = 133 - 2, and 42 + 16 = 58 =
    // 60 - 2.
    EXPECT_EQ(modern.digit, QRectF(115, 42, 16, 16));
    EXPECT_EQ(modern.mark, QRectF(2, 42, 16, 16));
    EXPECT_EQ(modern.lock, QRectF(115, 2, 16, 16));
    EXPECT_DOUBLE_EQ(modern.label.right(), 131 - 20) << "the label ends left of the digit";
    EXPECT_DOUBLE_EQ(modern.label.bottom(), 58);

    // The layout reads this setting each time, so the record need not be set again.
    appearance.gShowGridAdornments = false;
    const auto bare = cell.layoutForSize(cell.size());
    EXPECT_TRUE(bare.digit.isEmpty() && bare.mark.isEmpty() && bare.lock.isEmpty() && bare.label.isEmpty());

    // Adornments are still switched off at this point, which is what makes the checks for the
    // classic style meaningful.
    cell.setCellGridStyle(PasteItem::Classic);
    const auto classic = cell.layoutForSize(cell.size());
    EXPECT_EQ(classic.content, QRectF(20, 0, 113, 60)) << "classic cells keep a strip for the adornments";
    EXPECT_EQ(classic.digit, QRectF(1, 1, 16, 16));
    EXPECT_EQ(classic.mark, QRectF(1, 43, 16, 16));
    EXPECT_EQ(classic.lock, QRectF(4, 24, 9, 11));
    EXPECT_FALSE(classic.label.isEmpty()) << "classic cells always show adornments";
    // The lock sits between the digit, which ends at 17, and the mark, which starts 17 above the
    // bottom. At height 32 that is 15, so there is no gap. At height 48 it is 31, and the 14
    // pixels between hold a lock 11 high.
    EXPECT_TRUE(cell.layoutForSize(QSizeF(74, 32)).lock.isEmpty()) << "no room for the lock in the smallest cells";
    EXPECT_FALSE(cell.layoutForSize(QSizeF(100, 48)).lock.isEmpty());
}

TEST_F(PasteItemTest, LabelBoxStaysInsideTheFreeWidth)
{
    cell.setClipboard(test::labelled(test::textRecord("5", MatchType::Number), "ok"), 0, {});
    const QRectF shortBox = cell.layoutForSize(cell.size()).label;
    // Fonts differ between machines, so the expected size is measured with the label's own font
    // and not written as a number.
    const QFontMetricsF metrics(appearance.gLabelAttributes.font);
    // The label is set with a space on each side and one more pixel of width; the tolerance allows
    // for rounding.
    EXPECT_NEAR(shortBox.width(), metrics.horizontalAdvance(str(" ok ")) + 1, 1.0);
    EXPECT_DOUBLE_EQ(shortBox.height(), metrics.lineSpacing());

    cell.setCellLabel(str("a label far too long to fit on one line of a cell of this size"));
    const QRectF longBox = cell.layoutForSize(cell.size()).label;
    // 129 is the cell's width without its 2 pixel margins. Taking 20 for the mark and 20 for the
    // digit leaves 89.
    EXPECT_LE(longBox.width(), 129 - 20 - 20);
    EXPECT_GT(longBox.height(), metrics.lineSpacing()) << "a long label wraps";
}

TEST_F(PasteItemTest, FrameColourPrecedence)
{
    // The top edge of the modern frame, away from the corners.
    const auto frameColour = [this] { return render().pixel(66, 2); };
    cell.setClipboard(test::textRecord("x"), 0, {});
    // pixel() includes the alpha value and QColor::rgb() is fully opaque, so the frame must be
    // painted without transparency to match.
    EXPECT_EQ(frameColour(), appearance.frameColor.rgb());
    cell.setCellHighlightColor(appearance.searchFoundHighlightColor);
    EXPECT_EQ(frameColour(), appearance.searchFoundHighlightColor.rgb());
    appearance.gSelectMode = true;
    // The search colour set above is still in place, so both apply at once and the selection has
    // to win. Select mode is switched on first, as a selection does not show without it.
    cell.setSelected(true);
    EXPECT_EQ(frameColour(), appearance.selectedFrameColor.rgb()) << "selection shows over a search hit";
}

TEST_F(PasteItemTest, InsertionBarSides)
{
    cell.setClipboard(test::textRecord("x"), 0, {});
    cell.setCellBorderType(PasteItem::InsertBefore);
    QImage image = render();
    // Columns 1 and 131 mirror each other in a cell 133 wide, and row 30 is half its height, away
    // from the corners.
    EXPECT_EQ(image.pixelColor(1, 30), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(131, 30), QColor(Qt::black));
    // The new border type replaces the old one, so the bar on the left must be gone as well.
    cell.setCellBorderType(PasteItem::InsertAfter);
    image = render();
    EXPECT_EQ(image.pixelColor(131, 30), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(1, 30), QColor(Qt::black));
}

TEST_F(PasteItemTest, BlankAndUnknownStylesDrawNothing)
{
    // A locked text gives the cell both words and an adornment that it could wrongly draw.
    cell.setClipboard(test::locked(test::textRecord("visible")), 0, {});
    const auto drawsNothing = [this] {
        const QImage image = render();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != 0)
                    return false;
        return true;
    };
    // Shows that the cell does paint in its normal state; otherwise the checks below would pass
    // even if render() never drew anything.
    EXPECT_FALSE(drawsNothing());
    cell.setCellBlank(true);
    EXPECT_TRUE(drawsNothing());
    // Blank is switched off again, so that an empty image can only come from the unknown style.
    cell.setCellBlank(false);
    cell.setCellGridStyle(7);
    EXPECT_TRUE(drawsNothing());
}

} // namespace
} // namespace quillbox
