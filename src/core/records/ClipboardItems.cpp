/*
 * Moves a record's pasteboard contents between memory and their CBOR array, and hashes them.
 * fromCbor() picks the form from the array, then needs each element to fit that form; toCbor()
 * writes the form that was read. For type maps, encodedCbor() and encodedSize() repeat by hand the
 * layout that itemToCbor() builds, so a change to that layout has to be made in all three. Flavor
 * lists go through toCbor() instead.
 */
#include "core/records/ClipboardItems.h"

#include "core/records/CborHead.h"

#include <QCborArray>
#include <QCborMap>
#include <QCryptographicHash>
#include <QtEndian>

namespace quillbox {

namespace {

QCborValue itemToCbor(const ClipboardItem &item)
{
    // QCborMap keeps insertion order, so the pasteboard's type order survives.
    QCborMap map;
    for (const auto &[type, data] : item.representations())
        map.insert(type, data);
    return map;
}

// One key that is not text, or one value that is not bytes, fails the whole item, so no
// representation is dropped unnoticed.
std::optional<ClipboardItem> itemFromCbor(const QCborValue &value)
{
    if (!value.isMap())
        return std::nullopt;
    ClipboardItem item;
    const QCborMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.key().isString() || !it.value().isByteArray())
            return std::nullopt;
        item.setData(it.key().toString(), it.value().toByteArray());
    }
    return item;
}

} // namespace

// Each name and each data block is preceded by its length, so neighbouring fields cannot run
// together: type "ab" with data "c" and type "a" with data "bc" would otherwise feed the same
// three bytes. Item IDs and flavor flags do not count, because asTypeMap() leaves them out.
QByteArray ClipboardItems::contentHash() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto addLength = [&hash](qsizetype length) {
        // A fixed width and byte order keep the hash the same on every machine.
        const quint64 value = qToBigEndian(static_cast<quint64>(length));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&value), sizeof value));
    };
    // Grouping a flavor list first lets it hash like a type map with the same items in the same
    // order.
    const QList<ClipboardItem> items = m_form == Form::TypeMap ? m_items : asTypeMap();
    addLength(items.size());
    for (const ClipboardItem &item : items) {
        addLength(item.representations().size());
        for (const auto &[type, data] : item.representations()) {
            const QByteArray name = type.toUtf8();
            addLength(name.size());
            hash.addData(name);
            addLength(data.size());
            hash.addData(data);
        }
    }
    return hash.result();
}

ClipboardItems::ClipboardItems(QList<ClipboardItem> items)
    : m_form(Form::TypeMap)
    , m_items(std::move(items))
{ }

ClipboardItems::ClipboardItems(QList<Flavor> flavors)
    : m_form(Form::FlavorList)
    , m_flavors(std::move(flavors))
{ }

QList<ClipboardItem> ClipboardItems::asTypeMap() const
{
    if (m_form == Form::TypeMap)
        return m_items;
    // Runs parallel to result: ids[i] is the itemID whose flavors are gathered in result[i].
    // Flavors with IDs 7, 3, 7 give ids {7, 3} and two items, the first holding both flavors of 7
    // although they are not adjacent.
    QList<quint64> ids;
    QList<ClipboardItem> result;
    for (const Flavor &flavor : m_flavors) {
        qsizetype index = ids.indexOf(flavor.itemID);
        if (index < 0) {
            ids.append(flavor.itemID);
            result.append(ClipboardItem());
            index = result.size() - 1;
        }
        result[index].setData(flavor.flavorType, flavor.flavorData);
    }
    return result;
}

QCborValue ClipboardItems::toCbor() const
{
    QCborArray array;
    if (m_form == Form::TypeMap) {
        for (const ClipboardItem &item : m_items)
            array.append(itemToCbor(item));
    } else {
        for (const Flavor &flavor : m_flavors)
            array.append(flavor.toCbor());
    }
    return array;
}

QByteArray ClipboardItems::encodedCbor() const
{
    if (m_form != Form::TypeMap)
        return toCbor().toCbor();
    // An upper bound, so that the appends below need not grow the buffer. A CBOR head takes at
    // most 9 bytes, one initial byte and an 8-byte length, and a UTF-16 unit at most 3 bytes in
    // UTF-8. A type of 10 characters with 100 bytes of data thus reserves 18 + 30 + 100 = 148.
    qsizetype size = 9;
    for (const ClipboardItem &item : m_items) {
        size += 9;
        for (const auto &[type, data] : item.representations())
            size += 18 + type.size() * 3 + data.size();
    }
    QByteArray out;
    out.reserve(size);
    CborHead::append(out, CborHead::Array, static_cast<quint64>(m_items.size()));
    for (const ClipboardItem &item : m_items) {
        // A map keeps one value for a key, the last set; an item has each type once.
        CborHead::append(out, CborHead::Map, static_cast<quint64>(item.representations().size()));
        for (const auto &[type, data] : item.representations()) {
            const QByteArray name = type.toUtf8();
            CborHead::append(out, CborHead::TextString, static_cast<quint64>(name.size()));
            out.append(name);
            CborHead::append(out, CborHead::ByteString, static_cast<quint64>(data.size()));
            out.append(data);
        }
    }
    return out;
}

qint64 ClipboardItems::encodedSize() const
{
    if (m_form != Form::TypeMap)
        return toCbor().toCbor().size();
    // A string costs its head and its bytes. With the shortest head, 5 bytes take 1 + 5 = 6 and
    // 300 bytes take 3 + 300 = 303.
    const auto sized = [](qsizetype length) { return CborHead::size(static_cast<quint64>(length)) + length; };
    qint64 size = CborHead::size(static_cast<quint64>(m_items.size()));
    for (const ClipboardItem &item : m_items) {
        size += CborHead::size(static_cast<quint64>(item.representations().size()));
        for (const auto &[type, data] : item.representations())
            size += sized(type.toUtf8().size()) + sized(data.size());
    }
    return size;
}

ClipboardItems::Form ClipboardItems::formOf(const QCborArray &array)
{
    // The isEmpty() test has to come before first(), which needs an element. An empty array
    // therefore counts as a type map.
    if (!array.isEmpty() && array.first().isMap() && array.first().toMap().contains(QLatin1StringView("itemID")))
        return Form::FlavorList;
    return Form::TypeMap;
}

std::optional<ClipboardItems> ClipboardItems::fromCbor(const QCborValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QCborArray array = value.toArray();
    if (formOf(array) == Form::FlavorList) {
        QList<Flavor> flavors;
        flavors.reserve(array.size());
        for (const auto &element : array) {
            auto flavor = Flavor::fromCbor(element);
            if (!flavor)
                return std::nullopt;
            flavors.append(std::move(*flavor));
        }
        return ClipboardItems(std::move(flavors));
    }
    QList<ClipboardItem> items;
    items.reserve(array.size());
    for (const auto &element : array) {
        auto item = itemFromCbor(element);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return ClipboardItems(std::move(items));
}

} // namespace quillbox
