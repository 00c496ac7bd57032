#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include <optional>

namespace quillbox {

/// Text with formatting, as a clipboard shows it: the plain text plus one rich
/// form ("public.rtf" or "public.html") holding the same text with its styling.
///
/// Two attributed strings are equal only when the text, the rich type and the
/// rich bytes all are, so a restyled copy of the same words counts as new.
class AttributedString
{
public:
    /// The CBOR tag that marks an attributed string inside a record. Taken from
    /// the first-come range; see docs/store-format.md.
    static constexpr QCborTag CborTag = static_cast<QCborTag>(0x51424153); // "QBAS"

    AttributedString() = default;
    AttributedString(QString text, QString richType, QByteArray richData);

    [[nodiscard]] static AttributedString fromRtf(QString text, QByteArray rtf);
    [[nodiscard]] static AttributedString fromHtml(QString text, QByteArray html);

    [[nodiscard]] const QString &text() const { return m_text; }
    /// "public.rtf", "public.html", or empty for text without a rich form.
    [[nodiscard]] const QString &richType() const { return m_richType; }
    [[nodiscard]] const QByteArray &richData() const { return m_richData; }

    /// A tagged map {"text", "richType", "richData"}.
    [[nodiscard]] QCborValue toCbor() const;
    /// std::nullopt unless \a value is a map of the right shape under CborTag.
    [[nodiscard]] static std::optional<AttributedString> fromCbor(const QCborValue &value);

    friend bool operator==(const AttributedString &, const AttributedString &) = default;

private:
    QString m_text;
    QString m_richType;
    QByteArray m_richData;
};

} // namespace quillbox
