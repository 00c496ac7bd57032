/*
 * Converts in both directions between key codes, keysyms, characters and modifier bits, without
 * any state or contact with the X server. Key codes go through the shared KeyCodeTable, characters
 * through xkbcommon, and modifiers through fixed bit tests. Unknown input gives an empty optional,
 * KeyCodes::None or 0, which callers have to check.
 */
#include "platform/x11/X11KeyCodeMap.h"

#include "platform/KeyCodeTable.h"
#include "platform/KeyCodes.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

// X.h's None would swallow KeyCodes::None.
#undef None

namespace quillbox {

std::optional<quint32> X11KeyCodeMap::keysymForKeyCode(int keyCode)
{
    if (const KeyCodeTable::Key *key = KeyCodeTable::find(keyCode))
        return key->keysym;
    return std::nullopt;
}

int X11KeyCodeMap::keyCodeForKeysym(quint32 keysym)
{
    // Upper-case letters are folded before the search: XK_A (0x41) plus 0x20 becomes XK_a (0x61).
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    // A linear search where the first match wins, so table order decides if two keys share a
    // keysym.
    for (const KeyCodeTable::Key &key : KeyCodeTable::keys()) {
        if (key.keysym == keysym)
            return key.keyCode;
    }
    return KeyCodes::None;
}

quint32 X11KeyCodeMap::keysymForCharacter(char32_t codePoint)
{
    // Rejects 0x00 to 0x1f and 0x7f to 0x9f; 0xa0, the no-break space, is the first accepted value
    // after the gap.
    if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0))
        return 0;
    return xkb_utf32_to_keysym(codePoint);
}

std::optional<char32_t> X11KeyCodeMap::characterForKeysym(quint32 keysym)
{
    const char32_t codePoint = xkb_keysym_to_utf32(keysym);
    // xkbcommon answers 0 for a keysym without a character, which this test catches along with
    // control characters such as that of Return.
    if (codePoint < 0x20 || codePoint == 0x7f)
        return std::nullopt;
    return codePoint;
}

// Command with Shift, for example, gives 0x04 | 0x01 = 0x05; AlphaShift has no counterpart here
// and adds nothing.
quint16 X11KeyCodeMap::modifierMaskForFlags(quint64 flags)
{
    quint16 mask = 0;
    if (flags & ModifierFlags::Shift)
        mask |= ShiftMask;
    if (flags & ModifierFlags::Command)
        mask |= ControlMask;
    if (flags & ModifierFlags::Option)
        mask |= Mod1Mask;
    if (flags & ModifierFlags::Control)
        mask |= Mod4Mask;
    return mask;
}

quint64 X11KeyCodeMap::flagsForModifierMask(unsigned mask)
{
    quint64 flags = 0;
    if (mask & ShiftMask)
        flags |= ModifierFlags::Shift;
    if (mask & LockMask)
        flags |= ModifierFlags::AlphaShift;
    if (mask & ControlMask)
        flags |= ModifierFlags::Command;
    if (mask & Mod1Mask)
        flags |= ModifierFlags::Option;
    if (mask & Mod4Mask)
        flags |= ModifierFlags::Control;
    return flags;
}

quint16 X11KeyCodeMap::modifierMaskForHotKeyModifiers(quint32 modifiers)
{
    quint16 mask = 0;
    if (modifiers & HotKeyModifiers::Shift)
        mask |= ShiftMask;
    if (modifiers & HotKeyModifiers::Command)
        mask |= ControlMask;
    if (modifiers & HotKeyModifiers::Option)
        mask |= Mod1Mask;
    if (modifiers & HotKeyModifiers::Control)
        mask |= Mod4Mask;
    return mask;
}

} // namespace quillbox
