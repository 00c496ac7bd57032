#pragma once

#include <QString>
#include <QStringList>

namespace quillbox::PasteboardMimeTypes {

/// What a user or a script reads for the stored type \a type: its MIME type
/// ("image/png" for a picture). Both stored forms of a file list are
/// "text/uri-list"; a type stored under a MIME name is that name, and any
/// other is left as it is.
[[nodiscard]] QString forStoredType(const QString &type);

/// The stored types \a name asks for, best first: a MIME type ("text/plain",
/// "image/png", also with a charset), or a stored type as earlier versions
/// named them ("public.png"); an unknown name asks for itself.
[[nodiscard]] QStringList storedTypesFor(const QString &name);

/// The MIME type of a file list, which lists the files' URLs one a line.
inline constexpr QLatin1StringView UriList {"text/uri-list"};

} // namespace quillbox::PasteboardMimeTypes
