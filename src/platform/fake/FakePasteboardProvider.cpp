/*
 * Creates named pasteboards on first use and drops them on release, beside two fixed ones made
 * with the provider.
 */
#include "platform/fake/FakePasteboardProvider.h"

namespace quillbox {

FakePasteboardProvider::FakePasteboardProvider()
    : m_general(std::make_unique<FakePasteboard>())
    , m_primary(std::make_unique<FakePasteboard>())
{ }

FakePasteboardProvider::~FakePasteboardProvider() = default;

Pasteboard &FakePasteboardProvider::named(const QString &name)
{
    auto &slot = m_named[name];
    if (!slot)
        slot = std::make_shared<MemoryPasteboard>();
    return *slot;
}

// A reference obtained from named() must not be used after this.
void FakePasteboardProvider::releaseNamed(const QString &name)
{
    m_named.remove(name);
}

} // namespace quillbox
