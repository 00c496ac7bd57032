/*
 * Translates Qt's keyboard modifiers into the platform's flags, testing each bit independently so
 * that combinations add up.
 */
#include "ui/base/EventModifiers.h"

#include "platform/KeyCodes.h"

namespace quillbox {

quint64 modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlags::Shift;
    // Ctrl+Shift, for example, gives Command | Shift.
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlags::Command;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlags::Option;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlags::Control;
    return flags;
}

} // namespace quillbox
