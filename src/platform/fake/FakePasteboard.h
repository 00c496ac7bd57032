#pragma once

#include "platform/ApplicationInfo.h"
#include "platform/MemoryPasteboard.h"

#include <QPointer>

#include <optional>

namespace quillbox {

/// The general pasteboard of the fake platform, with hooks for tests.
class FakePasteboard : public MemoryPasteboard
{
    Q_OBJECT
public:
    using MemoryPasteboard::MemoryPasteboard;

    /// Another application copies \a items.
    void simulateCopy(const QList<PasteboardItem> &items)
    {
        m_ownerless = false;
        replaceContents(items);
    }
    /// Shorthand for a copy of plain text.
    void simulateCopyText(const QString &text);
    /// The owner of the contents quits without handing them over: the
    /// pasteboard is left empty.
    void simulateOwnerQuit();
    /// The owner hands its contents over as it quits, when hand-overs are
    /// accepted and the contents fit their bound, then quits.
    void simulateOwnerQuitWithHandOver();
    /// Another application copies \a items the moment the next keepItems()
    /// has taken the pasteboard, before that call returns: a copy right
    /// after an owner quit, as a busy X server may order it.
    void simulateCopyRightAfterKeep(const QList<PasteboardItem> &items) { m_copyAfterKeep = items; }
    [[nodiscard]] bool acceptsHandOvers() const { return m_acceptsHandOvers; }
    [[nodiscard]] qint64 handOverBound() const { return m_handOverBound; }

    /// The owner stops answering: reads time out until this is reset.
    void setOwnerUnresponsive(bool unresponsive) { m_unresponsive = unresponsive; }
    /// Writes are refused, as when the window system will not give us the selection.
    void setRefuseWrites(bool refuse) { m_refuseWrites = refuse; }

    /// Reads started with startReadingItemsUpTo() wait until answered with
    /// answerHeldReads(), as from an owner that is slow to answer; reads
    /// that wait for their answer are not held.
    void setHoldReads(bool hold) { m_holdReads = hold; }
    [[nodiscard]] int heldReadCount() const { return int(m_held.size()); }
    /// Answers the held reads in the order they started, each with what
    /// the pasteboard holds now.
    void answerHeldReads();

    [[nodiscard]] int readCount() const { return m_readCount; }
    [[nodiscard]] int writeCount() const { return m_writeCount; }
    /// The bound of the last bounded read; 0 before any.
    [[nodiscard]] qint64 lastReadBound() const { return m_lastReadBound; }

    std::optional<QList<PasteboardItem>> readItems(std::chrono::milliseconds timeout = DefaultReadTimeout) override;
    BoundedRead readItemsUpTo(std::chrono::milliseconds timeout, qint64 maxBytes) override;
    void startReadingItemsUpTo(
        std::chrono::milliseconds timeout, qint64 maxBytes, QObject *context, ReadDone done) override;
    bool writeItems(const QList<PasteboardItem> &items) override;
    void setAcceptsHandOvers(bool accepts, qint64 maxBytes = MaxReadBytes) override;
    bool keepItems(const QList<PasteboardItem> &items) override;

private:
    struct HeldRead
    {
        std::chrono::milliseconds timeout;
        qint64 maxBytes;
        QPointer<QObject> context;
        ReadDone done;
    };

    bool m_unresponsive = false;
    bool m_holdReads = false;
    QList<HeldRead> m_held;
    bool m_refuseWrites = false;
    bool m_acceptsHandOvers = false;
    bool m_ownerless = false; // since an owner left, and no one took over
    std::optional<QList<PasteboardItem>> m_copyAfterKeep;

    qint64 m_handOverBound = MaxReadBytes;
    int m_readCount = 0;
    int m_writeCount = 0;
    qint64 m_lastReadBound = 0;
};

} // namespace quillbox
