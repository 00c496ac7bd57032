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
    /// The selection some applications paste from instead of the general
    /// pasteboard (X11's PRIMARY, which xterm's Shift+Insert reads); nullptr
    /// on a platform without one. Nothing watches it for changes.
    [[nodiscard]] virtual Pasteboard *primarySelection() { return nullptr; }
};

} // namespace quillbox
