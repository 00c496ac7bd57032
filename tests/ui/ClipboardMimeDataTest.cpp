/*
 * Checks the step that turns stored clipboard items into the MIME data other programs read. The
 * name mapping is tried alone, then through mimeDataForItems with file items and with no items.
 */
#include "ui/base/ClipboardMimeData.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

using namespace quillbox;

namespace {

TEST(ClipboardMimeData, TypeIdentifiersBecomeMimeTypes)
{
    // Unlisted names split two ways: one already in MIME form passes through unchanged, while
    // another private type gives an empty string.
    const struct
    {
        const char *type;
        const char *mime;
    } cases[] = {
        {"public.utf8-plain-text", "text/plain;charset=utf-8"},
        {"public.html", "text/html"},
        {"public.png", "image/png"},
        {"public.file-url", "text/uri-list"},
        {"image/webp", "image/webp"}, // captured under its own MIME name
        {"com.example.private", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mimeTypeForTypeIdentifier(QString::fromLatin1(c.type)), QString::fromLatin1(c.mime)) << c.type;
}

TEST(ClipboardMimeData, SeveralFilesBecomeOneUriListAndPlainTextFillsIn)
{
    // The second URL already ends in a line feed, yet the expected list closes both entries with
    // exactly one CRLF.
    const QList<ClipboardItem> files {
        {{QStringLiteral("public.file-url"), QByteArray("file:///tmp/a.txt")}},
        {{QStringLiteral("public.file-url"), QByteArray("file:///tmp/b.txt\n")}},
    };
    // The unique_ptr frees the data here, as no clipboard takes ownership of it.
    const std::unique_ptr<QMimeData> data(mimeDataForItems(files, QStringLiteral("a.txt b.txt")));
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), QByteArray("file:///tmp/a.txt\r\nfile:///tmp/b.txt\r\n"));
    EXPECT_EQ(data->text(), QStringLiteral("a.txt b.txt"));

    // Items that could not be loaded: the record's text alone.
    const std::unique_ptr<QMimeData> fallback(mimeDataForItems({}, QStringLiteral("shown text")));
    EXPECT_EQ(fallback->formats(), QStringList {QStringLiteral("text/plain")});
    EXPECT_EQ(fallback->text(), QStringLiteral("shown text"));
}

} // namespace
