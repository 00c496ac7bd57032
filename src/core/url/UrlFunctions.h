#pragma once

#include <QString>

#include <optional>

namespace quillbox {

class ClipboardEntry;

/// What the paste dispatcher asks of the URL functions: opening a clipboard's
/// URL and shortening one. The dispatcher decides when (a chosen "Go To URL",
/// every URL clipboard for "Go To All URLs", a "Paste" of a URL clipboard when
/// URLs open by default) and pastes the short URL itself.
///
/// Both calls are synchronous and run on the main thread; a failure is
/// silent (nothing opens, no short URL) and never reported to the user.
class UrlFunctions
{
public:
    virtual ~UrlFunctions() = default;

    /// Opens the URL that \a entry's plain text holds, trimmed of white space
    /// and line ends, in the user's default application for its scheme. False
    /// when the text is not a valid URL or nothing could open it.
    virtual bool gotoURLInClipboard(const ClipboardEntry &entry) = 0;

    /// The short form of the URL in \a plainText (trimmed first), from the
    /// URL-shortening service; std::nullopt when no reply came.
    [[nodiscard]] virtual std::optional<QString> shortenedURL(const QString &plainText) = 0;
};

} // namespace quillbox
