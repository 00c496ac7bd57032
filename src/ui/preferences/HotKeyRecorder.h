#pragma once

#include "ui/preferences/HotKeyRefusal.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace quillbox {

class KeyEvents;

/// Shows one hotkey's combination and records a new one: a click starts
/// recording, the next key pressed with Ctrl, Alt or Super held (Shift may
/// join them) is the new combination. Escape, or a click on the control
/// while it records, keeps the old one; Backspace or Delete alone clears it.
///
/// Before it takes a combination it asks refusal(); a refused combination
/// is not recorded, and the user is shown why.
class HotKeyRecorder final : public QAbstractButton
{
    Q_OBJECT
public:
    using RefusalCheck = std::function<std::optional<HotKeyRefusal>(int keyCode, quint32 modifiers)>;
    using Naming = std::function<QString(int keyCode, quint32 modifiers)>;

    /// \a keyEvents turns the keys pressed into virtual key codes; \a name
    /// writes a combination for the user.
    HotKeyRecorder(const KeyEvents &keyEvents, Naming name, QWidget *parent = nullptr);

    void setRefusalCheck(RefusalCheck check) { m_refusal = std::move(check); }
    /// Shows \a keyCode (-1: none) with the classic \a modifiers.
    void setKeyCombination(int keyCode, quint32 modifiers);
    [[nodiscard]] int keyCode() const { return m_keyCode; }
    [[nodiscard]] quint32 modifiers() const { return m_modifiers; }
    [[nodiscard]] bool isRecording() const { return m_recording; }

    /// The classic flags (Command 256, Shift 512, Option 2048, Control 4096)
    /// of Qt's modifiers: Ctrl is Command, Alt is Option, Super is Control.
    [[nodiscard]] static quint32 hotKeyModifiersFromQt(Qt::KeyboardModifiers modifiers);

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    /// The user recorded or cleared a combination that was not refused.
    void keyCombinationChanged(int keyCode, quint32 modifiers);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void startRecording();
    void stopRecording();
    void take(int keyCode, quint32 modifiers);
    [[nodiscard]] QString shownText() const;

    const KeyEvents &m_keyEvents;
    Naming m_name;
    RefusalCheck m_refusal;
    int m_keyCode = -1;
    quint32 m_modifiers = 0;
    quint32 m_heldModifiers = 0;
    bool m_recording = false;
    bool m_hovered = false;
};

} // namespace quillbox
