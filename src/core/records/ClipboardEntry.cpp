/*
 * Converts a clipboard's record to and from its CBOR map, compares records and gives each its
 * run-time identity. Reading refuses a record as soon as a known key holds the wrong kind of
 * value, with the content hash as the one exception, and sets unknown keys aside so that writing
 * can put them back. Two routes lead to encoded bytes: the ordinary one builds the map and encodes
 * it, while a long plain text is spliced into the encoding of a record with an empty display. Both
 * must produce the same bytes, so the splice depends on the order in which toCbor() inserts its
 * keys.
 */
#include "core/records/ClipboardEntry.h"

#include "core/records/CborHead.h"

#include <atomic>
#include <limits>
#include <tuple>

namespace quillbox {

namespace {

using Keys = ClipboardEntry::Keys;

// Tells fromCbor() which keys not to set aside as unknown. A key that has a member but is missing
// here would also land in m_unknown, and the last loop of toCbor() would then overwrite the
// member's current value with the one once read.
bool isKnownKey(const QString &key)
{
    static constexpr QLatin1StringView known[] = {
        Keys::DisplayItem,
        Keys::Items,
        Keys::ItemsPath,
        Keys::ToolTipImagePath,
        Keys::ToolTipImageData,
        Keys::ToolTipImage,
        Keys::NoSave,
        Keys::MatchType,
        Keys::TextRepresentation,
        Keys::Label,
        Keys::Locked,
        Keys::Selected,
        Keys::DisplayOnlyAsUnformatted,
        Keys::ID,
        Keys::ContentHash,
    };
    for (QLatin1StringView name : known) {
        if (key == name)
            return true;
    }
    return false;
}

// Each alternative gets its own CBOR kind (text string, tagged map, byte string), and that kind
// alone tells displayItemFromCbor() which one to restore.
QCborValue displayItemToCbor(const ClipboardEntry::DisplayItem &item)
{
    if (const auto *text = std::get_if<QString>(&item))
        return *text;
    if (const auto *attributed = std::get_if<AttributedString>(&item))
        return attributed->toCbor();
    return std::get<QByteArray>(item);
}

std::optional<ClipboardEntry::DisplayItem> displayItemFromCbor(const QCborValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isByteArray())
        return value.toByteArray();
    if (auto attributed = AttributedString::fromCbor(value))
        return std::move(*attributed);
    // Also reached when the key is absent, since an undefined value is none of the three kinds;
    // that is how a record without a display gets refused.
    return std::nullopt;
}

// Each reader leaves its target alone when the key is absent and answers false
// when the key holds a value of the wrong kind.

bool readString(const QCborMap &map, QLatin1StringView key, std::optional<QString> &target)
{
    const QCborValue value = map.value(key);
    // QCborMap::value() answers undefined for an absent key. A stored null is not undefined, so it
    // counts as the wrong kind.
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    target = value.toString();
    return true;
}

bool readBytes(const QCborMap &map, QLatin1StringView key, std::optional<QByteArray> &target)
{
    const QCborValue value = map.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isByteArray())
        return false;
    target = value.toByteArray();
    return true;
}

bool readBool(const QCborMap &map, QLatin1StringView key, std::optional<bool> &target)
{
    const QCborValue value = map.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isBool())
        return false;
    target = value.toBool();
    return true;
}

bool readFlag(const QCborMap &map, QLatin1StringView key, bool &target)
{
    std::optional<bool> flag;
    if (!readBool(map, key, flag))
        return false;
    // A stored false and an absent key both end as false, so a file's "locked": false is gone
    // after the next write.
    target = flag.value_or(false);
    return true;
}

} // namespace

ClipboardEntry::ClipboardEntry(DisplayItem displayItem)
    : m_displayItem(std::move(displayItem))
{ }

quint64 ClipboardEntry::newIdentity()
{
    // Unique within the process is all that is asked; records may be made on
    // any thread.
    static std::atomic<quint64> last {0};
    // fetch_add() returns the value before the addition, so the first identity is 1. Relaxed order
    // is enough because no other data is published through the counter.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool operator==(const ClipboardEntry &a, const ClipboardEntry &b)
{
    // std::tie compares through references, without copying the contents. The optionals are
    // compared as such: a record with no match type differs from one with match type 0, though
    // matchType() answers 0 for both.
    const auto contents = [](const ClipboardEntry &e) {
        return std::tie(e.m_displayItem, e.m_items, e.m_itemsPath, e.m_toolTipImagePath, e.m_toolTipImageData,
            e.m_toolTipImage, e.m_noSave, e.m_matchType, e.m_textRepresentation, e.m_label, e.m_locked, e.m_selected,
            e.m_displayOnlyAsUnformatted, e.m_id, e.m_contentHash, e.m_unknown);
    };
    return contents(a) == contents(b);
}

QString ClipboardEntry::displayText() const
{
    if (const auto *text = std::get_if<QString>(&m_displayItem))
        return *text;
    if (const auto *attributed = std::get_if<AttributedString>(&m_displayItem))
        return attributed->text();
    return {};
}

QString ClipboardEntry::shownText() const
{
    QString text = displayText();
    // Only formatted text loses the character: "a", U+FFFC, "b" shows as "ab", while a plain
    // string keeps it as content of its own.
    if (std::holds_alternative<AttributedString>(m_displayItem))
        text.remove(QChar(QChar::ObjectReplacementCharacter));
    return text;
}

QCborValue ClipboardEntry::toCbor() const
{
    QCborMap map;
    // Has to stay the first insert. QCborMap keeps insertion order, and appendEncodedCbor() looks
    // for this key directly behind the map's head; with another key in front, long texts would
    // fall back to the ordinary route.
    map.insert(Keys::DisplayItem, displayItemToCbor(m_displayItem));
    if (m_items)
        map.insert(Keys::Items, m_items->toCbor());
    if (m_itemsPath)
        map.insert(Keys::ItemsPath, *m_itemsPath);
    if (m_toolTipImagePath)
        map.insert(Keys::ToolTipImagePath, *m_toolTipImagePath);
    if (m_toolTipImageData)
        map.insert(Keys::ToolTipImageData, *m_toolTipImageData);
    if (m_toolTipImage)
        map.insert(Keys::ToolTipImage, *m_toolTipImage);
    if (m_noSave)
        map.insert(Keys::NoSave, *m_noSave);
    if (m_matchType)
        map.insert(Keys::MatchType, *m_matchType);
    if (m_textRepresentation)
        map.insert(Keys::TextRepresentation, *m_textRepresentation);
    if (!m_label.isEmpty())
        map.insert(Keys::Label, m_label);
    if (m_locked)
        map.insert(Keys::Locked, true);
    if (m_selected)
        map.insert(Keys::Selected, true);
    if (m_displayOnlyAsUnformatted)
        map.insert(Keys::DisplayOnlyAsUnformatted, true);
    if (m_id) {
        // CBOR integers as Qt reads them stop at the signed 64-bit limit; a
        // counter that starts at 1 never gets there.
        map.insert(Keys::ID, static_cast<qint64>(std::min<quint64>(*m_id, std::numeric_limits<qint64>::max())));
    }
    if (m_contentHash)
        map.insert(Keys::ContentHash, *m_contentHash);
    // fromCbor() lets no known key into m_unknown, so these inserts cannot replace a value written
    // above.
    for (auto it = m_unknown.cbegin(); it != m_unknown.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QByteArray ClipboardEntry::encodedCbor() const
{
    QByteArray out;
    appendEncodedCbor(out);
    return out;
}

void ClipboardEntry::appendEncodedCbor(QByteArray &out) const
{
    const auto *text = std::get_if<QString>(&m_displayItem);
    constexpr qsizetype LongText = 64 * 1024;
    // Counted in UTF-16 units, so the direct route starts at 65536. Formatted text and images take
    // the ordinary route at any size.
    if (!text || text->size() < LongText) {
        out.append(toCbor().toCbor());
        return;
    }
    // The record with an empty display, encoded: "displayItem" is its first
    // key, so its value (0x60, the empty text) follows the map's head and
    // the key; the text takes its place.
    ClipboardEntry rest = *this;
    rest.m_displayItem = QString();
    const QByteArray encoded = rest.toCbor().toCbor();
    QByteArray key;
    CborHead::append(key, CborHead::TextString, static_cast<quint64>(Keys::DisplayItem.size()));
    key.append(Keys::DisplayItem.data(), Keys::DisplayItem.size());
    // The low five bits of a CBOR item's first byte hold either the count itself or, from 24 to
    // 27, how many bytes of count follow. A map of 3 keys starts with 0xA3 and has a head of 1
    // byte; one of 30 keys starts with 0xB8 and has 2.
    const int additional = encoded.isEmpty() ? 0 : (static_cast<quint8>(encoded.at(0)) & 0x1f);
    const qsizetype headSize = additional < 24 ? 1
        : additional == 24                     ? 2
        : additional == 25                     ? 3
        : additional == 26                     ? 5
                                               : 9;
    // With fewer than 24 keys this is 13: 1 byte for the map's head, 1 for the key's head and 11
    // for "displayItem".
    const qsizetype valueAt = headSize + key.size();
    // Checks the expected layout before cutting into it; if it differs, the whole record is
    // encoded the ordinary way, which is slower but gives the same result.
    if (encoded.size() <= valueAt || encoded.mid(headSize, key.size()) != key || encoded.at(valueAt) != '\x60') {
        out.append(toCbor().toCbor());
        return;
    }

    // Pieces that never split a surrogate pair encode as the whole does.
    static constexpr qsizetype Piece = 1024 * 1024;
    const auto forEachPiece = [text](auto &&use) {
        for (qsizetype at = 0; at < text->size();) {
            qsizetype length = std::min(Piece, text->size() - at);
            // If a pair occupies units 1048575 and 1048576, the first piece would end on its high
            // half, so it grows by one unit to 1048577 and takes the low half along.
            if (at + length < text->size() && text->at(at + length - 1).isHighSurrogate())
                ++length;
            use(QStringView(*text).mid(at, length).toUtf8());
            at += length;
        }
    };
    qsizetype utf8Size = 0;
    // The length stands in front of the text, so the UTF-8 size must be known before the first
    // byte is written. Converting twice costs time but holds only one converted piece in memory at
    // once.
    forEachPiece([&utf8Size](const QByteArray &piece) { utf8Size += piece.size(); });
    // The 9 is the longest head a text string can have.
    out.reserve(out.size() + encoded.size() + utf8Size + 9);
    out.append(QByteArrayView(encoded).first(valueAt));
    CborHead::append(out, CborHead::TextString, static_cast<quint64>(utf8Size));
    forEachPiece([&out](const QByteArray &piece) { out.append(piece); });
    // Skips the one byte of the empty text. The text is still a single value in the map, so the
    // key count in the head stays right and the other keys follow unchanged.
    out.append(QByteArrayView(encoded).sliced(valueAt + 1));
}

QByteArray ClipboardEntry::encodedCborList(const QList<ClipboardEntry> &records)
{
    QByteArray out;
    // An encoded array is its count followed by its items end to end, so the records can be
    // appended one after another. An empty list gives the single byte 0x80.
    CborHead::append(out, CborHead::Array, static_cast<quint64>(records.size()));
    for (const ClipboardEntry &record : records)
        record.appendEncodedCbor(out);
    return out;
}

std::optional<ClipboardEntry> ClipboardEntry::fromCbor(const QCborValue &value)
{
    if (!value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();

    auto displayItem = displayItemFromCbor(map.value(Keys::DisplayItem));
    if (!displayItem)
        return std::nullopt;
    ClipboardEntry entry(std::move(*displayItem));

    const QCborValue items = map.value(Keys::Items);
    // Absent items are normal, for instance once they live in a file of their own; items that are
    // present but unreadable cost the whole record.
    if (!items.isUndefined()) {
        entry.m_items = ClipboardItems::fromCbor(items);
        if (!entry.m_items)
            return std::nullopt;
    }

    std::optional<QString> label;
    // The chain stops at the first wrong kind. What was already read into the entry does no harm,
    // as the entry is then discarded.
    const bool shapesOk = readString(map, Keys::ItemsPath, entry.m_itemsPath) &&
        readString(map, Keys::ToolTipImagePath, entry.m_toolTipImagePath) &&
        readBytes(map, Keys::ToolTipImageData, entry.m_toolTipImageData) &&
        readBytes(map, Keys::ToolTipImage, entry.m_toolTipImage) && readBool(map, Keys::NoSave, entry.m_noSave) &&
        readString(map, Keys::TextRepresentation, entry.m_textRepresentation) && readString(map, Keys::Label, label) &&
        readFlag(map, Keys::Locked, entry.m_locked) && readFlag(map, Keys::Selected, entry.m_selected) &&
        readFlag(map, Keys::DisplayOnlyAsUnformatted, entry.m_displayOnlyAsUnformatted);
    if (!shapesOk)
        return std::nullopt;
    entry.m_label = label.value_or(QString());

    const QCborValue matchType = map.value(Keys::MatchType);
    if (!matchType.isUndefined()) {
        // The range is checked before narrowing, so a large number cannot wrap into a valid code.
        // Only the limits of int count here: 99 is kept, although MatchType has no such value.
        if (!matchType.isInteger() || matchType.toInteger() < std::numeric_limits<int>::min() ||
            matchType.toInteger() > std::numeric_limits<int>::max())
            return std::nullopt;
        entry.m_matchType = static_cast<int>(matchType.toInteger());
    }

    // Only a help to tell duplicates: a hash of another shape is dropped,
    // not the record.
    if (const QCborValue hash = map.value(Keys::ContentHash); hash.isByteArray() && hash.toByteArray().size() == 32)
        entry.m_contentHash = hash.toByteArray();

    const QCborValue id = map.value(Keys::ID);
    if (!id.isUndefined()) {
        // A negative number would turn huge in the unsigned member: -1 would become
        // 18446744073709551615.
        if (!id.isInteger() || id.toInteger() < 0)
            return std::nullopt;
        entry.m_id = static_cast<quint64>(id.toInteger());
    }

    // Keys that are not strings, such as integers, are kept too. A content hash dropped above is
    // not rescued here, because its key is known.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.key().isString() || !isKnownKey(it.key().toString()))
            entry.m_unknown.insert(it.key(), it.value());
    }
    return entry;
}

} // namespace quillbox
