#include "platform/PasteboardMimeTypes.h"

#include "platform/PasteboardTypes.h"

#include <iterator>

namespace quillbox::PasteboardMimeTypes {

namespace {

struct Name
{
    QLatin1StringView stored;
    QLatin1StringView mime;
};

// One MIME type per stored type; the file list's two stored forms share one.
constexpr Name Names[] = {
    {PasteboardTypes::PlainText, QLatin1StringView("text/plain")},
    {PasteboardTypes::Html, QLatin1StringView("text/html")},
    {PasteboardTypes::Rtf, QLatin1StringView("text/rtf")},
    {PasteboardTypes::Png, QLatin1StringView("image/png")},
    {PasteboardTypes::Tiff, QLatin1StringView("image/tiff")},
    {PasteboardTypes::Pdf, QLatin1StringView("application/pdf")},
    {PasteboardTypes::FileUrl, UriList},
    {PasteboardTypes::FileNames, UriList},
    {PasteboardTypes::Concealed, QLatin1StringView("x-kde-passwordManagerHint")},
};

// MIME types compare without case, spaces and parameters ("text/plain;
// charset=UTF-8" is text/plain); other names exactly.
QString normalized(const QString &name)
{
    if (!name.contains(QLatin1Char('/')))
        return name.trimmed();
    return name.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

} // namespace

QString forStoredType(const QString &type)
{
    for (const Name &name : Names) {
        if (name.stored == type)
            return QString(name.mime);
    }
    return type;
}

QStringList storedTypesFor(const QString &name)
{
    const QString wanted = normalized(name);
    if (wanted == QLatin1StringView("application/rtf"))
        return {QString(PasteboardTypes::Rtf)};
    QStringList stored;
    for (const Name &known : Names) {
        if (known.mime == wanted || known.stored == wanted)
            stored.append(QString(known.stored));
    }
    // A stored file-list name asks for the file list, whichever form holds it.
    if (stored.size() == 1 && forStoredType(stored.first()) == UriList)
        stored = storedTypesFor(QString(UriList));
    return stored.isEmpty() ? QStringList {name} : stored;
}

} // namespace quillbox::PasteboardMimeTypes
