/*
 * Builds clipboard entries in memory for code that draws or tests the grid. The basic builders
 * make an entry from plain text, HTML or a generated PNG and set its match type; the decorators
 * take an entry, change it and return it, so calls can be nested. The sample list is put together
 * from both. Nothing is shared between calls.
 */
#pragma once

#include "core/recognition/MatchType.h"
#include "core/records/ClipboardEntry.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillbox::test {

// Literals are read as UTF-8, so they may hold characters outside ASCII.
inline QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// The match type is the caller's word: nothing here compares it with the text.
inline ClipboardEntry textRecord(const char *text, MatchType type = MatchType::PlainText)
{
    ClipboardEntry entry {str(text)};
    entry.setMatchType(toInt(type));
    return entry;
}

// Text and markup are passed separately and must be kept in step by the caller.
inline ClipboardEntry htmlRecord(const char *text, const char *html)
{
    ClipboardEntry entry {AttributedString::fromHtml(str(text), QByteArray(html))};
    entry.setMatchType(toInt(MatchType::MultipleWords));
    return entry;
}

/// PNG data of a small landscape picture, so that a thumbnail is recognisable.
inline QByteArray pictureData(int width, int height, QColor sky = QColor(120, 180, 240))
{
    // A new QImage holds uninitialised pixels. The gradient covers the whole rectangle, so no
    // separate clearing is needed as long as the sky colour is opaque.
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, sky.lighter(130));
    gradient.setColorAt(1, sky);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 210, 60));
    // The radius depends on the height alone, which keeps the disc round at any aspect ratio: 400
    // by 300 gives centre (300, 90) and radius 36.
    painter.drawEllipse(QPointF(width * 0.75, height * 0.3), height * 0.12, height * 0.12);
    QPainterPath hills;
    // For 400 by 300 the outline climbs from (0, 300) to (0, 210), curves through (220, 210) to
    // (400, 180) and drops to (400, 300). Filling closes it along the bottom edge.
    hills.moveTo(0, height);
    hills.lineTo(0, height * 0.7);
    hills.quadTo(width * 0.3, height * 0.45, width * 0.55, height * 0.7);
    hills.quadTo(width * 0.8, height * 0.9, width, height * 0.6);
    hills.lineTo(width, height);
    painter.setBrush(QColor(70, 150, 80));
    painter.drawPath(hills);
    // Painting has to finish before the image is encoded, since the painter would otherwise stay
    // active until the function returns.
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

inline ClipboardEntry imageRecord(int width, int height, QColor sky = QColor(120, 180, 240))
{
    ClipboardEntry entry {pictureData(width, height, sky)};
    entry.setMatchType(toInt(MatchType::NotText));
    return entry;
}

// The entry comes in by value, so the caller's own one stays unlocked.
inline ClipboardEntry locked(ClipboardEntry entry)
{
    entry.setLocked(true);
    return entry;
}

inline ClipboardEntry labelled(ClipboardEntry entry, const char *label)
{
    entry.setLabel(str(label));
    return entry;
}

/// Twelve clipboards of every kind a grid shows: plain and formatted text,
/// pictures, recognised content, locked and labelled ones.
inline QList<ClipboardEntry> sampleRecords()
{
    // The first text contains "agenda", which the screenshot program passes as its search text,
    // and the count fits its grid of 3 by 4. Change them together.
    return {
        textRecord("Meeting moved to Thursday 3 pm, room 4.12. Bring the printed agenda and the budget figures."),
        htmlRecord("Release notes: fixed crash on start",
            "<p><b>Release notes</b>: fixed <i>crash</i> on "
            "<span style='color:#c0392b'>start</span></p>"),
        imageRecord(400, 300),
        textRecord("+1 (555) 010-4477", MatchType::Number),
        locked(labelled(textRecord("correct horse battery staple"), "wifi")),
        textRecord("https://example.org/docs/getting-started", MatchType::Url),
        locked(imageRecord(160, 80, QColor(240, 150, 110))),
        textRecord("Jane Doe\n12 Orchard Lane\nSpringfield, IL 62701", MatchType::Address3Lines),
        labelled(textRecord("git rebase -i HEAD~3", MatchType::MultipleWords), "git"),
        textRecord("apples\noranges\npears\nplums", MatchType::MultipleItems),
        textRecord("AB12-CD34-EF56", MatchType::MultipleFields),
        locked(htmlRecord("Invoice total 1,240.00 EUR",
            "<p style='font-size:small'>Invoice total "
            "<b style='color:#2e7d32'>1,240.00 EUR</b></p>")),
    };
}

} // namespace quillbox::test
