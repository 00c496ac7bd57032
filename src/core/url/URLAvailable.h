#pragma once

#include <QString>

namespace quillbox {

/// Whether the network looks usable for reaching \a host: false for a host
/// name that is empty or not a valid ASCII (or IDNA) name, and false while
/// the system reports being offline (DesktopUrlFunctions starts watching that).
/// It never looks the name up, so it answers at once and can run each time
/// a menu is built.
///
/// Call it on the main thread: the system's network state is watched there.
[[nodiscard]] bool URLAvailable(const QString &host);

} // namespace quillbox
