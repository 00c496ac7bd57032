/*
 * Translates between the targets an X11 selection lists and pasteboard items, without talking to
 * the X server itself: it works on the byte arrays passed in. Reading takes three steps in order:
 * planRead() picks and ranks targets, decode() turns the bytes fetched for one target into the
 * form its type uses, and itemsFromRepresentations() spreads a file list over several items.
 * Writing is the single call offersFor(). Both directions go by one constant table whose row order
 * is also the ranking, so moving a row changes which target is tried first.
 */
#include "platform/x11/X11TypeMap.h"

#include "platform/PasteboardTypes.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace quillbox {

namespace {

// One row pairs a type with one of its targets; a type with several targets has several rows.
struct Mapping
{
    QLatin1StringView type;
    QLatin1StringView target; // lower case without spaces when a MIME type
    // False only for TEXT: it is read when another owner lists it, but not offered by us.
    bool offered; // written when we own the selection
};

// Best target first within a type: that is the order reads try them in.
constexpr Mapping Table[] = {
    {PasteboardTypes::PlainText, QLatin1StringView("UTF8_STRING"), true},
    {PasteboardTypes::PlainText, QLatin1StringView("text/plain;charset=utf-8"), true},
    {PasteboardTypes::PlainText, QLatin1StringView("text/plain"), true},
    {PasteboardTypes::PlainText, QLatin1StringView("STRING"), true},
    {PasteboardTypes::PlainText, QLatin1StringView("TEXT"), false},
    {PasteboardTypes::Html, QLatin1StringView("text/html"), true},
    {PasteboardTypes::Rtf, QLatin1StringView("text/rtf"), true},
    {PasteboardTypes::Rtf, QLatin1StringView("application/rtf"), true},
    {PasteboardTypes::Png, QLatin1StringView("image/png"), true},
    {PasteboardTypes::Tiff, QLatin1StringView("image/tiff"), true},
    {PasteboardTypes::Pdf, QLatin1StringView("application/pdf"), true},
    {PasteboardTypes::FileUrl, QLatin1StringView("text/uri-list"), true},
    {PasteboardTypes::FileUrl, QLatin1StringView("x-special/gnome-copied-files"), true},
    {PasteboardTypes::Concealed, QLatin1StringView("x-kde-passwordManagerHint"), true},
};

const QByteArray UriList = QByteArrayLiteral("text/uri-list");
const QByteArray GnomeCopiedFiles = QByteArrayLiteral("x-special/gnome-copied-files");

// MIME types compare without case and spaces ("text/plain; charset=UTF-8");
// X atom names are case-sensitive and stay as they are.
QByteArray normalized(const QByteArray &target)
{
    // The slash tells a MIME type from an atom name: "text/plain; charset=UTF-8" becomes
    // "text/plain;charset=utf-8" and matches its row, while "UTF8_STRING" comes back untouched.
    if (!target.contains('/'))
        return target;
    QByteArray result = target.toLower();
    result.replace(' ', QByteArray());
    return result;
}

// Index into Table, or -1.
qsizetype tableIndex(const QByteArray &normalizedTarget)
{
    // The index doubles as the rank planRead() sorts by, smaller being better.
    for (qsizetype i = 0; i < qsizetype(std::size(Table)); ++i) {
        if (Table[i].target == QLatin1StringView(normalizedTarget))
            return i;
    }
    return -1;
}

// offersFor() folds these three into one group, so that an item's URL and path do not become
// separate offers.
bool isFileType(const QString &type)
{
    return type == PasteboardTypes::FileUrl || type == PasteboardTypes::FileNames || type == PasteboardTypes::Url;
}

// Unknown targets worth keeping: MIME types and dotted type identifiers.
// Bare atom names are X-internal (TARGETS, SAVE_TARGETS, COMPOUND_TEXT...).
bool isDataName(const QByteArray &name)
{
    return name.contains('/') || name.contains('.');
}

// Toolkits render these on demand from what they already offer.
bool isPrivateDuplicate(const QByteArray &target)
{
    // Expects the normalized name, hence the lower-case literals. planRead() asks only after the
    // table lookup has failed, so the UTF-8 form of text/plain, which has a row, is not lost to
    // the "text/plain;" test.
    return target == "application/x-qt-image" || target.startsWith("application/x-gtk-") ||
        target.startsWith("text/plain;") || target.contains("/_");
}

// Splitting at LF and trimming each line copes with CRLF and bare LF alike; blank lines and '#'
// comment lines give no entry.
QList<QByteArray> parseUriList(const QByteArray &data)
{
    QList<QByteArray> urls;
    for (const QByteArray &line : data.split('\n')) {
        const QByteArray url = line.trimmed();
        if (!url.isEmpty() && !url.startsWith('#'))
            urls.append(url);
    }
    return urls;
}

void addUrl(PasteboardItem &item, const QByteArray &encodedUrl)
{
    const QUrl url = QUrl::fromEncoded(encodedUrl);
    if (url.isLocalFile()) {
        item.setData(QString(PasteboardTypes::FileUrl), encodedUrl);
        item.setData(QString(PasteboardTypes::FileNames), url.toLocalFile().toUtf8());
    } else {
        item.setData(QString(PasteboardTypes::Url), encodedUrl);
    }
}

// The one URL an item stands for: its file URL, else its file name, else its URL.
QByteArray urlOfItem(const PasteboardItem &item)
{
    // Stopping at the first form found matters for items built by addUrl(), which hold both URL
    // and path of one file: it must count once.
    const QByteArray fileUrl = item.data(QString(PasteboardTypes::FileUrl));
    if (!fileUrl.isEmpty())
        return fileUrl.trimmed();
    const QByteArray fileName = item.data(QString(PasteboardTypes::FileNames));
    if (!fileName.isEmpty())
        return QUrl::fromLocalFile(QString::fromUtf8(fileName)).toEncoded();
    return item.data(QString(PasteboardTypes::Url)).trimmed();
}

// One line per URL: the local path of a file, any other URL as it is.
QByteArray pathsOf(const QList<QByteArray> &urls)
{
    QList<QByteArray> lines;
    for (const QByteArray &encoded : urls) {
        const QUrl url = QUrl::fromEncoded(encoded);
        lines.append(url.isLocalFile() ? url.toLocalFile().toUtf8() : encoded);
    }
    return lines.join('\n');
}

} // namespace

// Groups the targets by type in one pass, then ranks them within each group. TARGETS, STRING,
// text/html, UTF8_STRING gives two requests: plain text with UTF8_STRING before STRING, then HTML.
// TARGETS has no row and is no data name, so it drops out.
QList<X11TypeMap::ReadRequest> X11TypeMap::planRead(const QList<QByteArray> &targets)
{
    // Needs a pass of its own, because PNG may be listed after the formats it makes redundant.
    const bool pngOffered =
        std::any_of(targets.cbegin(), targets.cend(), [](const QByteArray &t) { return normalized(t) == "image/png"; });
    QList<ReadRequest> requests;
    QSet<QByteArray> seen;
    for (const QByteArray &target : targets) {
        // Compares the raw spelling, so two spellings of one MIME type both stay, as alternatives
        // within the same request.
        if (target.isEmpty() || seen.contains(target))
            continue;
        seen.insert(target);
        const QByteArray name = normalized(target);
        if (pngOffered && name.startsWith("image/") && name != "image/png")
            continue;
        const qsizetype index = tableIndex(name);
        if (index < 0) {
            // The owner's own spelling is kept as both type and target: the conversion has to name
            // the atom exactly as listed.
            if (isDataName(target) && !isPrivateDuplicate(name))
                requests.append({QString::fromUtf8(target), {target}});
            continue;
        }
        const QString type(Table[index].type);
        auto it = std::find_if(requests.begin(), requests.end(), [&](const ReadRequest &r) { return r.type == type; });
        if (it == requests.end())
            requests.append({type, {target}});
        else
            it->targets.append(target);
    }
    // A stable sort leaves spellings of equal rank in the owner's order.
    for (ReadRequest &request : requests) {
        std::stable_sort(request.targets.begin(), request.targets.end(), [](const QByteArray &a, const QByteArray &b) {
            return tableIndex(normalized(a)) < tableIndex(normalized(b));
        });
    }
    return requests;
}

std::optional<QByteArray> X11TypeMap::decode(
    const QString &type, const QByteArray &target, const QByteArray &propertyType, const QByteArray &bytes)
{
    if (type == PasteboardTypes::PlainText) {
        // STRING is Latin-1 by definition; TEXT is whatever the owner chose.
        const QByteArray actual = target == "TEXT" ? propertyType : target;
        // Latin-1 byte E9 becomes the UTF-8 pair C3 A9; plain text leaves here as UTF-8.
        if (actual == "STRING")
            return QString::fromLatin1(bytes).toUtf8();
        if (actual == "COMPOUND_TEXT")
            return std::nullopt;
        return bytes;
    }
    if (type == PasteboardTypes::FileUrl) {
        QList<QByteArray> urls = parseUriList(bytes);
        if (normalized(target) == GnomeCopiedFiles && !urls.isEmpty() &&
            (urls.first() == "copy" || urls.first() == "cut"))
            urls.removeFirst();
        if (urls.isEmpty())
            return std::nullopt;
        return urls.join("\r\n") + "\r\n";
    }
    return bytes;
}

// HTML plus a list of three URLs gives three items: the first holds the HTML and the first URL,
// the others one URL each.
QList<PasteboardItem> X11TypeMap::itemsFromRepresentations(const QList<PasteboardItem::Representation> &representations)
{
    PasteboardItem first;
    QList<PasteboardItem> further;
    for (const auto &[type, data] : representations) {
        if (type != PasteboardTypes::FileUrl) {
            first.setData(type, data);
            continue;
        }
        const QList<QByteArray> urls = parseUriList(data);
        for (qsizetype i = 0; i < urls.size(); ++i) {
            if (i == 0) {
                addUrl(first, urls[i]);
            } else {
                PasteboardItem item;
                addUrl(item, urls[i]);
                further.append(item);
            }
        }
    }
    QList<PasteboardItem> items;
    // Without this check, input that yields no data would still produce one blank item.
    if (!first.isEmpty())
        items.append(first);
    items.append(further);
    return items;
}

// Works in two passes: the first gathers texts, URLs and other data over all items, the second
// emits offers. The split is needed because joined texts and URL lists are complete only after the
// last item.
QList<X11TypeMap::Offer> X11TypeMap::offersFor(const QList<PasteboardItem> &items)
{
    const QString filesGroup = QString(PasteboardTypes::FileUrl);
    QList<QString> order; // types in the order of their first appearance
    QList<QByteArray> texts;
    QList<QByteArray> urls;
    QHash<QString, QByteArray> firstWins;
    for (const PasteboardItem &item : items) {
        for (const auto &[type, data] : item.representations()) {
            // Null data counts as absent and does not even give its type a place in the order;
            // empty but non-null data does.
            if (data.isNull())
                continue;
            const QString group = isFileType(type) ? filesGroup : type;
            if (!order.contains(group))
                order.append(group);
            if (type == PasteboardTypes::PlainText)
                texts.append(data);
            else if (group != filesGroup && !firstWins.contains(type))
                firstWins.insert(type, data);
        }
        // Asked once per item, outside the inner loop, so an item with several file types adds one
        // URL.
        const QByteArray url = urlOfItem(item);
        if (!url.isEmpty())
            urls.append(url);
    }

    QList<Offer> offers;
    for (const QString &type : std::as_const(order)) {
        QByteArray data;
        if (type == PasteboardTypes::PlainText) {
            data = texts.join('\n');
        } else if (type == filesGroup) {
            // The group can be in the order although its data was empty, which leaves no URL to
            // offer.
            if (urls.isEmpty())
                continue;
            offers.append({UriList, urls.join("\r\n") + "\r\n"});
            // The two formats differ: uri-list lines end in CRLF, this one separates by LF after
            // the verb and has no final newline.
            offers.append({GnomeCopiedFiles, "copy\n" + urls.join('\n')});
            // A text editor or a terminal takes only text: it gets the paths.
            if (!order.contains(QString(PasteboardTypes::PlainText))) {
                const QByteArray paths = pathsOf(urls);
                for (const Mapping &m : Table) {
                    if (m.type != PasteboardTypes::PlainText || !m.offered)
                        continue;
                    const QByteArray target = m.target.toString().toLatin1();
                    // STRING must be Latin-1, so paths with other characters survive only in the
                    // UTF-8 targets. The final true marks the offer as derived.
                    offers.append({target, target == "STRING" ? QString::fromUtf8(paths).toLatin1() : paths, true});
                }
            }
            continue;
        } else {
            data = firstWins.value(type);
        }
        // KDE's clipboard manager looks for this value, so a mark carrying no data of its own is
        // given it.
        if (type == PasteboardTypes::Concealed && data.isEmpty())
            data = QByteArrayLiteral("secret");

        bool mapped = false;
        for (const Mapping &m : Table) {
            if (m.type != type || !m.offered)
                continue;
            mapped = true;
            const QByteArray target = m.target.toString().toLatin1();
            offers.append({target, target == "STRING" ? QString::fromUtf8(data).toLatin1() : data});
        }
        // "com.example.note" has a dot and is offered as it stands, and planRead() will accept it
        // again; a bare "note" is dropped.
        const QByteArray name = type.toUtf8();
        // A type without an X form travels under its own name, so that our own
        // records round-trip; bare names would clash with X-internal targets.
        if (!mapped && isDataName(name))
            offers.append({name, data});
    }
    return offers;
}

} // namespace quillbox
