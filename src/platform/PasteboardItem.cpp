/*
 * Keeps the representations in a plain list that is searched from the front by type, which
 * preserves the owner's order. The constructor and later changes both go through setData(), so a
 * type occurs at most once.
 */
#include "platform/PasteboardItem.h"

#include <algorithm>

namespace quillbox {

PasteboardItem::PasteboardItem(std::initializer_list<Representation> representations)
{
    // A type listed twice keeps its first place and takes the later data: a=1, b=2, a=3 ends as
    // a=3, b=2.
    for (const auto &[type, data] : representations)
        setData(type, data);
}

void PasteboardItem::setData(const QString &type, const QByteArray &data)
{
    auto it = std::find_if(
        m_representations.begin(), m_representations.end(), [&](const Representation &r) { return r.first == type; });
    if (it != m_representations.end())
        it->second = data;
    else
        m_representations.append({type, data});
}

QByteArray PasteboardItem::data(const QString &type) const
{
    for (const auto &r : m_representations) {
        if (r.first == type)
            return r.second;
    }
    // Null stands for an absent type; hasType() tells that apart from a type stored with null
    // data.
    return {};
}

bool PasteboardItem::hasType(const QString &type) const
{
    return std::any_of(
        m_representations.cbegin(), m_representations.cend(), [&](const Representation &r) { return r.first == type; });
}

QList<QString> PasteboardItem::types() const
{
    QList<QString> result;
    result.reserve(m_representations.size());
    for (const auto &r : m_representations)
        result.append(r.first);
    return result;
}

} // namespace quillbox
