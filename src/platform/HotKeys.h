#pragma once

#include <QObject>

namespace quillbox {

/// System-wide hotkeys.
///
/// Codes are the virtual key codes of KeyCodes.h, modifiers the classic
/// HotKeyModifiers flags. A registration can fail because another client
/// holds the combination; the caller logs and reports that.
class HotKeys : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~HotKeys() override = default;

    /// Registers \a id for \a keyCode with \a modifiers; replaces an earlier
    /// registration of the same id. Answers false when refused.
    virtual bool registerHotKey(int id, int keyCode, quint32 modifiers) = 0;
    virtual void unregisterHotKey(int id) = 0;
    virtual void unregisterAll() = 0;
    /// Whether another program holds \a keyCode with \a modifiers, so that
    /// registering it would be refused. A combination registered here is
    /// not held by another.
    [[nodiscard]] virtual bool heldByAnotherClient(int keyCode, quint32 modifiers) = 0;

    /// The window system's time of the last press that fired (on X11 the
    /// server time of the key event), 0 when unknown. A window activated
    /// for that press passes it on, so the window manager sees the user's
    /// request rather than a program stealing the focus.
    [[nodiscard]] virtual quint32 lastPressTime() const = 0;

Q_SIGNALS:
    void hotKeyPressed(int id);
};

} // namespace quillbox
