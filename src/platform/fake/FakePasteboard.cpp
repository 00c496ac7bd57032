#include "platform/fake/FakePasteboard.h"

#include "platform/PasteboardTypes.h"

namespace quillbox {

void FakePasteboard::simulateCopyText(const QString &text)
{
    simulateCopy({PasteboardItem {{QString(PasteboardTypes::PlainText), text.toUtf8()}}});
}

std::optional<QList<PasteboardItem>> FakePasteboard::readItems(std::chrono::milliseconds timeout)
{
    ++m_readCount;
    if (m_unresponsive)
        return std::nullopt;
    return MemoryPasteboard::readItems(timeout);
}

Pasteboard::BoundedRead FakePasteboard::readItemsUpTo(std::chrono::milliseconds timeout, qint64 maxBytes)
{
    m_lastReadBound = maxBytes;
    return MemoryPasteboard::readItemsUpTo(timeout, maxBytes);
}

bool FakePasteboard::writeItems(const QList<PasteboardItem> &items)
{
    if (m_refuseWrites)
        return false;
    ++m_writeCount;
    return MemoryPasteboard::writeItems(items);
}

} // namespace quillbox
