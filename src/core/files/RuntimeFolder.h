#pragma once

#include <QString>

namespace quillbox {

/// Where this user's locks and sockets live: never in a synced store, never
/// where another user could place or replace them.
namespace RuntimeFolder {

/// Whether \a folder is a real folder (not a link) of this user that nobody
/// else may enter.
[[nodiscard]] bool isPrivate(const QString &folder);

/// \a runtimeDir ($XDG_RUNTIME_DIR) when it is private; otherwise a folder
/// "quillbox-<uid>" of the temporary folder, made if need be, which anyone
/// could have made first and so is used only when it is private too. Empty,
/// with a log line, when neither is.
[[nodiscard]] QString privateFolder(const QString &runtimeDir);

} // namespace RuntimeFolder

} // namespace quillbox
