#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

namespace quillbox {

/// Posts synthetic keyboard and mouse events to whatever window has the
/// focus, and reports the state of the modifier keys.
///
/// Key codes and flags are the ones of KeyCodes.h; a backend translates
/// them (Command becomes Ctrl on X11). Every call is synchronous: when it
/// returns the events have been handed to the window system.
class KeyEvents
{
public:
    virtual ~KeyEvents() = default;

    /// True when events can be posted at all (on X11: the XTEST extension
    /// is present). Callers tell the user when this is false.
    [[nodiscard]] virtual bool canPostEvents() const = 0;

    /// Modifier keys held right now, as ModifierFlags. Latched locks (Caps
    /// Lock) are reported as AlphaShift; Num Lock is never reported.
    [[nodiscard]] virtual quint64 currentModifierFlags() const = 0;

    /// Lets go, through the synthetic input, of the modifier keys among
    /// \a flags that are held now, so the keys posted next are not read as
    /// shortcuts; answers the modifiers it let go. A key held on another
    /// device (the user's own keyboard) may stay down, so callers ask
    /// currentModifierFlags() again.
    virtual quint64 releaseModifiers(quint64 flags) = 0;
    /// Presses again the keys of \a flags that releaseModifiers() let go.
    virtual bool restoreModifiers(quint64 flags) = 0;

    /// Posts a key press and release with \a flags held around it. With a
    /// layout of several groups, a shortcut (Command, Option or Control in
    /// \a flags) whose key the active group lacks goes out on the key of the
    /// group that has it, as a user of a Russian layout presses Ctrl+V.
    virtual bool postKeyStroke(int keyCode, quint64 flags) = 0;

    /// Types \a text as keystrokes, including characters no key of the
    /// current layout produces.
    virtual bool typeText(const QString &text) = 0;

    /// The virtual key code that types \a character in any group of the
    /// current layout, or KeyCodes::None. Used to find the paste and copy
    /// keys once, so a layout without Latin letters in front at start-up
    /// still finds them.
    [[nodiscard]] virtual int keyCodeForCharacter(QChar character) const = 0;

    /// The printable name of \a keyCode for the current layout (lower
    /// case for letters), or an empty string.
    [[nodiscard]] virtual QString nameForKeyCode(int keyCode) const = 0;

    /// The virtual key code of the key the window system reported as
    /// \a nativeScanCode (on X11 the keycode of a key event), whatever
    /// modifiers were held; KeyCodes::None for a key without one.
    [[nodiscard]] virtual int keyCodeForNativeScanCode(quint32 nativeScanCode) const = 0;

    /// Moves the pointer to \a globalPosition and clicks the left button there.
    virtual bool clickAt(QPoint globalPosition) = 0;
    virtual bool warpPointer(QPoint globalPosition) = 0;
    [[nodiscard]] virtual QPoint pointerPosition() const = 0;
};

} // namespace quillbox
