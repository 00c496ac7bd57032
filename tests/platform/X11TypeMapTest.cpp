/*
 * Checks the translation between X selection targets and pasteboard types in both directions, on
 * plain values and without a selection owner. For reading, planRead chooses which targets to ask
 * for, decode turns the bytes received into the data of a type, and itemsFromRepresentations
 * groups the results into items. For writing, offersFor turns items into targets with their bytes.
 * The last test chains all four, so a change to one direction has to keep the other in step.
 */
#include "platform/x11/X11TypeMap.h"

#include "platform/PasteboardTypes.h"

#include <gtest/gtest.h>

namespace quillbox {

// GoogleTest looks for PrintTo in the namespace of the type it prints, so these overloads stay
// outside the anonymous namespace below. A failed comparison then shows readable requests and
// items.
void PrintTo(const X11TypeMap::ReadRequest &request, std::ostream *os)
{
    *os << request.type.toStdString() << " <- " << QByteArrayList(request.targets).join(", ").toStdString();
}

void PrintTo(const PasteboardItem &item, std::ostream *os)
{
    for (const auto &[type, data] : item.representations())
        *os << type.toStdString() << "=\"" << data.toStdString() << "\" ";
}

namespace {

namespace T = PasteboardTypes;
using Requests = QList<X11TypeMap::ReadRequest>;
using Items = QList<PasteboardItem>;

// Both orders in the expected lists count. Requests follow the place where the owner first names a
// target of that type, but the targets inside a request follow preference: the browser lists
// STRING before UTF8_STRING, yet UTF8_STRING is to be asked for first. A target named twice, such
// as text/rtf in the last but one owner, appears once in the plan.
TEST(X11TypeMapTest, PlansOneConversionPerTypeFromTheBestTarget)
{
    struct Case
    {
        const char *owner;
        QList<QByteArray> targets;
        // Empty when the owner offers nothing but protocol targets.
        Requests expected;
    };
    const Case cases[] = {
        {"browser text",
            {"TIMESTAMP", "TARGETS", "MULTIPLE", "text/html", "text/_moz_htmlcontext", "STRING", "TEXT", "UTF8_STRING",
                "COMPOUND_TEXT", "text/plain;charset=utf-8", "text/plain", "text/plain;charset=utf-16"},
            {{QString(T::Html), {"text/html"}},
                {QString(T::PlainText), {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"}}}},
        {"toolkit image: one PNG, no re-encodings",
            {"TARGETS", "SAVE_TARGETS", "application/x-qt-image", "image/bmp", "image/png", "image/jpeg", "image/tiff"},
            {{QString(T::Png), {"image/png"}}}},
        {"TIFF without PNG, other images kept by name", {"image/tiff", "image/bmp"},
            {{QString(T::Tiff), {"image/tiff"}}, {QStringLiteral("image/bmp"), {"image/bmp"}}}},
        {"file manager", {"x-special/gnome-copied-files", "UTF8_STRING", "text/uri-list"},
            {{QString(T::FileUrl), {"text/uri-list", "x-special/gnome-copied-files"}},
                {QString(T::PlainText), {"UTF8_STRING"}}}},
        {"MIME case and spacing, rich text, password hint, private and unknown forms",
            {"text/plain; charset=UTF-8", "application/rtf", "text/rtf", "x-kde-passwordManagerHint",
                "application/x-gtk-text-buffer-rich-text", "com.apple.flat-rtfd", "application/pdf", "text/rtf"},
            {{QString(T::PlainText), {"text/plain; charset=UTF-8"}}, {QString(T::Rtf), {"text/rtf", "application/rtf"}},
                {QString(T::Concealed), {"x-kde-passwordManagerHint"}},
                {QStringLiteral("com.apple.flat-rtfd"), {"com.apple.flat-rtfd"}},
                {QString(T::Pdf), {"application/pdf"}}}},
        {"nothing but X internals", {"TARGETS", "MULTIPLE", "DELETE", "INCR", "_QT_SELECTION"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.owner);
        EXPECT_EQ(X11TypeMap::planRead(c.targets), c.expected);
    }
}

// The property type, which is what the owner actually answered with, decides how text is read.
// Asked for TEXT, an answer of type STRING is Latin-1, so the byte e9 becomes c3 a9, while
// UTF8_STRING passes unchanged and COMPOUND_TEXT is refused. File lists lose comments, blank lines
// and the leading "copy", and end each address with CR LF.
TEST(X11TypeMapTest, DecodesLegacyTextAndFileLists)
{
    struct Case
    {
        QLatin1StringView type;
        QByteArray target;
        QByteArray propertyType;
        QByteArray bytes;
        // No value means that the bytes hold nothing usable, as with a file list of blank lines;
        // that differs from empty data.
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {T::PlainText, "STRING", "STRING", QByteArray("caf\xe9", 4), QByteArray("caf\xc3\xa9")},
        {T::PlainText, "TEXT", "STRING", QByteArray("\xe9", 1), QByteArray("\xc3\xa9")},
        {T::PlainText, "TEXT", "UTF8_STRING", "\xc3\xa9", QByteArray("\xc3\xa9")},
        {T::PlainText, "TEXT", "COMPOUND_TEXT", "\x1b%G", std::nullopt},
        {T::FileUrl, "x-special/gnome-copied-files", "x-special/gnome-copied-files", "copy\nfile:///a\nfile:///b",
            QByteArray("file:///a\r\nfile:///b\r\n")},
        {T::FileUrl, "text/uri-list", "text/uri-list", "# from a file manager\r\nfile:///a\r\n\r\n",
            QByteArray("file:///a\r\n")},
        {T::FileUrl, "text/uri-list", "text/uri-list", "\r\n", std::nullopt},
        {T::Html, "text/html", "text/html", "<b>x</b>", QByteArray("<b>x</b>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString() + " as " + c.propertyType.toStdString());
        EXPECT_EQ(X11TypeMap::decode(QString(c.type), c.target, c.propertyType, c.bytes), c.expected);
    }
}

TEST(X11TypeMapTest, FileListSplitsIntoItemsAfterTheFirst)
{
    const Items items = X11TypeMap::itemsFromRepresentations({{QString(T::PlainText), "x"},
        {QString(T::FileUrl), "file:///a\r\nhttps://example.org/\r\nfile:///c%20d\r\n"}, {QString(T::Html), "h"}});
    const Items expected {
        {{QString(T::PlainText), "x"}, {QString(T::FileUrl), "file:///a"}, {QString(T::FileNames), "/a"},
            {QString(T::Html), "h"}},
        {{QString(T::Url), "https://example.org/"}},
        {{QString(T::FileUrl), "file:///c%20d"}, {QString(T::FileNames), "/c d"}},
    };
    EXPECT_EQ(items, expected);
}

TEST(X11TypeMapTest, MergesSeveralItemsIntoOneSelection)
{
    using Offers = QList<X11TypeMap::Offer>;
    struct Case
    {
        const char *what;
        Items items;
        Offers expected;
    };
    // The order of offers is compared too: the files with a text of their own offer the text first
    // because their item lists it first. A trailing true marks text made up from the file list.
    // The STRING form of the first row is 6 bytes, one fewer than the UTF-8 forms, because é takes
    // a single byte in Latin-1.
    const Case cases[] = {
        {"texts joined by lines, Latin-1 for STRING",
            {{{QString(T::PlainText), "caf\xc3\xa9"}}, {{QString(T::PlainText), "b"}}},
            {{"UTF8_STRING", "caf\xc3\xa9\nb"}, {"text/plain;charset=utf-8", "caf\xc3\xa9\nb"},
                {"text/plain", "caf\xc3\xa9\nb"}, {"STRING", QByteArray("caf\xe9\nb", 6)}}},
        {"files by URL or by name become one list, and their paths one a line as text",
            {{{QString(T::FileUrl), "file:///a"}, {QString(T::FileNames), "/a"}}, {{QString(T::FileNames), "/x y"}},
                {{QString(T::Url), "https://example.org/caf%C3%A9"}}},
            {{"text/uri-list", "file:///a\r\nfile:///x%20y\r\nhttps://example.org/caf%C3%A9\r\n"},
                {"x-special/gnome-copied-files", "copy\nfile:///a\nfile:///x%20y\nhttps://example.org/caf%C3%A9"},
                {"UTF8_STRING", "/a\n/x y\nhttps://example.org/caf%C3%A9", true},
                {"text/plain;charset=utf-8", "/a\n/x y\nhttps://example.org/caf%C3%A9", true},
                {"text/plain", "/a\n/x y\nhttps://example.org/caf%C3%A9", true},
                {"STRING", "/a\n/x y\nhttps://example.org/caf%C3%A9", true}}},
        {"files with a text of their own keep that text",
            {{{QString(T::PlainText), "two files"}, {QString(T::FileUrl), "file:///a"}}},
            {{"UTF8_STRING", "two files"}, {"text/plain;charset=utf-8", "two files"}, {"text/plain", "two files"},
                {"STRING", "two files"}, {"text/uri-list", "file:///a\r\n"},
                {"x-special/gnome-copied-files", "copy\nfile:///a"}}},
        {"first item wins for other types; concealed gets its hint; bare names are not offered",
            {{{QString(T::Html), "<i>1</i>"}, {QString(T::Concealed), ""}, {QStringLiteral("NSStringPboardType"), "s"}},
                {{QString(T::Html), "<i>2</i>"}, {QStringLiteral("com.apple.flat-rtfd"), "r"}}},
            {{"text/html", "<i>1</i>"}, {"x-kde-passwordManagerHint", "secret"}, {"com.apple.flat-rtfd", "r"}}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(X11TypeMap::offersFor(c.items), c.expected);
    }
}

// What we offer must read back as what we wrote: our own records
// round-trip through the clipboard.
TEST(X11TypeMapTest, OffersReadBackAsWritten)
{
    // Only items in the form that reading produces can come back equal. TIFF stands without PNG,
    // which would displace it in the plan; the concealed data is "secret", the fixed hint written
    // whatever the item held; and files carry both their address and their path.
    const Items cases[] = {
        {{{QString(T::PlainText), "t\xf0\x9f\x98\x80"}, {QString(T::Html), "<b>t</b>"},
            {QString(T::Rtf), "{\\rtf1 t}"}}},
        {{{QString(T::Tiff), "tiff"}, {QStringLiteral("image/x-portable-anymap"), "pnm"}}},
        {{{QString(T::Pdf), "%PDF"}, {QString(T::Concealed), "secret"}, {QStringLiteral("com.apple.flat-rtfd"), "d"}}},
        {{{QString(T::FileUrl), "file:///one"}, {QString(T::FileNames), "/one"}},
            {{QString(T::FileUrl), "file:///two"}, {QString(T::FileNames), "/two"}}},
    };
    for (const Items &items : cases) {
        const auto offers = X11TypeMap::offersFor(items);
        // Forms made up for other readers are not what was written.
        QList<QByteArray> targets;
        for (const auto &offer : offers) {
            // The two files also offer "/one" and "/two" as lines of text. Read back, that would
            // add a plain text representation which the first item never had.
            if (!offer.derived)
                targets.append(offer.target);
        }
        QList<PasteboardItem::Representation> read;
        for (const auto &request : X11TypeMap::planRead(targets)) {
            // Only the preferred target is read, as if its conversion had succeeded at once.
            const auto &target = request.targets.first();
            const auto offer =
                std::find_if(offers.cbegin(), offers.cend(), [&](const auto &o) { return o.target == target; });
            // The target doubles as the property type, as when an owner answers in exactly the
            // form asked for. Decoding has to give a value here, since the result is dereferenced.
            read.append({request.type, *X11TypeMap::decode(request.type, target, target, offer->data)});
        }
        EXPECT_EQ(X11TypeMap::itemsFromRepresentations(read), items);
    }
}

} // namespace
} // namespace quillbox
