#pragma once

#include <QtGlobal>

#include <span>

namespace quillbox {

/// The keys behind the virtual key codes (KeyCodes.h), as a US layout has
/// them: the X keysym each key types without modifiers and the name printed
/// on it. The X11 backend translates key codes with it and the key texts
/// the user reads name keys with it, so the two cannot disagree.
namespace KeyCodeTable {

struct Key
{
    int keyCode;
    /// What the key types on a US layout, as an X keysym.
    quint32 keysym;
    /// What is printed on the key: the upper-case letter, the character, or
    /// a word for keys that type none ("Return", "F5", "Page Up").
    const char *name;
};

/// Every key code that has a key, in ascending order.
[[nodiscard]] std::span<const Key> keys();

/// The key of \a keyCode, or nullptr for a code without one.
[[nodiscard]] const Key *find(int keyCode);

} // namespace KeyCodeTable

} // namespace quillbox
