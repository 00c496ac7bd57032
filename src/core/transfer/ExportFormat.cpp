/*
 * Maps export kinds to file name extensions and file chooser patterns, maps file names back to
 * kinds, and works out which kinds a record can be written as. The lookup by name compares against
 * extension(), so both directions share one table of extensions. The list of kinds is built from
 * the types of the record's items, in a fixed order with the whole record in front.
 */
#include "core/transfer/ExportFormat.h"

#include "core/records/ClipboardEntry.h"
#include "platform/PasteboardTypes.h"

#include <QFileInfo>

namespace quillbox {

namespace Types = PasteboardTypes;

namespace {

// forFileName() recognises the kinds in this list, so a new enumerator has to be added here as
// well as to both switches.
constexpr ExportFormat kAll[] = {
    ExportFormat::Clipboard, ExportFormat::Text, ExportFormat::Html, ExportFormat::Rtf, ExportFormat::Png};

bool hasType(const QList<ClipboardItem> &items, QLatin1StringView type)
{
    for (const ClipboardItem &item : items) {
        if (item.hasType(QString(type)))
            return true;
    }
    return false;
}

} // namespace

QLatin1StringView ExportFormats::extension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Clipboard:
        return QLatin1StringView("qbe");
    case ExportFormat::Text:
        return QLatin1StringView("txt");
    case ExportFormat::Html:
        return QLatin1StringView("html");
    case ExportFormat::Rtf:
        return QLatin1StringView("rtf");
    case ExportFormat::Png:
        return QLatin1StringView("png");
    }
    return {};
}

QString ExportFormats::filter(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Clipboard:
        return QStringLiteral("Quillbox clipboard (*.qbe)");
    case ExportFormat::Text:
        return QStringLiteral("Text (*.txt)");
    case ExportFormat::Html:
        return QStringLiteral("HTML (*.html *.htm)");
    case ExportFormat::Rtf:
        return QStringLiteral("Rich text (*.rtf)");
    case ExportFormat::Png:
        return QStringLiteral("PNG image (*.png)");
    }
    return {};
}

std::optional<ExportFormat> ExportFormats::forFileName(const QString &fileName)
{
    // The suffix is what follows the last dot, so "notes.old.TXT" gives "txt"; a name without a
    // dot gives an empty suffix, which matches no kind.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1StringView("htm"))
        return ExportFormat::Html;
    for (const ExportFormat format : kAll) {
        if (suffix == extension(format))
            return format;
    }
    return std::nullopt;
}

QList<ExportFormat> ExportFormats::available(const ClipboardEntry &record)
{
    QList<ExportFormat> formats {ExportFormat::Clipboard};
    // A record that displays an image skips this branch and is judged by its item types below.
    if (record.displayOnlyAsUnformatted() && !record.displaysImage()) {
        formats.append(ExportFormat::Text);
        return formats;
    }
    if (!record.items())
        return formats;
    const QList<ClipboardItem> typed = record.items()->asTypeMap();
    // HTML or RTF alone is enough for a text export: a record with just HTML yields Clipboard,
    // Text, Html.
    if (hasType(typed, Types::PlainText) || hasType(typed, Types::Html) || hasType(typed, Types::Rtf))
        formats.append(ExportFormat::Text);
    if (hasType(typed, Types::Html))
        formats.append(ExportFormat::Html);
    if (hasType(typed, Types::Rtf))
        formats.append(ExportFormat::Rtf);
    if (hasType(typed, Types::Png) || hasType(typed, Types::Tiff))
        formats.append(ExportFormat::Png);
    return formats;
}

} // namespace quillbox
