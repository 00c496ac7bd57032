#pragma once

#include <QString>

namespace quillbox {

class Pasteboard;

/// Hands out the general pasteboard and private named pasteboards.
///
/// Named pasteboards are scratch spaces of this process (the record helpers
/// use "tempPasteboard"); no other application sees them. The provider owns
/// every pasteboard it returns; a named one lives until releaseNamed().
class PasteboardProvider
{
public:
    virtual ~PasteboardProvider() = default;

    [[nodiscard]] virtual Pasteboard &general() = 0;
    [[nodiscard]] virtual Pasteboard &named(const QString &name) = 0;
    virtual void releaseNamed(const QString &name) = 0;
};

} // namespace quillbox
