/*
 * Turns formatted text into a tagged CBOR map and back. Writing puts in all three keys even when
 * the rich form is empty, and reading accepts nothing less, so each written value reads back
 * equal.
 */
#include "core/records/AttributedString.h"

#include "platform/PasteboardTypes.h"

#include <QCborMap>

namespace quillbox {

namespace {
// Stored names: after a change here, fromCbor() would refuse the maps already written.
constexpr QLatin1StringView TextKey {"text"};
constexpr QLatin1StringView RichTypeKey {"richType"};
constexpr QLatin1StringView RichDataKey {"richData"};
} // namespace

AttributedString::AttributedString(QString text, QString richType, QByteArray richData)
    : m_text(std::move(text))
    , m_richType(std::move(richType))
    , m_richData(std::move(richData))
{ }

AttributedString AttributedString::fromRtf(QString text, QByteArray rtf)
{
    return {std::move(text), PasteboardTypes::Rtf, std::move(rtf)};
}

AttributedString AttributedString::fromHtml(QString text, QByteArray html)
{
    return {std::move(text), PasteboardTypes::Html, std::move(html)};
}

QCborValue AttributedString::toCbor() const
{
    QCborMap map;
    map.insert(TextKey, m_text);
    map.insert(RichTypeKey, m_richType);
    map.insert(RichDataKey, m_richData);
    return QCborValue(CborTag, map);
}

std::optional<AttributedString> AttributedString::fromCbor(const QCborValue &value)
{
    if (!value.isTag() || value.tag() != CborTag)
        return std::nullopt;
    const QCborValue content = value.taggedValue();
    if (!content.isMap())
        return std::nullopt;
    const QCborMap map = content.toMap();
    const QCborValue text = map.value(TextKey);
    const QCborValue richType = map.value(RichTypeKey);
    const QCborValue richData = map.value(RichDataKey);
    // A missing key yields an undefined value and fails these tests just as a wrong kind does.
    // Empty strings and bytes pass, and further keys in the map are ignored.
    if (!text.isString() || !richType.isString() || !richData.isByteArray())
        return std::nullopt;
    return AttributedString(text.toString(), richType.toString(), richData.toByteArray());
}

} // namespace quillbox
