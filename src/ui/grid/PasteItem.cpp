/*
 * Fills, measures and paints one grid cell. setClipboard pushes a record through the setters,
 * which either only schedule a repaint or, when the text, the picture or the room for it may
 * change, also mark the cached pixmap stale. paintEvent takes every position from layoutForSize,
 * rebuilds the pixmap if it no longer matches, and then draws background, pixmap, adornments and
 * frames around it. Colours, fonts and switches are read through the shared GridAppearance
 * pointer, which has to stay valid as long as the cell.
 */
#include "ui/grid/PasteItem.h"

#include "core/recognition/ContentRecognizer.h"
#include "core/recognition/MatchType.h"
#include "core/store/OfflineTextDocument.h"
#include "ui/grid/CellArtwork.h"
#include "ui/grid/GridAppearance.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace quillbox {

namespace {

// A cell shows a few lines; laying out more text than it can show only costs time.
constexpr qsizetype MaxShownCharacters = 1200;
// Larger HTML is shown as its plain text: parsing it would stall a refresh.
constexpr qsizetype MaxHtmlBytes = 256 * 1024;
constexpr double CornerRadius = 10.0;
// Wide enough for a classic badge: 1 pixel of margin and 16 of badge end at 17, inside the 20.
constexpr double ClassicStrip = 20.0;
constexpr double ClassicBadge = 16.0;
constexpr double InsertionBarWidth = 3.0;
constexpr double TextPadding = 2.0;

QString shownPart(const QString &text)
{
    return text.size() > MaxShownCharacters ? text.left(MaxShownCharacters) : text;
}

// The label broken into lines no wider than maxWidth, and the widest line's width.
struct WrappedLabel
{
    QStringList lines;
    double width = 0;
    double lineHeight = 0;
};

// Used twice for each label, by layoutForSize to size the box and by paintEvent to draw the lines,
// so both have to pass the same font.
WrappedLabel wrapLabel(const QString &label, const QFont &font, double maxWidth)
{
    WrappedLabel wrapped;
    const QFontMetricsF metrics(font);
    wrapped.lineHeight = metrics.lineSpacing();
    // The box keeps a space's width of room on both sides of its text.
    const double padding = metrics.horizontalAdvance(QLatin1Char(' '));
    // A cell narrower than its padding and badges would give zero or a negative width; the floor
    // of 1 keeps the line breaking on a positive one.
    const double textWidth = std::max(1.0, maxWidth - 2 * padding);
    QTextLayout layout(label, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textWidth);
        // Trimming drops the space at which a line was broken.
        wrapped.lines.append(label.mid(line.textStart(), line.textLength()).trimmed());
        wrapped.width = std::max(wrapped.width, line.naturalTextWidth());
    }
    layout.endLayout();
    wrapped.width += 2 * padding;
    return wrapped;
}

} // namespace

// The pixmap together with the conditions it was painted under. paintEvent compares size, pixel
// ratio and dark mode itself; anything else that alters the content, such as a new text or font,
// has to clear valid through invalidateContent().
struct PasteItem::Cache
{
    QPixmap content; // text or fitted picture, transparent around it
    QSize size;
    qreal devicePixelRatio = 0;
    bool darkMode = false;
    bool valid = false;
    // Made when text is first drawn, then reused, emptied after each drawing.
    std::unique_ptr<OfflineTextDocument> document;
};

PasteItem::PasteItem(const GridAppearance *appearance, QWidget *parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_cache(std::make_unique<Cache>())
{
    // The grid hit-tests, hovers and drags for its cells.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The cell leaves its corners unpainted, and everything when blank, so Qt has to paint what
    // lies behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Gives the cell a background before its first clipboard. This already reads the appearance,
    // which therefore can't be null.
    displayLock(false);
}

// Defined here because unique_ptr needs the complete Cache type to delete it; the header only
// declares it.
PasteItem::~PasteItem() = default;

// The order matters: the old record is compared before it is replaced, and the text and label are
// set before the search looks at them.
void PasteItem::setClipboard(const ClipboardEntry &record, int index, const CellDisplayOptions &options)
{
    setIndex(index);
    setCellGridStyle(options.useClassicGridDisplay ? Classic : Modern);
    setCellBorderType(NoBorder);
    // A refresh hands most cells the clipboard they already show: keep its laid-out text or picture.
    const bool sameContent = m_hasClipboard && record.displayItem() == m_cellClipboard.displayItem() &&
        options.displayTextClipboardsAsUnformatted == m_shownUnformatted;
    // From here on the values that sameContent was compared with are overwritten, so the
    // comparison can't move below this point.
    m_hasClipboard = true;
    m_shownUnformatted = options.displayTextClipboardsAsUnformatted;
    setCellClipboard(record);
    // Index 0 gets digit 1 and index 8 gets digit 9; index 9, or a negative one, gets 0 and shows
    // no digit.
    setCellDigit(options.showDigits && index >= 0 && index <= 8 ? index + 1 : 0);
    setMatchType(record.matchType());
    displayLock(record.isLocked());
    setSelected(m_appearance->gSelectMode && record.isSelected());

    // Empty when the stored number maps to no known match type; the caveat is then an empty
    // string.
    const auto type = matchTypeFromInt(record.matchType());
    const auto caveat = [&](ContentRecognizer::DisplayKind kind) {
        return type ? ContentRecognizer::recognitionCaveat(*type, kind) : QString();
    };
    const auto &item = record.displayItem();
    if (const auto *bytes = std::get_if<QByteArray>(&item)) {
        setCellRecognitionCaveat(caveat(ContentRecognizer::DisplayKind::Image));
        if (!sameContent) {
            // Data that can't be decoded gives a null image. The text is cleared too, so the cell
            // then shows nothing of the clipboard it held before.
            setCellImage(QImage::fromData(*bytes));
            setStringValue(QString());
        }
    } else if (sameContent) {
        // The match type can change while the text stays the same, so the caveat is renewed even
        // when the content is kept.
        setCellRecognitionCaveat(caveat(ContentRecognizer::DisplayKind::Text));
    } else {
        setCellRecognitionCaveat(caveat(ContentRecognizer::DisplayKind::Text));
        // paintEvent prefers a picture to text, so a picture left from the previous clipboard
        // would hide the new text.
        setCellImage(QImage());
        const auto *formatted = std::get_if<AttributedString>(&item);
        if (formatted && !options.displayTextClipboardsAsUnformatted)
            setAttributedStringValue(*formatted);
        else
            setStringValue(record.shownText());
    }
    // These are assigned even when the record has none, so that nothing of the previous clipboard
    // remains.
    setCellToolTipImagePath(record.toolTipImagePath().value_or(QString()));
    setCellToolTipImage(record.toolTipImageData() ? QImage::fromData(*record.toolTipImageData()) : QImage());
    setCellTextRepresentation(record.textRepresentation().value_or(QString()));
    setCellLabel(record.label());

    // An invalid colour means no highlight, so a cell that no longer matches loses its mark here.
    // The search target is tested first and keeps its own colour even if its text matches as well.
    QColor highlight;
    if (options.searchTargetIndex >= 0 && index == options.searchTargetIndex) {
        highlight = m_appearance->searchTargetHighlightColor;
    } else if (!options.searchFor.isEmpty()) {
        // For a picture only the label is searched.
        const bool inText = !record.displaysImage() && stringValue().contains(options.searchFor, Qt::CaseInsensitive);
        if (inText || m_cellLabel.contains(options.searchFor, Qt::CaseInsensitive))
            highlight = m_appearance->searchFoundHighlightColor;
    }
    setCellHighlightColor(highlight);
}

// Only a repaint is scheduled; the pixmap survives, so a blinking cell is not laid out again.
void PasteItem::setCellBlank(bool blank)
{
    if (m_cellBlank == blank)
        return;
    m_cellBlank = blank;
    update();
}

void PasteItem::setKeyboardCurrent(bool current)
{
    if (m_keyboardCurrent == current)
        return;
    m_keyboardCurrent = current;
    update();
}

void PasteItem::setCellBorderType(int type)
{
    if (m_cellBorderType == type)
        return;
    m_cellBorderType = type;
    update();
}

// The styles give the content different room: a 100 by 80 cell leaves 94 by 74 in Modern, but 100
// by 80 in Classic, or 80 by 80 with the strip.
void PasteItem::setCellGridStyle(int style)
{
    if (m_cellGridStyle == style)
        return;
    m_cellGridStyle = style;
    invalidateContent();
}

// There is no comparison with the old image, so each call forces a rebuild; setClipboard skips it
// for unchanged content.
void PasteItem::setCellImage(QImage image)
{
    m_cellImage = std::move(image);
    invalidateContent();
}

void PasteItem::setCellDigit(int digit)
{
    if (m_cellDigit == digit)
        return;
    m_cellDigit = digit;
    // The classic style gives up a strip for adornments, which moves the content.
    invalidateContent();
}

// The pixmap is transparent around its content, so a new background needs no rebuild.
void PasteItem::setCellBackgroundColor(const QColor &color)
{
    m_cellBackgroundColor = color;
    update();
}

void PasteItem::setCellHighlightColor(const QColor &color)
{
    m_cellHighlightColor = color;
    update();
}

void PasteItem::setCellLabel(QString label)
{
    m_cellLabel = std::move(label);
    update();
}

void PasteItem::setStringValue(const QString &text)
{
    m_plainText = text;
    m_formattedText = AttributedString();
    m_hasFormattedText = false;
    invalidateContent();
}

// The plain text is kept beside the formatted one, for searching and as the fallback when the
// formatting isn't drawn.
void PasteItem::setAttributedStringValue(const AttributedString &text)
{
    m_plainText = text.text();
    m_formattedText = text;
    m_hasFormattedText = true;
    invalidateContent();
}

QString PasteItem::stringValue() const
{
    return m_plainText;
}

void PasteItem::setMatchType(qint64 matchType)
{
    m_matchType = matchType;
    // The number is stored even outside this range: 12 after 8 leaves the type at 12 and the mark
    // at 'U'.
    if (matchType >= -2 && matchType <= InertMatchType) {
        const char mark = recognitionMarkForMatchType(matchType);
        if (mark != m_typeMark) {
            m_typeMark = mark;
            // In the classic style a mark appearing or vanishing can add or remove the strip and
            // so move the content.
            invalidateContent();
        }
    }
}

qint64 PasteItem::matchType() const
{
    return m_selected ? SelectedMatchType : m_matchType;
}

void PasteItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// The background is set even when the lock state is unchanged, so a refresh also picks up a switch
// of dark mode.
void PasteItem::displayLock(bool locked)
{
    if (m_lockDisplayed != locked)
        invalidateContent();
    m_lockDisplayed = locked;
    setCellBackgroundColor(m_appearance->backgroundColor(locked));
}

// Types 5 and 6 share a letter, while 4 has none, like 0, 9 and negative values. With 0,
// layoutForSize leaves the mark's rectangle empty and reserves no room for it.
char PasteItem::recognitionMarkForMatchType(qint64 matchType)
{
    switch (matchType) {
    case 1:
        return 'N';
    case 2:
        return 'F';
    case 3:
        return 'W';
    case 5:
    case 6:
        return 'A';
    case 7:
        return 'M';
    case 8:
        return 'U';
    default:
        return 0;
    }
}

QSizeF PasteItem::scaleImageToMaxHeightAndWidth(QSizeF imageSize, double maxHeight, double maxWidth)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    // Also returns empty sizes unchanged, which keeps zero out of the divisions below.
    if ((h <= maxHeight && w <= maxWidth) || h <= 0 || w <= 0)
        return imageSize;
    // Fits the height first, then the width if still too wide. With limits of 60 high and 100
    // wide, 400 by 300 becomes 80 by 60; 400 by 100 first becomes 240 by 60, then 100 by 25.
    double height = maxHeight;
    double width = w * maxHeight / h;
    if (width > maxWidth) {
        height = maxHeight * maxWidth / width;
        width = maxWidth;
    }
    return {width, height};
}

bool PasteItem::adornmentsShown() const
{
    return m_cellGridStyle == Classic || m_appearance->gShowGridAdornments;
}

// Computes the geometry without painting. A rectangle left empty tells paintEvent to skip that
// piece, and an unknown grid style leaves them all empty.
PasteItem::Layout PasteItem::layoutForSize(QSizeF size) const
{
    Layout layout;
    const QRectF bounds(QPointF(0, 0), size);
    const bool adorn = adornmentsShown();
    const bool hasMark = m_typeMark != 0;
    const bool hasDigit = m_cellDigit > 0;
    // Centres the picture across but keeps it at the top, 1 pixel down. In an area 100 by 60, a
    // 400 by 300 picture is fitted into 98 by 58, becomes about 77.3 wide and starts at x = 12,
    // rounded up from 11.3.
    const auto fitImage = [&](const QRectF &area) {
        if (m_cellImage.isNull())
            return QRectF();
        const QSizeF fitted = scaleImageToMaxHeightAndWidth(m_cellImage.size(), area.height() - 2, area.width() - 2);
        return QRectF(
            area.x() + std::ceil((area.width() - fitted.width()) / 2), area.y() + 1, fitted.width(), fitted.height());
    };
    // The box sits at the bottom right and grows upward by one line height for each line; the
    // reserves keep it clear of badges in the bottom corners.
    const auto labelBox = [&](const QRectF &area, double leftReserve, double rightReserve) {
        if (m_cellLabel.isEmpty())
            return QRectF();
        const double available = area.width() - leftReserve - rightReserve;
        const WrappedLabel wrapped = wrapLabel(m_cellLabel, m_appearance->gLabelAttributes.font, available);
        // The extra pixel makes the second wrapping, in paintEvent, break at the same places
        // despite rounding. With 100 available and a space 4 wide, lines may be 92; if the widest
        // is 60, the box is 69 and the text is wrapped again at 61.
        const double w = std::min(wrapped.width + 1, available);
        const double h = wrapped.lineHeight * static_cast<double>(wrapped.lines.size());
        const double right = area.right() - rightReserve;
        return QRectF(right - w, area.bottom() - h, w, h);
    };

    if (m_cellGridStyle == Modern) {
        const QRectF r = bounds.adjusted(2, 2, -2, -2);
        const QRectF r2 = r.adjusted(1, 1, -1, -1);
        // Badges and label lie over the content here and take no room from it, so switching
        // adornments on or off needs no rebuild.
        layout.content = r2;
        layout.image = fitImage(r2);
        if (adorn) {
            const double b = CellArtwork::BadgeSize;
            if (hasDigit)
                layout.digit = QRectF(r.right() - b, r.bottom() - b, b, b);
            if (hasMark)
                layout.mark = QRectF(r.left(), r.bottom() - b, b, b);
            if (m_lockDisplayed)
                layout.lock = QRectF(r.right() - b, r.top(), b, b);
            layout.label = labelBox(r, hasMark ? b + 4 : 0, hasDigit ? b + 4 : 0);
        }
    } else if (m_cellGridStyle == Classic) {
        // The lock counts even in a cell too low to draw it, so its content still starts at x =
        // 20.
        const bool strip = hasDigit || hasMark || m_lockDisplayed;
        layout.content = bounds.adjusted(strip ? ClassicStrip : 0, 0, 0, 0);
        layout.image = fitImage(layout.content);
        if (hasDigit)
            layout.digit = QRectF(1, 1, ClassicBadge, ClassicBadge);
        if (hasMark)
            layout.mark = QRectF(1, size.height() - 17, ClassicBadge, ClassicBadge);
        // At height 48 the digit ends at 17, the lock spans 18 to 29 and the mark starts at 31; in
        // a much lower cell they would overlap.
        if (m_lockDisplayed && size.height() >= 48)
            layout.lock = QRectF(4, size.height() / 2 - 6, 9, 11);
        layout.label = labelBox(bounds, hasMark ? ClassicBadge + 4 : 0, 0);
    }
    return layout;
}

// Only marks the pixmap stale and schedules a repaint, so the many setter calls of one refresh
// cost a single rebuild.
void PasteItem::invalidateContent()
{
    m_cache->valid = false;
    update();
}

void PasteItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cache->valid = false;
}

// Works in two stages: first the content pixmap, if stale, then the cell itself. Later drawing
// covers earlier, so the order of the second stage decides what stays visible.
void PasteItem::paintEvent(QPaintEvent *)
{
    if (m_cellBlank || (m_cellGridStyle != Modern && m_cellGridStyle != Classic))
        return;
    const GridAppearance &look = *m_appearance;
    const Layout layout = layoutForSize(size());
    const QRectF bounds(rect());
    const qreal dpr = devicePixelRatioF();

    // The text or picture is laid out once per content change and kept as a pixmap.
    Cache &cache = *m_cache;
    const QSize contentSize = layout.content.size().toSize();
    // Dark mode is part of the test because the text colour is painted into the pixmap, and the
    // pixel ratio because a pixmap made for another screen would be blurred.
    if (!cache.valid || cache.size != contentSize || cache.devicePixelRatio != dpr ||
        cache.darkMode != look.gDarkMode) {
        cache.size = contentSize;
        cache.devicePixelRatio = dpr;
        cache.darkMode = look.gDarkMode;
        // In device pixels: 94 by 74 at a ratio of 1.5 gives 141 by 111. The minimum of 1 avoids a
        // null pixmap, which can't be painted on.
        cache.content = QPixmap(
            QSize(std::max(1, qRound(contentSize.width() * dpr)), std::max(1, qRound(contentSize.height() * dpr))));
        // Set before the painter is made, so that drawing below uses logical coordinates.
        cache.content.setDevicePixelRatio(dpr);
        cache.content.fill(Qt::transparent);
        QPainter p(&cache.content);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A picture wins over text, and formatted text is drawn only if its plain text isn't
        // empty.
        if (!m_cellImage.isNull()) {
            // The layout is in cell coordinates, while the pixmap starts at the content's corner:
            // in Modern, y = 4 becomes 1.
            const QRectF target = layout.image.translated(-layout.content.topLeft());
            p.drawImage(target, m_cellImage);
        } else if (!m_plainText.isEmpty()) {
            if (!cache.document)
                cache.document = std::make_unique<OfflineTextDocument>();
            OfflineTextDocument &doc = *cache.document;
            doc.setDocumentMargin(TextPadding);
            doc.setDefaultFont(look.cellFont);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            doc.setDefaultTextOption(option);
            // Other rich types and HTML over 262144 bytes take the plain branch, cut at 1200
            // characters; HTML drawn with its styling is not cut.
            const bool html = m_hasFormattedText && m_formattedText.richType() == QLatin1StringView("public.html") &&
                m_formattedText.richData().size() <= MaxHtmlBytes;
            if (html)
                doc.setHtml(QString::fromUtf8(m_formattedText.richData()));
            else
                doc.setPlainText(shownPart(m_plainText));
            // Without a width the document would not wrap its lines.
            doc.setTextWidth(contentSize.width());
            QAbstractTextDocumentLayout::PaintContext context;
            // Applies to text without a colour of its own; colours set in the HTML stay.
            context.palette.setColor(QPalette::Text, look.gDarkMode ? look.darkTextColor : look.textColor);
            context.clip = QRectF(QPointF(0, 0), contentSize);
            p.setClipRect(context.clip);
            doc.documentLayout()->draw(&p, context);
            // The document is only needed for layout; keep memory per cell small.
            doc.clear();
        }
        cache.valid = true;
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(bounds);
    // Selection outranks a highlight, and a highlight outranks the ordinary frame.
    const bool selectedFrame = look.gSelectMode && m_selected;
    const QColor frame = selectedFrame   ? look.selectedFrameColor
        : m_cellHighlightColor.isValid() ? m_cellHighlightColor
                                         : look.frameColor;

    const auto drawLabel = [&](bool rounded) {
        if (layout.label.isEmpty())
            return;
        const auto &attrs = look.gLabelAttributes;
        painter.save();
        if (rounded) {
            QPainterPath clip;
            // Half the height is the limit for a low box: 14 high gives a radius of 7, 30 high
            // gives 10.
            const double radius = std::min(CornerRadius, layout.label.height() / 2);
            clip.addRoundedRect(layout.label, radius, radius);
            painter.setClipPath(clip, Qt::IntersectClip);
        }
        painter.fillRect(layout.label, attrs.background);
        painter.setFont(attrs.font);
        painter.setPen(attrs.foreground);
        const WrappedLabel wrapped = wrapLabel(m_cellLabel, attrs.font, layout.label.width());
        const double padding = QFontMetricsF(attrs.font).horizontalAdvance(QLatin1Char(' '));
        double y = layout.label.top();
        for (const QString &line : wrapped.lines) {
            // The height of 2000 keeps a line from being cut by its own rectangle; the painter's
            // clip still ends it at the cell's edge.
            painter.drawText(QRectF(layout.label.left() + padding, y, layout.label.width() - padding, 2000),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
            y += wrapped.lineHeight;
        }
        painter.restore();
    };
    const auto drawBadges = [&](bool modernLock) {
        if (!layout.digit.isEmpty())
            CellArtwork::paintBadge(
                painter, layout.digit, QString::number(m_cellDigit), QColor(70, 70, 70, 220), Qt::white);
        if (!layout.mark.isEmpty())
            CellArtwork::paintBadge(
                painter, layout.mark, QString(QLatin1Char(m_typeMark)), CellArtwork::markColor(m_typeMark), Qt::white);
        if (!layout.lock.isEmpty()) {
            if (modernLock)
                CellArtwork::paintLockBadge(painter, layout.lock);
            else
                CellArtwork::paintLock(painter, layout.lock, QColor(150, 40, 35));
        }
    };

    if (m_cellGridStyle == Modern) {
        const QRectF r = bounds.adjusted(2, 2, -2, -2);
        // The pen is 2 wide and centred on the edge at 2, so it covers 1 to 3, and the background
        // below begins at 3.
        painter.setPen(QPen(frame, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r, CornerRadius, CornerRadius);
        const QRectF r2 = r.adjusted(1, 1, -1, -1);
        // The rounded clip has to be undone before the badges are drawn, since they reach into the
        // corners.
        painter.save();
        if (m_cellBackgroundColor.isValid()) {
            QPainterPath clip;
            clip.addRoundedRect(r2, CornerRadius, CornerRadius);
            painter.setClipPath(clip, Qt::IntersectClip);
            painter.fillRect(r2, m_cellBackgroundColor);
        }
        painter.drawPixmap(layout.content.topLeft(), cache.content);
        painter.restore();
        if (look.gShowGridAdornments) {
            drawBadges(true);
            drawLabel(true);
        }
    } else {
        if (m_cellBackgroundColor.isValid())
            painter.fillRect(bounds, m_cellBackgroundColor);
        painter.drawPixmap(layout.content.topLeft(), cache.content);
        drawBadges(false);
        drawLabel(false);
        // Without antialiasing the one-pixel lines stay sharp.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(frame, 1));
        // A second rectangle one pixel further in makes a highlighted frame two pixels thick; a
        // selected cell keeps the single line.
        if (!selectedFrame && m_cellHighlightColor.isValid())
            painter.drawRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5));
        painter.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    }

    if (m_cellBorderType == InsertBefore || m_cellBorderType == InsertAfter) {
        // In a cell 100 wide, the bar starts at 0 for InsertBefore and at 97 for InsertAfter.
        const double x = m_cellBorderType == InsertBefore ? bounds.left() : bounds.right() - InsertionBarWidth;
        painter.fillRect(QRectF(x, bounds.top(), InsertionBarWidth, bounds.height()), look.contrastColor());
    }
    if (m_keyboardCurrent) {
        // Wider than any other frame, in the desktop's selection colour, so it
        // reads as the keyboard's place over search marks and selections.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        // The inset of 1.5 is half the pen's width, which keeps the whole stroke inside the cell.
        painter.drawRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), CornerRadius, CornerRadius);
    }
}

} // namespace quillbox
