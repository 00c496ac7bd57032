/*
 * Checks what PasteEngine::itemsToWrite makes of a record's items. Each row of a table gives the
 * items and the plain text expected on each item that comes back. The helper reduces the result to
 * one string per item, so a single comparison covers the number of items, their order and their
 * texts. An inner loop then compares the representations that went in with those that came out.
 */
#include "core/paste/PasteEngine.h"
#include "platform/PasteboardTypes.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

namespace Types = PasteboardTypes;

/// The plain text each written item carries, "-" for none.
QStringList plainTexts(const QList<PasteboardItem> &items)
{
    QStringList texts;
    for (const PasteboardItem &item : items)
        texts.append(
            item.hasType(Types::PlainText) ? QString::fromUtf8(item.data(Types::PlainText)) : QStringLiteral("-"));
    return texts;
}

TEST(WrittenItems, FormattedTextWithoutPlainTextGetsItsTextOffered)
{
    // The raw string keeps the RTF backslashes as written. \'e9 is the byte E9, which is é in the
    // ANSI code page, and \par ends the paragraph, so the text must come out as "café", a line
    // feed and "next", without the font name.
    const QByteArray rtf = R"({\rtf1\ansi{\fonttbl\f0 Helvetica;}\f0 caf\'e9\par next})";
    const struct
    {
        const char *what;
        QList<PasteboardItem> items;
        QStringList plain;
    } cases[] = {
        {"HTML alone", {{{QString(Types::Html), "<p>a&nbsp;<b>b</b></p><img src=\"file:///dev/zero\">"}}},
            {QStringLiteral("a b")}},
        {"RTF alone", {{{QString(Types::Rtf), rtf}}}, {QStringLiteral("café\nnext")}},
        {"every item of a record without plain text",
            {{{QString(Types::Html), "<i>one</i>"}}, {{QString(Types::Html), "two"}}},
            {QStringLiteral("one"), QStringLiteral("two")}},
        {"a record with plain text keeps it, in any item",
            {{{QString(Types::Html), "<i>one</i>"}}, {{QString(Types::PlainText), "mine"}}},
            {QStringLiteral("-"), QStringLiteral("mine")}},
        {"a picture has no text", {{{QString(Types::Html), "<img src=\"a.png\">"}}, {{QString(Types::Png), "png"}}},
            {QStringLiteral("-"), QStringLiteral("-")}},
        {"damaged RTF gives none", {{{QString(Types::Rtf), "not rtf"}}}, {QStringLiteral("-")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<PasteboardItem> written = PasteEngine::itemsToWrite(ClipboardItems(c.items));
        EXPECT_EQ(plainTexts(written), c.plain);
        // The formatted forms themselves go out as they were.
        for (qsizetype i = 0; i < c.items.size(); ++i) {
            for (const auto &[type, data] : c.items[i].representations())
                EXPECT_EQ(written[i].data(type), data);
        }
    }
}

} // namespace
} // namespace quillbox
