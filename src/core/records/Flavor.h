#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include <optional>

namespace quillbox {

/// One representation in the older flavor-list form of an items array, kept so
/// that stores carried over from earlier versions read and write back unchanged.
/// Flavors with the same itemID belong to one pasteboard item.
struct Flavor
{
    quint64 itemID = 0;
    QString flavorType;
    quint32 flavorFlags = 0;
    QByteArray flavorData;

    /// {"itemID": 8 bytes, "flavorType": text, "flavorFlags": 4 bytes,
    /// "flavorData": bytes}; the numbers in this machine's byte order, as the
    /// files that carry this form were written.
    [[nodiscard]] QCborValue toCbor() const;
    /// std::nullopt for anything but a map with those four keys and sizes.
    [[nodiscard]] static std::optional<Flavor> fromCbor(const QCborValue &value);

    friend bool operator==(const Flavor &, const Flavor &) = default;
};

} // namespace quillbox
