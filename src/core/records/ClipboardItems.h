#pragma once

#include "core/records/Flavor.h"
#include "platform/PasteboardItem.h"

#include <QCborValue>
#include <QList>

#include <optional>

namespace quillbox {

/// One pasteboard item of a record: type identifier to data, in pasteboard order.
using ClipboardItem = PasteboardItem;

/// The full pasteboard contents of a record, the "items" array, in either of
/// its two forms. The program writes the type map; the flavor list comes from
/// older stores and is kept as it is, so that reading and writing a record
/// never rewrites its contents. Readers that only need the data use
/// asTypeMap(), which accepts both.
class ClipboardItems
{
public:
    enum class Form {
        TypeMap, ///< one map per pasteboard item
        FlavorList, ///< one Flavor per representation, grouped by itemID
    };

    /// An empty type map.
    ClipboardItems() = default;
    explicit ClipboardItems(QList<ClipboardItem> items);
    explicit ClipboardItems(QList<Flavor> flavors);

    [[nodiscard]] Form form() const { return m_form; }
    /// The items of the type-map form; empty for a flavor list.
    [[nodiscard]] const QList<ClipboardItem> &items() const { return m_items; }
    /// The flavors of the flavor-list form; empty for a type map.
    [[nodiscard]] const QList<Flavor> &flavors() const { return m_flavors; }
    [[nodiscard]] bool isEmpty() const { return m_items.isEmpty() && m_flavors.isEmpty(); }

    /// The contents as one ClipboardItem per pasteboard item, whatever the form:
    /// flavors are grouped by itemID in the order each item first appears.
    [[nodiscard]] QList<ClipboardItem> asTypeMap() const;

    /// The array in the record's own form.
    [[nodiscard]] QCborValue toCbor() const;
    /// toCbor() encoded, the same bytes, written straight from the items:
    /// a large clipboard is not copied into a CBOR container first.
    [[nodiscard]] QByteArray encodedCbor() const;
    /// The size of encodedCbor(), counted without encoding.
    [[nodiscard]] qint64 encodedSize() const;
    /// Reads either form: an array whose first element is a map with "itemID"
    /// is a flavor list, any other array a type map. std::nullopt when an
    /// element does not have the shape of its form.
    [[nodiscard]] static std::optional<ClipboardItems> fromCbor(const QCborValue &value);
    [[nodiscard]] static Form formOf(const QCborArray &array);

    /// SHA-256 of the items as pasteboard items (asTypeMap()), each type and
    /// its data with their lengths: equal exactly when they paste the same.
    [[nodiscard]] QByteArray contentHash() const;

    friend bool operator==(const ClipboardItems &, const ClipboardItems &) = default;

private:
    Form m_form = Form::TypeMap;
    QList<ClipboardItem> m_items;
    QList<Flavor> m_flavors;
};

} // namespace quillbox
