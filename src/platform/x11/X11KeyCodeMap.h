#pragma once

#include <QtGlobal>

#include <optional>

namespace quillbox {

/// Translates between the program's virtual key codes and modifier flags
/// (KeyCodes.h) and X keysyms and modifier masks.
///
/// A virtual key code stands for the keysym its key produces without
/// modifiers on a US layout; the X11 backends then look that keysym up in
/// the current layout. Command is Ctrl, Option is Alt (Mod1), Control is
/// Super (Mod4), as Qt does on macOS.
class X11KeyCodeMap
{
public:
    /// The keysym of \a keyCode, or nothing for a code without one.
    [[nodiscard]] static std::optional<quint32> keysymForKeyCode(int keyCode);
    /// The virtual key code of \a keysym (letters in either case), or KeyCodes::None.
    [[nodiscard]] static int keyCodeForKeysym(quint32 keysym);

    /// The keysym that types \a codePoint: Latin-1 and legacy keysyms where
    /// X has one, otherwise the Unicode keysym. 0 for control characters.
    [[nodiscard]] static quint32 keysymForCharacter(char32_t codePoint);
    /// The character \a keysym types, or nothing (function keys, dead keys).
    [[nodiscard]] static std::optional<char32_t> characterForKeysym(quint32 keysym);

    /// X modifier mask (ShiftMask, ControlMask, Mod1Mask, Mod4Mask) of ModifierFlags.
    [[nodiscard]] static quint16 modifierMaskForFlags(quint64 flags);
    /// ModifierFlags of an X modifier mask; Lock is AlphaShift, Num Lock and buttons are dropped.
    [[nodiscard]] static quint64 flagsForModifierMask(unsigned mask);
    /// X modifier mask of HotKeyModifiers.
    [[nodiscard]] static quint16 modifierMaskForHotKeyModifiers(quint32 modifiers);
};

} // namespace quillbox
