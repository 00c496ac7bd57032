/*
 * Plays the applications that own a pasteboard, on top of MemoryPasteboard, and records what is
 * asked of it. An owner quit empties the contents and sets m_ownerless, the state that keepItems()
 * requires and that the next copy or unrefused write ends. Started reads go to the base class at
 * once or queue in m_held until answerHeldReads().
 */
#include "platform/fake/FakePasteboard.h"

#include "platform/PasteboardTypes.h"

#include <utility>

namespace quillbox {

void FakePasteboard::simulateCopyText(const QString &text)
{
    simulateCopy({PasteboardItem {{QString(PasteboardTypes::PlainText), text.toUtf8()}}});
}

void FakePasteboard::simulateOwnerQuit()
{
    // Taken before the contents change, so the signal carries the count of the contents that were
    // lost.
    const qint64 lost = changeCount();
    replaceContents({});
    // Set before the signal, so that a slot may call keepItems() straight away.
    m_ownerless = true;
    Q_EMIT ownerLeft(lost);
}

void FakePasteboard::simulateOwnerQuitWithHandOver()
{
    if (m_acceptsHandOvers) {
        // The base class is called directly, as the override would record this bound in
        // m_lastReadBound.
        const BoundedRead read = MemoryPasteboard::readItemsUpTo(DefaultReadTimeout, m_handOverBound);
        if (read.items && !read.items->isEmpty())
            Q_EMIT handedOver(changeCount(), *read.items);
    }
    simulateOwnerQuit();
}

void FakePasteboard::setAcceptsHandOvers(bool accepts, qint64 maxBytes)
{
    m_acceptsHandOvers = accepts;
    m_handOverBound = maxBytes;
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

void FakePasteboard::startReadingItemsUpTo(
    std::chrono::milliseconds timeout, qint64 maxBytes, QObject *context, ReadDone done)
{
    if (m_holdReads) {
        m_held.append({timeout, maxBytes, context, std::move(done)});
        return;
    }
    MemoryPasteboard::startReadingItemsUpTo(timeout, maxBytes, context, std::move(done));
}

void FakePasteboard::answerHeldReads()
{
    // Emptied first, so a read held during a callback waits for the next call instead of joining
    // this round.
    const QList<HeldRead> held = std::exchange(m_held, {});
    for (const HeldRead &read : held) {
        if (read.context)
            read.done(readItemsUpTo(read.timeout, read.maxBytes));
    }
}

bool FakePasteboard::writeItems(const QList<PasteboardItem> &items)
{
    if (m_refuseWrites)
        return false;
    ++m_writeCount;
    m_ownerless = false;
    return MemoryPasteboard::writeItems(items);
}

bool FakePasteboard::keepItems(const QList<PasteboardItem> &items)
{
    // writeItems() clears m_ownerless, so a second keep fails until an owner quits again.
    if (!m_ownerless || !writeItems(items))
        return false;
    if (m_copyAfterKeep)
        simulateCopy(*std::exchange(m_copyAfterKeep, std::nullopt));
    return true;
}

} // namespace quillbox
