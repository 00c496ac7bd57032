#pragma once

#include <QString>
#include <QtGlobal>

namespace quillbox {

/// How a key combination is written for the user, the way a Linux desktop
/// writes it: "Ctrl+Alt+V". Every window, menu and message that names keys
/// goes through here, so the program names them one way.
///
/// Modifiers come as the classic HotKeyModifiers flags that preferences and
/// the shortcuts table store; the program's mapping applies (Command is Ctrl,
/// Option is Alt, Control is Super).
namespace KeyCombinationText {

/// The modifiers of \a hotKeyModifiers in the order Ctrl, Alt, Shift, Super,
/// joined by "+"; empty when none is present. Other bits are ignored.
[[nodiscard]] QString modifiers(quint32 hotKeyModifiers);

/// The name printed on the key of \a keyCode: the upper-case letter, the
/// character, or a word for keys that type none ("Return", "F5", "Page Up").
/// \a layoutName, the current layout's name for the key (the key-events
/// port's nameForKeyCode), wins over the built-in US name when it is given.
/// Empty for KeyCodes::None; "Key <code>" for a code without a name.
[[nodiscard]] QString key(int keyCode, const QString &layoutName = {});

/// The virtual key code whose key shows \a name on a US layout (letters in
/// either case), or KeyCodes::None: how a default key is found without a
/// keyboard to ask.
[[nodiscard]] int keyCode(const QString &name);

/// The modifiers and the key as the user presses them, "Ctrl+Shift+F5";
/// empty when there is no key.
[[nodiscard]] QString combination(quint32 hotKeyModifiers, int keyCode, const QString &layoutName = {});

} // namespace KeyCombinationText

} // namespace quillbox
