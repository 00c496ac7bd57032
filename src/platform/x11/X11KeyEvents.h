#pragma once

#include "platform/KeyEvents.h"

#include <QByteArray>

#include <memory>

namespace quillbox {

/// Posts keys and clicks through the XTEST extension on a connection of its
/// own, so the events come from the server's core devices like real input.
///
/// Characters that no key of the current layout types are typed by
/// mapping an unused keycode to the character's keysym for as long as the
/// call runs; the keyboard mapping is always put back before returning.
class X11KeyEvents : public KeyEvents
{
public:
    /// Connects to \a displayName, or to $DISPLAY when it is empty.
    explicit X11KeyEvents(const QByteArray &displayName = {});
    ~X11KeyEvents() override;
    X11KeyEvents(const X11KeyEvents &) = delete;
    X11KeyEvents &operator=(const X11KeyEvents &) = delete;

    [[nodiscard]] bool isConnected() const;

    [[nodiscard]] bool canPostEvents() const override;
    [[nodiscard]] quint64 currentModifierFlags() const override;
    quint64 releaseModifiers(quint64 flags) override;
    bool restoreModifiers(quint64 flags) override;
    bool postKeyStroke(int keyCode, quint64 flags) override;
    bool typeText(const QString &text) override;
    [[nodiscard]] int keyCodeForCharacter(QChar character) const override;
    [[nodiscard]] QString nameForKeyCode(int keyCode) const override;
    [[nodiscard]] int keyCodeForNativeScanCode(quint32 nativeScanCode) const override;
    bool clickAt(QPoint globalPosition) override;
    bool warpPointer(QPoint globalPosition) override;
    [[nodiscard]] QPoint pointerPosition() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quillbox
