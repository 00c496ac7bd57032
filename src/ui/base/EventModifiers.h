#pragma once

#include <Qt>
#include <QtGlobal>

namespace quillbox {

/// The device-independent modifier flags (platform ModifierFlags) of Qt's
/// modifiers, mapped as Qt maps them on the Mac: Ctrl is Command, Alt is
/// Option, Meta (Super) is Control. Keypad and other non-key bits are dropped.
[[nodiscard]] quint64 modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);

} // namespace quillbox
