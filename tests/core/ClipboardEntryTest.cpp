/*
 * Checks how ClipboardEntry and ClipboardItems are stored as CBOR and read back, and how
 * nextUniqueIDAfter picks a free ID. Records are encoded, decoded and compared by contents or by
 * bytes, and malformed or cut input has to read as nothing. There are two encoders, one building
 * CBOR containers and one writing bytes directly, and they must agree, so a change to one needs
 * the same change in the other. Key names, their order and the rule for leaving keys out belong to
 * the file format.
 */
#include "core/records/ClipboardEntry.h"

#include "RecordFixtures.h"
#include "core/records/NextUniqueID.h"
#include "core/store/StoreFiles.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace quillbox {
namespace {

using test::str;

// Gives access to single keys of the encoded record. Qt returns an empty map for a value that is
// not a map, so a check that a key is absent would also pass on a wrong shape.
QCborMap mapOf(const ClipboardEntry &entry)
{
    return entry.toCbor().toMap();
}

TEST(ClipboardEntry, EveryKeySurvivesEncodingAndDecoding)
{
    const ClipboardEntry entry = test::everyKeyRecord();
    // The first call builds a CBOR value and the second serializes it to bytes.
    const QByteArray bytes = entry.toCbor().toCbor();

    const auto decoded = ClipboardEntry::fromCbor(QCborValue::fromCbor(bytes));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, entry);
    // Encoding again must give the same bytes, which also covers differences that operator== might
    // not see, such as the order of the keys.
    EXPECT_EQ(decoded->toCbor().toCbor(), bytes);

    // The key names are a file format shared with exported files.
    const QStringList expected = {
        str("displayItem"),
        str("items"),
        str("itemsPath"),
        str("toolTipImagePath"),
        str("toolTipImageData"),
        str("toolTipImage"),
        str("noSave"),
        str("matchType"),
        str("textRepresentation"),
        str("label"),
        str("locked"),
        str("selected"),
        str("displayOnlyAsUnformatted"),
        str("ID"),
    };
    QStringList written;
    for (const QCborValue &key : mapOf(entry).keys())
        written.append(key.toString());
    // Compares the order as well as the names. A new key has to be added both to this list and to
    // everyKeyRecord, or this fails.
    EXPECT_EQ(written, expected);
}

// Two notions are kept apart here: identity is shared by copies of one record, while equality
// looks at the contents and ignores identity.
TEST(ClipboardEntry, IdentityFollowsTheRecordAndEqualityItsContents)
{
    const ClipboardEntry original = test::everyKeyRecord();

    // A copy is the same record however it changes, as when the writer moves its items to a file.
    ClipboardEntry saved = original;
    // Replaces the items by a path, so the contents differ while the copy remains the same record.
    saved.removeItems();
    saved.setItemsPath(str("/elsewhere/clipboards/Zz9yXw"));
    EXPECT_EQ(saved.identity(), original.identity());
    EXPECT_NE(saved, original);

    // A record read back or made alike is another one with equal contents.
    const auto readBack = ClipboardEntry::fromCbor(original.toCbor());
    ASSERT_TRUE(readBack);
    EXPECT_EQ(*readBack, original);
    // Decoding makes a new record, so identity cannot be used to match records across a save and a
    // reload.
    EXPECT_NE(readBack->identity(), original.identity());
    // Equal text is not enough to share an identity.
    EXPECT_NE(ClipboardEntry(str("x")).identity(), ClipboardEntry(str("x")).identity());

    // Every part of the contents counts.
    const std::pair<const char *, std::function<void(ClipboardEntry &)>> changes[] = {
        {"displayItem", [](ClipboardEntry &e) { e.setDisplayItem(str("other")); }},
        {"items", [](ClipboardEntry &e) { e.removeItems(); }},
        {"itemsPath", [](ClipboardEntry &e) { e.removeItemsPath(); }},
        {"toolTipImagePath", [](ClipboardEntry &e) { e.removeToolTipImagePath(); }},
        {"toolTipImageData", [](ClipboardEntry &e) { e.removeToolTipImageData(); }},
        {"toolTipImage", [](ClipboardEntry &e) { e.removeToolTipImage(); }},
        {"noSave", [](ClipboardEntry &e) { e.setNoSave(true); }},
        {"matchType", [](ClipboardEntry &e) { e.setMatchType(3); }},
        {"textRepresentation", [](ClipboardEntry &e) { e.removeTextRepresentation(); }},
        {"label", [](ClipboardEntry &e) { e.setLabel(QString()); }},
        {"locked", [](ClipboardEntry &e) { e.setLocked(false); }},
        {"selected", [](ClipboardEntry &e) { e.setSelected(false); }},
        {"displayOnlyAsUnformatted", [](ClipboardEntry &e) { e.setDisplayOnlyAsUnformatted(false); }},
        {"ID", [](ClipboardEntry &e) { e.removeID(); }},
    };
    for (const auto &[name, change] : changes) {
        // A fresh copy on each pass, so exactly one part differs. The copy shares its identity
        // with the original, so the inequality must come from the contents. For noSave the change
        // is to true, as the fixture stores it as false.
        ClipboardEntry changed = original;
        change(changed);
        EXPECT_NE(changed, original) << name;
    }
    QCborMap withUnknown = original.toCbor().toMap();
    // Keys the reader does not know are kept with the record, so they have to count in a
    // comparison too.
    withUnknown.insert(str("colour"), str("teal"));
    EXPECT_NE(ClipboardEntry::fromCbor(withUnknown), readBack) << "unknown keys";
}

TEST(ClipboardEntry, DisplayItemKeepsItsKind)
{
    // One case for each kind a display item can have here: plain text, styled text and raw bytes.
    const QList<ClipboardEntry::DisplayItem> cases = {
        str("plain"),
        AttributedString::fromHtml(str("bold"), QByteArrayLiteral("<b>bold</b>")),
        QByteArray("\x89PNG", 4),
    };
    for (const auto &item : cases) {
        const auto decoded = ClipboardEntry::fromCbor(ClipboardEntry(item).toCbor());
        ASSERT_TRUE(decoded);
        // Compares the whole value, so bytes that came back as text, or styled text that came back
        // plain, would fail.
        EXPECT_EQ(decoded->displayItem(), item);
    }
    // Same words in another style are a different clipboard.
    EXPECT_NE(AttributedString::fromHtml(str("a"), QByteArrayLiteral("<b>a</b>")),
        AttributedString::fromHtml(str("a"), QByteArrayLiteral("<i>a</i>")));
    // The kind counts even when the words are the same. Both sides are wrapped in DisplayItem so
    // that the comparison covers the kind as well.
    EXPECT_NE(ClipboardEntry::DisplayItem(str("a")),
        ClipboardEntry::DisplayItem(AttributedString::fromRtf(str("a"), QByteArrayLiteral("{\\rtf1 a}"))));
}

TEST(ClipboardEntry, FlagsAndLabelAreStoredOnlyWhenSet)
{
    ClipboardEntry entry(str("text"));
    // The values are set first and then cleared, which shows that clearing removes the key instead
    // of storing false or an empty label.
    entry.setLabel(str("name"));
    entry.setLocked(true);
    entry.setSelected(true);
    entry.setDisplayOnlyAsUnformatted(true);
    entry.setLabel(QString());
    entry.setLocked(false);
    entry.setSelected(false);
    entry.setDisplayOnlyAsUnformatted(false);

    const QCborMap map = mapOf(entry);
    for (const char *key : {"label", "locked", "selected", "displayOnlyAsUnformatted", "ID"})
        EXPECT_FALSE(map.contains(str(key))) << key;
    // An ID that was not set reads as 0, and the key is missing from the map.
    EXPECT_EQ(entry.id(), 0u);

    // A flag stored false by some other writer reads as unset and is not written back.
    QCborMap withFalse = map;
    // Put into the map by hand, because setLocked(false) does not write the key.
    withFalse.insert(str("locked"), false);
    const auto decoded = ClipboardEntry::fromCbor(withFalse);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->isLocked());
    EXPECT_FALSE(mapOf(*decoded).contains(str("locked")));
}

TEST(ClipboardEntry, KeysFromANewerVersionAreKept)
{
    QCborMap map = mapOf(ClipboardEntry(str("x")));
    map.insert(str("colour"), str("teal"));
    // CBOR allows keys that are not strings, so an integer key with an array value has to survive
    // as well.
    map.insert(7, QCborArray {1, 2});

    const auto decoded = ClipboardEntry::fromCbor(map);
    ASSERT_TRUE(decoded);
    const QCborMap written = mapOf(*decoded);
    EXPECT_EQ(written.value(str("colour")), QCborValue(str("teal")));
    EXPECT_EQ(written.value(7), QCborValue(QCborArray {1, 2}));
}

TEST(ClipboardEntry, WrongShapesReadAsNothing)
{
    const QCborMap good = mapOf(ClipboardEntry(str("x")));
    // Copies the good map and overwrites one key, so a case fails for the one value it names.
    const auto with = [&](const char *key, const QCborValue &value) {
        QCborMap map = good;
        map.insert(str(key), value);
        return QCborValue(map);
    };
    QCborMap noDisplay = good;
    // The remaining keys are still valid, so this shows that displayItem is required.
    noDisplay.remove(str("displayItem"));

    // A wrong value makes the whole record unreadable instead of being skipped. In the matchType
    // row, 1 << 40 is a valid CBOR integer whose low 32 bits are zero, so a plain cast to int
    // would turn it into 0 unnoticed.
    const QList<std::pair<const char *, QCborValue>> cases = {
        {"not a map", QCborArray {1}},
        {"no displayItem", noDisplay},
        {"displayItem a number", with("displayItem", 3)},
        {"displayItem under a foreign tag", with("displayItem", QCborValue(QCborTag(99), str("x")))},
        {"attributed string missing its data",
            with("displayItem", QCborValue(AttributedString::CborTag, QCborMap {{str("text"), str("x")}}))},
        {"items not an array", with("items", str("x"))},
        {"item not a map", with("items", QCborArray {1})},
        {"item data not bytes", with("items", QCborArray {QCborMap {{str("public.png"), 5}}})},
        {"label a number", with("label", 1)},
        {"locked a string", with("locked", str("yes"))},
        {"matchType a string", with("matchType", str("4"))},
        {"matchType beyond int", with("matchType", qint64(1) << 40)},
        {"ID negative", with("ID", -1)},
        {"itemsPath bytes", with("itemsPath", QByteArrayLiteral("p"))},
    };
    for (const auto &[name, value] : cases)
        EXPECT_FALSE(ClipboardEntry::fromCbor(value)) << name;
}

TEST(ClipboardEntry, EveryTruncationOfARecordReadsAsNothing)
{
    // Qt's own decoder returns half-built maps for cut data, and looking a key
    // up in one of those crashes; the strict decode must stop every one of them.
    const QByteArray bytes = test::everyKeyRecord().toCbor().toCbor();
    // Starts at length 0, so empty input is covered, and stops one byte short of the full record.
    for (qsizetype length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(StoreFiles::decode(bytes.left(length))) << length;
    // The uncut bytes must decode, or the loop above would also pass with a decoder that refuses
    // everything.
    const auto whole = StoreFiles::decode(bytes);
    ASSERT_TRUE(whole);
    EXPECT_EQ(ClipboardEntry::fromCbor(*whole), test::everyKeyRecord());
}

// The writer encodes records and items straight into their bytes; they must
// be the bytes the CBOR containers give, whatever the text holds.
TEST(ClipboardEntry, StreamedEncodingIsTheContainersEncoding)
{
    // The texts below are laid out around this length. With another value the surrogate pair would
    // no longer lie across the end of a piece.
    const qsizetype piece = 1024 * 1024;
    // Ten characters longer than one piece. The two halves of the pair stand at 1048575 and
    // 1048576; encoded apart, they would be two lone surrogates instead of one four-byte
    // character.
    QString straddling(piece + 10, QLatin1Char('a'));
    straddling[piece - 1] = QChar(0xD83D); // a pair across the first piece's end
    straddling[piece] = QChar(0xDE00);
    // This character takes two bytes in UTF-8, so a text length counted in characters instead of
    // bytes would give a wrong head.
    QString lone(70 * 1024, QChar(0x00e9));
    lone[100] = QChar(0xD800); // a lone surrogate
    QList<ClipboardEntry> records;
    // Covers three full pieces with no remainder, a text just over one piece, one with an unpaired
    // surrogate and one that is short.
    for (const QString &text : {QString(3 * piece, QLatin1Char('x')), straddling, lone, QStringLiteral("short")}) {
        ClipboardEntry record {text};
        PasteboardItem first;
        first.setData(QStringLiteral("public.utf8-plain-text"), text.toUtf8());
        // The type name is not plain ASCII, and 300 bytes of data need a two-byte length in CBOR.
        first.setData(QStringLiteral("t\u00e9xt"), QByteArray(300, 'b'));
        PasteboardItem second;
        // 70000 does not fit in a two-byte length, so this one needs the four-byte form.
        second.setData(QStringLiteral("public.png"), QByteArray(70000, '\x7f'));
        record.setItems(ClipboardItems(QList<ClipboardItem> {first, second}));
        record.setLabel(QStringLiteral("label"));
        record.setMatchType(3);
        records.append(record);
    }
    // A record with more keys than a one-byte map head counts.
    QCborMap many = records.first().toCbor().toMap();
    // A one-byte map head counts up to 23 pairs, so thirty added keys exceed it whatever the
    // record already holds.
    for (int i = 0; i < 30; ++i)
        many.insert(QStringLiteral("newer%1").arg(i), i);
    // Decoding keeps keys it does not know, which is how a record comes to hold this many.
    records.append(*ClipboardEntry::fromCbor(many));
    // Has a display item of raw bytes and no items, so the checks below also run on an empty item
    // list.
    records.append(ClipboardEntry(QByteArray("picture")));

    QCborArray array;
    for (const ClipboardEntry &record : std::as_const(records)) {
        SCOPED_TRACE(record.displayText().left(10).toStdString());
        EXPECT_EQ(record.encodedCbor(), record.toCbor().toCbor());
        EXPECT_EQ(record.items().value_or(ClipboardItems()).encodedCbor(),
            record.items().value_or(ClipboardItems()).toCbor().toCbor());
        // The size is worked out apart from the encoding, so it has to match the number of bytes
        // really written.
        EXPECT_EQ(record.items().value_or(ClipboardItems()).encodedSize(),
            record.items().value_or(ClipboardItems()).toCbor().toCbor().size());
        array.append(record.toCbor());
    }
    // A list of records must also equal the array of containers, including its head.
    EXPECT_EQ(ClipboardEntry::encodedCborList(records), QCborValue(array).toCbor());
}

TEST(ClipboardItems, FormIsDecidedByTheFirstElement)
{
    // A flavor as it is stored: a map that carries an itemID beside its type, flags and data.
    const QCborMap flavor = Flavor {1, str("public.png"), 0, QByteArrayLiteral("p")}.toCbor().toMap();
    const QCborMap typeMap {{str("public.png"), QByteArrayLiteral("p")}};
    // Has the key that marks a flavor but none of the others, to separate choosing the form from
    // reading the element.
    const QCborMap itemIdOnly {{str("itemID"), QByteArrayLiteral("12345678")}};
    const struct
    {
        const char *name;
        QCborArray array;
        ClipboardItems::Form form;
    } cases[] = {
        {"empty", {}, ClipboardItems::Form::TypeMap},
        {"type map", {typeMap}, ClipboardItems::Form::TypeMap},
        {"flavor first", {flavor, flavor}, ClipboardItems::Form::FlavorList},
        {"flavor after a type map", {typeMap, flavor}, ClipboardItems::Form::TypeMap},
        {"itemID alone", {itemIdOnly}, ClipboardItems::Form::FlavorList},
        {"not a map first", {1, flavor}, ClipboardItems::Form::TypeMap},
    };
    // An itemID in the first element selects the flavor list. An empty array, or a first element
    // that is not a map, counts as a type map.
    for (const auto &c : cases)
        EXPECT_EQ(ClipboardItems::formOf(c.array), c.form) << c.name;

    // Each element must then have the shape of its form.
    EXPECT_TRUE(ClipboardItems::fromCbor(QCborArray {flavor, flavor}));
    // Recognized as a flavor list by its itemID, then refused because the rest of the flavor is
    // missing.
    EXPECT_FALSE(ClipboardItems::fromCbor(QCborArray {itemIdOnly}));
    // The first element makes this a type map, and a flavor in second place does not have that
    // shape.
    EXPECT_FALSE(ClipboardItems::fromCbor(QCborArray {typeMap, flavor}));
}

TEST(ClipboardItems, FlavorListRoundTripsAndGroupsByItem)
{
    // The two flavors of item 7 have one of item 9 between them, so grouping has to go by ID and
    // not by neighbours.
    const QList<Flavor> flavors = {
        {7, str("public.utf8-plain-text"), 0x10, QByteArrayLiteral("a")},
        {9, str("public.png"), 0, QByteArrayLiteral("png")},
        {7, str("public.rtf"), 0, QByteArrayLiteral("{\\rtf1 a}")},
    };
    const ClipboardItems items(flavors);
    const QCborValue cbor = items.toCbor();

    const QCborMap first = cbor.toArray().first().toMap();
    quint64 id = 7;
    quint32 flags = 0x10;
    // The ID is stored as the eight raw bytes of the integer in the machine's byte order, and the
    // flags below as four.
    EXPECT_EQ(first.value(str("itemID")).toByteArray(), QByteArray(reinterpret_cast<const char *>(&id), 8));
    EXPECT_EQ(first.value(str("flavorFlags")).toByteArray(), QByteArray(reinterpret_cast<const char *>(&flags), 4));

    const auto decoded = ClipboardItems::fromCbor(QCborValue::fromCbor(cbor.toCbor()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->form(), ClipboardItems::Form::FlavorList);
    EXPECT_EQ(*decoded, items);
    // The flat list keeps its order through encoding; grouping happens in the view taken below.
    EXPECT_EQ(decoded->toCbor(), cbor);

    const QList<ClipboardItem> view = decoded->asTypeMap();
    // Three flavors become two items, in the order in which their IDs first appear. The size is
    // asserted because the elements are indexed next.
    ASSERT_EQ(view.size(), 2);
    EXPECT_EQ(view[0].types(), (QList<QString> {str("public.utf8-plain-text"), str("public.rtf")}));
    EXPECT_EQ(view[1].data(str("public.png")), QByteArrayLiteral("png"));
}

TEST(ClipboardItems, TypeMapKeepsTypeOrder)
{
    // The types are in reverse alphabetical order, so a container that sorts its keys would change
    // them and fail.
    const ClipboardItems items(QList<ClipboardItem> {
        ClipboardItem {{str("public.utf8-plain-text"), "z"}, {str("public.html"), "<p>z</p>"}, {str("a/b"), "?"}}});
    const auto decoded = ClipboardItems::fromCbor(QCborValue::fromCbor(items.toCbor().toCbor()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, items);
    EXPECT_EQ(decoded->asTypeMap(), items.items());
}

TEST(NextUniqueID, SkipsIdentifiersInUse)
{
    QList<ClipboardEntry> clipboards;
    // Out of order on purpose, so the search cannot rely on a sorted list.
    for (quint64 id : {4u, 1u, 2u}) {
        ClipboardEntry entry(str("x"));
        entry.setID(id);
        clipboards.append(entry);
    }
    // A record without an ID must not disturb the search.
    clipboards.append(ClipboardEntry(str("no id")));

    // The result is the first free ID above the given one. After 0, both 1 and 2 are taken, which
    // gives 3; after 3, 4 is taken, which gives 5. After 10 it is 11, so lower gaps are not
    // filled.
    const struct
    {
        quint64 after;
        quint64 expected;
    } cases[] = {{0, 3}, {3, 5}, {1, 3}, {4, 5}, {10, 11}};
    for (const auto &c : cases)
        EXPECT_EQ(nextUniqueIDAfter(clipboards, c.after), c.expected) << c.after;
    // With no records the first ID is 1, which leaves 0 to mean that none is set.
    EXPECT_EQ(nextUniqueIDAfter({}, 0), 1u);
}

} // namespace
} // namespace quillbox
