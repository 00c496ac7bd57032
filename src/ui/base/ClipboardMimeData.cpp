/*
 * Builds a record's drag data by translating each item's type names to MIME names through a fixed
 * table. File URLs are gathered across all items and written once after the loop, while other
 * types are stored as they are met. The plain-text fallback comes last because it depends on which
 * formats the items brought.
 */
#include "ui/base/ClipboardMimeData.h"

#include <QMimeData>

#include <algorithm>
#include <array>
#include <utility>

namespace quillbox {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kFileUrl = QStringLiteral("public.file-url");

} // namespace

QString mimeTypeForTypeIdentifier(const QString &type)
{
    static const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 8> table {{
        {QLatin1StringView("public.utf8-plain-text"), QLatin1StringView("text/plain;charset=utf-8")},
        {QLatin1StringView("public.html"), QLatin1StringView("text/html")},
        {QLatin1StringView("public.rtf"), QLatin1StringView("text/rtf")},
        {QLatin1StringView("public.png"), QLatin1StringView("image/png")},
        {QLatin1StringView("public.tiff"), QLatin1StringView("image/tiff")},
        {QLatin1StringView("com.adobe.pdf"), QLatin1StringView("application/pdf")},
        {QLatin1StringView("public.file-url"), QLatin1StringView("text/uri-list")},
        {QLatin1StringView("org.nspasteboard.ConcealedType"), QLatin1StringView("x-kde-passwordManagerHint")},
    }};
    for (const auto &[identifier, mime] : table) {
        if (type == identifier)
            return QString(mime);
    }
    // Types captured from X11 under their own MIME name come back as they were.
    return type.contains(QLatin1Char('/')) ? type : QString();
}

QMimeData *mimeDataForItems(const QList<ClipboardItem> &items, const QString &plainText)
{
    auto *data = new QMimeData;
    QByteArray uris;
    for (const ClipboardItem &item : items) {
        for (const QString &type : item.types()) {
            // Must come before the table lookup: the first-item-wins check below would keep only
            // one file's URL.
            if (type == kFileUrl) {
                uris += item.data(type).trimmed() + "\r\n";
                continue;
            }
            const QString mime = mimeTypeForTypeIdentifier(type);
            // The first item decides a type several items share, as a paste would.
            if (!mime.isEmpty() && !data->hasFormat(mime))
                data->setData(mime, item.data(type));
        }
    }
    // Replaces a uri-list that an item brought under its own MIME name.
    if (!uris.isEmpty())
        data->setData(kUriList, uris);
    // Not hasText(): Qt counts a uri-list as text, and file records show names.
    const QStringList formats = data->formats();
    // The prefix match also accepts names with parameters, such as "text/plain;charset=utf-8" from
    // the table.
    const bool hasPlainText = std::any_of(formats.cbegin(), formats.cend(),
        [](const QString &format) { return format.startsWith(QLatin1StringView("text/plain")); });
    if (!hasPlainText && !plainText.isEmpty())
        data->setText(plainText);
    return data;
}

} // namespace quillbox
