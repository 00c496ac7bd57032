/*
 * Hands out a general and a primary pasteboard that live as long as the provider, and further ones
 * by name. The two fixed ones are separate objects, each with its own contents and counters.
 */
#pragma once

#include "platform/PasteboardProvider.h"
#include "platform/fake/FakePasteboard.h"

#include <QHash>

#include <memory>

namespace quillbox {

class FakePasteboardProvider : public PasteboardProvider
{
public:
    FakePasteboardProvider();
    ~FakePasteboardProvider() override;

    [[nodiscard]] FakePasteboard &general() override { return *m_general; }
    [[nodiscard]] Pasteboard &named(const QString &name) override;
    void releaseNamed(const QString &name) override;
    [[nodiscard]] FakePasteboard *primarySelection() override { return m_primary.get(); }

    // Unlike named(), this does not create the pasteboard it asks about.
    [[nodiscard]] bool hasNamed(const QString &name) const { return m_named.contains(name); }

private:
    std::unique_ptr<FakePasteboard> m_general;
    std::unique_ptr<FakePasteboard> m_primary;
    QHash<QString, std::shared_ptr<MemoryPasteboard>> m_named;
};

} // namespace quillbox
