#pragma once

#include "platform/Pasteboard.h"

namespace quillbox {

/// A pasteboard held in this process's memory. Serves named pasteboards on
/// every platform and the general pasteboard of the fake platform.
class MemoryPasteboard : public Pasteboard
{
    Q_OBJECT
public:
    using Pasteboard::Pasteboard;

    [[nodiscard]] qint64 changeCount() const override { return m_changeCount; }
    [[nodiscard]] std::optional<QList<PasteboardItem>> readItems(
        std::chrono::milliseconds timeout = DefaultReadTimeout) override;
    bool writeItems(const QList<PasteboardItem> &items) override;

protected:
    /// Replaces the contents and announces the change, as a write by
    /// whoever owns the pasteboard would.
    void replaceContents(const QList<PasteboardItem> &items);

private:
    QList<PasteboardItem> m_items;
    qint64 m_changeCount = 0;
};

} // namespace quillbox
