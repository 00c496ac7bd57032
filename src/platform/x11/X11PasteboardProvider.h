#pragma once

#include "platform/MemoryPasteboard.h"
#include "platform/PasteboardProvider.h"
#include "platform/x11/X11Pasteboard.h"

#include <QHash>

#include <memory>

namespace quillbox {

/// The X11 pasteboards: general() is the CLIPBOARD selection; named ones
/// are private to this process and live in memory, as no other
/// application may see them. The PRIMARY selection gets its connection
/// and thread only once something is pasted through it.
class X11PasteboardProvider : public PasteboardProvider
{
public:
    /// Connects to \a displayName, or to $DISPLAY when empty.
    explicit X11PasteboardProvider(const QByteArray &displayName = {});
    ~X11PasteboardProvider() override;
    X11PasteboardProvider(const X11PasteboardProvider &) = delete;
    X11PasteboardProvider &operator=(const X11PasteboardProvider &) = delete;

    [[nodiscard]] X11Pasteboard &general() override { return *m_general; }
    [[nodiscard]] Pasteboard &named(const QString &name) override;
    void releaseNamed(const QString &name) override;
    [[nodiscard]] X11Pasteboard *primarySelection() override;

private:
    QByteArray m_displayName;
    std::unique_ptr<X11Pasteboard> m_general;
    std::unique_ptr<X11Pasteboard> m_primary;
    QHash<QString, std::shared_ptr<MemoryPasteboard>> m_named;
};

} // namespace quillbox
