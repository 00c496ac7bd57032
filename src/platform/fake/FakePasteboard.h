#pragma once

#include "platform/ApplicationInfo.h"
#include "platform/MemoryPasteboard.h"

namespace quillbox {

/// The general pasteboard of the fake platform, with hooks for tests.
class FakePasteboard : public MemoryPasteboard
{
    Q_OBJECT
public:
    using MemoryPasteboard::MemoryPasteboard;

    /// Another application copies \a items.
    void simulateCopy(const QList<PasteboardItem> &items) { replaceContents(items); }
    /// Shorthand for a copy of plain text.
    void simulateCopyText(const QString &text);

    /// The owner stops answering: reads time out until this is reset.
    void setOwnerUnresponsive(bool unresponsive) { m_unresponsive = unresponsive; }
    /// Writes are refused, as when the window system will not give us the selection.
    void setRefuseWrites(bool refuse) { m_refuseWrites = refuse; }

    [[nodiscard]] int readCount() const { return m_readCount; }
    [[nodiscard]] int writeCount() const { return m_writeCount; }
    /// The bound of the last bounded read; 0 before any.
    [[nodiscard]] qint64 lastReadBound() const { return m_lastReadBound; }

    std::optional<QList<PasteboardItem>> readItems(std::chrono::milliseconds timeout = DefaultReadTimeout) override;
    BoundedRead readItemsUpTo(std::chrono::milliseconds timeout, qint64 maxBytes) override;
    bool writeItems(const QList<PasteboardItem> &items) override;

private:
    bool m_unresponsive = false;
    bool m_refuseWrites = false;
    int m_readCount = 0;
    int m_writeCount = 0;
    qint64 m_lastReadBound = 0;
};

} // namespace quillbox
