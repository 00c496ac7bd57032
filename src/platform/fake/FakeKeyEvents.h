#pragma once

#include "platform/KeyEvents.h"

#include <QHash>
#include <QList>

#include <variant>

namespace quillbox {

/// Records every event it is asked to post, so tests read back what a
/// paste would have typed.
class FakeKeyEvents : public KeyEvents
{
public:
    struct KeyStroke
    {
        int keyCode;
        quint64 flags;
        friend bool operator==(const KeyStroke &, const KeyStroke &) = default;
    };
    struct TypedText
    {
        QString text;
        friend bool operator==(const TypedText &, const TypedText &) = default;
    };
    struct Click
    {
        QPoint position;
        friend bool operator==(const Click &, const Click &) = default;
    };
    /// Modifiers let go (pressed false) or pressed again (pressed true).
    struct ModifierChange
    {
        quint64 flags;
        bool pressed;
        friend bool operator==(const ModifierChange &, const ModifierChange &) = default;
    };
    using Event = std::variant<KeyStroke, TypedText, Click, ModifierChange>;

    FakeKeyEvents();

    [[nodiscard]] bool canPostEvents() const override { return m_canPost; }
    [[nodiscard]] quint64 currentModifierFlags() const override;
    quint64 releaseModifiers(quint64 flags) override;
    bool restoreModifiers(quint64 flags) override;
    bool postKeyStroke(int keyCode, quint64 flags) override;
    bool typeText(const QString &text) override;
    [[nodiscard]] int keyCodeForCharacter(QChar character) const override;
    [[nodiscard]] QString nameForKeyCode(int keyCode) const override;
    /// The fake's scan codes are the virtual key codes.
    [[nodiscard]] int keyCodeForNativeScanCode(quint32 nativeScanCode) const override
    {
        return nativeScanCode < 128 ? static_cast<int>(nativeScanCode) : -1;
    }
    bool clickAt(QPoint globalPosition) override;
    bool warpPointer(QPoint globalPosition) override;
    [[nodiscard]] QPoint pointerPosition() const override { return m_pointer; }

    // Test hooks.
    void setCanPostEvents(bool can) { m_canPost = can; }
    /// Holds \a flags for the next \a reads calls of currentModifierFlags(),
    /// then releases them, like a user letting go of the keys.
    void holdModifiers(quint64 flags, int reads = -1);
    /// Whether releaseModifiers() lets go of held modifiers (keys held
    /// through the synthetic input) or not (keys held on the user's keyboard).
    void setHeldModifiersReleasable(bool releasable) { m_releasable = releasable; }
    /// The modifiers held now, without counting as a read.
    [[nodiscard]] quint64 heldModifierFlags() const { return m_heldReads == 0 ? 0 : m_heldFlags; }
    [[nodiscard]] const QList<Event> &events() const { return m_events; }
    void clearEvents() { m_events.clear(); }
    /// The key strokes among events(), in order.
    [[nodiscard]] QList<KeyStroke> keyStrokes() const;

private:
    QHash<int, QString> m_names;
    QList<Event> m_events;
    QPoint m_pointer;
    mutable quint64 m_heldFlags = 0;
    mutable int m_heldReads = -1;
    bool m_canPost = true;
    bool m_releasable = true;
    quint64 m_released = 0;
};

} // namespace quillbox
