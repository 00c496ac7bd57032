#pragma once

#include <QString>

namespace quillbox {

/// Where this user's locks and sockets live: never in a synced store, never
/// where another user could place or replace them.
namespace RuntimeFolder {

/// Whether \a folder is a real folder (not a link) of this user that nobody
/// else may enter.
[[nodiscard]] bool isPrivate(const QString &folder);

/// \a runtimeDir ($XDG_RUNTIME_DIR) when it is private. Otherwise a folder
/// of this computer inside \a stateFolder (the program's state folder in the
/// user's home), made with mode 0700: nobody else can have made it first, as
/// anyone can in the temporary folder. Only when that cannot be made, a
/// folder "quillbox-<uid>" of the temporary folder, if it is private. Empty,
/// with a log line, when none is: the caller must not go on without its locks.
[[nodiscard]] QString privateFolder(const QString &runtimeDir, const QString &stateFolder);

} // namespace RuntimeFolder

} // namespace quillbox
