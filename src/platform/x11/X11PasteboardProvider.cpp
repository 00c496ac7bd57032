/*
 * Connects the CLIPBOARD pasteboard at construction and makes the others on first request, keeping
 * them for reuse.
 */
#include "platform/x11/X11PasteboardProvider.h"

namespace quillbox {

X11PasteboardProvider::X11PasteboardProvider(const QByteArray &displayName)
    : m_displayName(displayName)
    , m_general(std::make_unique<X11Pasteboard>(displayName))
{ }

X11PasteboardProvider::~X11PasteboardProvider() = default;

Pasteboard &X11PasteboardProvider::named(const QString &name)
{
    auto &slot = m_named[name];
    if (!slot)
        slot = std::make_shared<MemoryPasteboard>();
    return *slot;
}

void X11PasteboardProvider::releaseNamed(const QString &name)
{
    // The map holds the only shared_ptr, so references obtained from named() dangle once the entry
    // goes.
    m_named.remove(name);
}

X11Pasteboard *X11PasteboardProvider::primarySelection()
{
    // A failed connection is kept too: later calls return the same object.
    if (!m_primary)
        m_primary = std::make_unique<X11Pasteboard>(m_displayName, X11Pasteboard::Selection::Primary);
    return m_primary.get();
}

} // namespace quillbox
