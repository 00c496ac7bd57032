/*
 * Turns one flavor into a CBOR map and back. The two numbers are stored as byte strings holding
 * their raw memory, not as CBOR integers, so writing and reading must agree on the field widths.
 */
#include "core/records/Flavor.h"

#include <QCborMap>

#include <cstring>

namespace quillbox {

namespace {

template<typename T> QByteArray nativeBytes(T value)
{
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

template<typename T> std::optional<T> fromNativeBytes(const QCborValue &value)
{
    if (!value.isByteArray())
        return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    // The copy below reads exactly sizeof(T) bytes, so a shorter string would be read past its
    // end. A 4-byte itemID is refused, not widened.
    if (bytes.size() != sizeof(T))
        return std::nullopt;
    T result;
    std::memcpy(&result, bytes.constData(), sizeof(T));
    return result;
}

} // namespace

QCborValue Flavor::toCbor() const
{
    QCborMap map;
    map.insert(QLatin1StringView("itemID"), nativeBytes(itemID));
    map.insert(QLatin1StringView("flavorType"), flavorType);
    map.insert(QLatin1StringView("flavorFlags"), nativeBytes(flavorFlags));
    map.insert(QLatin1StringView("flavorData"), flavorData);
    return map;
}

std::optional<Flavor> Flavor::fromCbor(const QCborValue &value)
{
    if (!value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    // A missing key yields an undefined value, which fails the type checks, so absent and wrongly
    // typed fields are refused alike.
    const auto id = fromNativeBytes<quint64>(map.value(QLatin1StringView("itemID")));
    const auto flags = fromNativeBytes<quint32>(map.value(QLatin1StringView("flavorFlags")));
    const QCborValue type = map.value(QLatin1StringView("flavorType"));
    const QCborValue data = map.value(QLatin1StringView("flavorData"));
    if (!id || !flags || !type.isString() || !data.isByteArray())
        return std::nullopt;
    return Flavor {*id, type.toString(), *flags, data.toByteArray()};
}

} // namespace quillbox
