#pragma once

namespace quillbox {

/// Initialises libgcrypt for this process once, with a small pool of secure
/// (locked, wiped-on-free) memory for keys and passwords. Safe to call from
/// any thread and any number of times; answers false when the installed
/// library is older than the one we were built against. A library that some
/// other component (libsecret, say) has already initialised is left as it is.
[[nodiscard]] bool initGcrypt();

} // namespace quillbox
