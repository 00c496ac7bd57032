#pragma once

#include "core/records/AttributedString.h"
#include "core/records/ClipboardItems.h"

#include <QByteArray>
#include <QCborMap>
#include <QLatin1StringView>
#include <QString>

#include <optional>
#include <variant>

namespace quillbox {

/// The record of one saved clipboard. Its keys are a file format: the set's
/// metadata file and exported clipboard files hold records under exactly these
/// names (docs/store-format.md).
///
/// Flags ("locked", "selected", "displayOnlyAsUnformatted") are present when
/// true and absent otherwise, never stored false; an empty label is no label;
/// a missing "ID" reads as 0. Keys this version does not know are kept as they
/// were read and written back, so an older program never drops a newer one's data.
///
/// Besides its contents a record has an identity for this run of the program
/// (identity()): what the grid and other holders of a copy find it by, since
/// its contents change under them when the writer moves its items to a file.
class ClipboardEntry
{
public:
    /// What the grid, the menus and search show: plain text, formatted text,
    /// or image data (a thumbnail of at most 160 by 80).
    using DisplayItem = std::variant<QString, AttributedString, QByteArray>;

    struct Keys
    {
        static constexpr QLatin1StringView DisplayItem {"displayItem"};
        static constexpr QLatin1StringView Items {"items"};
        static constexpr QLatin1StringView ItemsPath {"itemsPath"};
        static constexpr QLatin1StringView ToolTipImagePath {"toolTipImagePath"};
        static constexpr QLatin1StringView ToolTipImageData {"toolTipImageData"};
        static constexpr QLatin1StringView ToolTipImage {"toolTipImage"}; ///< exported files only
        static constexpr QLatin1StringView NoSave {"noSave"};
        static constexpr QLatin1StringView MatchType {"matchType"};
        static constexpr QLatin1StringView TextRepresentation {"textRepresentation"};
        static constexpr QLatin1StringView Label {"label"};
        static constexpr QLatin1StringView Locked {"locked"};
        static constexpr QLatin1StringView Selected {"selected"};
        static constexpr QLatin1StringView DisplayOnlyAsUnformatted {"displayOnlyAsUnformatted"};
        static constexpr QLatin1StringView ID {"ID"};
        static constexpr QLatin1StringView ContentHash {"contentHash"};
    };

    /// A record showing an empty string and nothing else.
    ClipboardEntry() = default;
    explicit ClipboardEntry(DisplayItem displayItem);

    [[nodiscard]] const DisplayItem &displayItem() const { return m_displayItem; }
    /// A new display is content of its own: the hash of the items no longer stands for it.
    void setDisplayItem(DisplayItem item)
    {
        m_displayItem = std::move(item);
        m_contentHash.reset();
    }
    /// The shown text (plain or the text of formatted text); empty for an image.
    [[nodiscard]] QString displayText() const;
    /// The display text as the grid and the tray menu show it, and so as the
    /// program writes it anywhere: a picture of formatted text, U+FFFC in its
    /// text, has no text to stand for it.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool displaysImage() const { return std::holds_alternative<QByteArray>(m_displayItem); }

    /// The full pasteboard contents, present until the record is written to disk
    /// and again after they were loaded back.
    [[nodiscard]] const std::optional<ClipboardItems> &items() const { return m_items; }
    void setItems(ClipboardItems items) { m_items = std::move(items); }
    void removeItems() { m_items.reset(); }

    /// The items file; only its last path component counts.
    [[nodiscard]] const std::optional<QString> &itemsPath() const { return m_itemsPath; }
    void setItemsPath(QString path) { m_itemsPath = std::move(path); }
    void removeItemsPath() { m_itemsPath.reset(); }

    /// The preview file of an image clipboard, empty for all others; absent
    /// while saving is off.
    [[nodiscard]] const std::optional<QString> &toolTipImagePath() const { return m_toolTipImagePath; }
    void setToolTipImagePath(QString path) { m_toolTipImagePath = std::move(path); }
    void removeToolTipImagePath() { m_toolTipImagePath.reset(); }

    /// The preview image itself, kept in the record while saving is off.
    [[nodiscard]] const std::optional<QByteArray> &toolTipImageData() const { return m_toolTipImageData; }
    void setToolTipImageData(QByteArray data) { m_toolTipImageData = std::move(data); }
    void removeToolTipImageData() { m_toolTipImageData.reset(); }

    /// The preview image inside an exported clipboard file.
    [[nodiscard]] const std::optional<QByteArray> &toolTipImage() const { return m_toolTipImage; }
    void setToolTipImage(QByteArray data) { m_toolTipImage = std::move(data); }
    void removeToolTipImage() { m_toolTipImage.reset(); }

    /// Captured while an excluded application was frontmost. Written with its
    /// value (false too) once set, as capture always sets it.
    [[nodiscard]] bool noSave() const { return m_noSave.value_or(false); }
    [[nodiscard]] bool hasNoSave() const { return m_noSave.has_value(); }
    void setNoSave(bool noSave) { m_noSave = noSave; }

    /// The recognised content code, -2 to 8; 0 (not text) when absent.
    [[nodiscard]] int matchType() const { return m_matchType.value_or(0); }
    [[nodiscard]] bool hasMatchType() const { return m_matchType.has_value(); }
    void setMatchType(int matchType) { m_matchType = matchType; }

    /// The text behind a clipboard shown as an image or a placeholder.
    [[nodiscard]] const std::optional<QString> &textRepresentation() const { return m_textRepresentation; }
    void setTextRepresentation(QString text) { m_textRepresentation = std::move(text); }
    void removeTextRepresentation() { m_textRepresentation.reset(); }

    /// The user's label; setting an empty one removes it.
    [[nodiscard]] const QString &label() const { return m_label; }
    [[nodiscard]] bool hasLabel() const { return !m_label.isEmpty(); }
    void setLabel(QString label) { m_label = std::move(label); }

    [[nodiscard]] bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    /// Pasted and dragged as the plain text of displayItem; items unused.
    [[nodiscard]] bool displayOnlyAsUnformatted() const { return m_displayOnlyAsUnformatted; }
    void setDisplayOnlyAsUnformatted(bool on) { m_displayOnlyAsUnformatted = on; }

    /// The auto-delete identifier; 0 when the record has none.
    [[nodiscard]] quint64 id() const { return m_id.value_or(0); }
    [[nodiscard]] bool hasID() const { return m_id.has_value(); }
    void setID(quint64 id) { m_id = id; }
    void removeID() { m_id.reset(); }

    /// Keys read from a file that this version does not know, written back as they were.
    [[nodiscard]] const QCborMap &unknownKeys() const { return m_unknown; }

    /// The hash of the items (ClipboardItems::contentHash()), kept with a
    /// picture's record: its display is a thumbnail that different pictures
    /// can share, so duplicates are told by this. Absent on older records.
    [[nodiscard]] const std::optional<QByteArray> &contentHash() const { return m_contentHash; }
    void setContentHash(QByteArray hash) { m_contentHash = std::move(hash); }

    /// Who this record is while the program runs: new for every record made
    /// or read, kept by its copies and through every change to it. Never
    /// written, and no part of ==, which compares contents.
    [[nodiscard]] quint64 identity() const { return m_identity; }
    /// Makes this copy another clipboard, with an identity of its own (a
    /// copy placed beside its original, or in another set).
    void renewIdentity() { m_identity = newIdentity(); }

    /// The record as a CBOR map under the keys above; absent values write no key.
    [[nodiscard]] QCborValue toCbor() const;
    /// toCbor() encoded, the same bytes; a long plain-text display goes
    /// straight into them, a piece at a time, not through a CBOR container.
    [[nodiscard]] QByteArray encodedCbor() const;
    /// The array of \a records encoded, as QCborArray of their toCbor() would be.
    [[nodiscard]] static QByteArray encodedCborList(const QList<ClipboardEntry> &records);
    /// std::nullopt for anything but a map with a valid "displayItem" whose known
    /// keys all hold values of their kind. \a value must come from a decode that
    /// reported no error (StoreFiles::decode()), as Qt's decoder leaves broken
    /// maps behind on bad input.
    [[nodiscard]] static std::optional<ClipboardEntry> fromCbor(const QCborValue &value);

    /// Same contents: every member but the identity (a new member belongs there too).
    friend bool operator==(const ClipboardEntry &a, const ClipboardEntry &b);

private:
    DisplayItem m_displayItem;
    std::optional<ClipboardItems> m_items;
    std::optional<QString> m_itemsPath;
    std::optional<QString> m_toolTipImagePath;
    std::optional<QByteArray> m_toolTipImageData;
    std::optional<QByteArray> m_toolTipImage;
    std::optional<bool> m_noSave;
    std::optional<int> m_matchType;
    std::optional<QString> m_textRepresentation;
    QString m_label;
    bool m_locked = false;
    bool m_selected = false;
    bool m_displayOnlyAsUnformatted = false;
    std::optional<quint64> m_id;
    std::optional<QByteArray> m_contentHash;
    QCborMap m_unknown;
    quint64 m_identity = newIdentity();

    [[nodiscard]] static quint64 newIdentity();
    void appendEncodedCbor(QByteArray &out) const;
};

} // namespace quillbox
