/*
 * Holds the items in memory, so a read answers at once and ignores its timeout, while a write
 * swaps the whole list.
 */
#include "platform/MemoryPasteboard.h"

namespace quillbox {

std::optional<QList<PasteboardItem>> MemoryPasteboard::readItems(std::chrono::milliseconds)
{
    QList<PasteboardItem> result;
    result.reserve(m_items.size());
    for (const auto &item : m_items) {
        PasteboardItem kept;
        for (const auto &[type, data] : item.representations()) {
            // Null data drops the representation, but empty data that is not null is kept.
            if (!data.isNull())
                kept.setData(type, data);
        }
        if (!kept.isEmpty())
            result.append(kept);
    }
    return result;
}

bool MemoryPasteboard::writeItems(const QList<PasteboardItem> &items)
{
    replaceContents(items);
    return true;
}

void MemoryPasteboard::replaceContents(const QList<PasteboardItem> &items)
{
    m_items = items;
    // Counted before the signal, so slots that call changeCount() see the new value.
    ++m_changeCount;
    Q_EMIT changed();
}

} // namespace quillbox
