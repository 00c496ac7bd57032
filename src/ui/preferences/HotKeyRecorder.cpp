/*
 * A button that records a key combination. A click, Space or Return starts recording, which grabs
 * the keyboard; the next usable key press goes through take(), which either shows a refusal or
 * stores the combination and emits keyCombinationChanged(). m_recording steers the key handling,
 * the painting and the shown text. Every way out, including loss of focus and of the active
 * window, passes through stopRecording(), so that the grab is released.
 */
#include "ui/preferences/HotKeyRecorder.h"

#include "core/keys/KeyCombinationText.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEvents.h"
#include "ui/base/DialogFit.h"
#include "ui/preferences/PreferencesUiLog.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace quillbox {

namespace {

// Keys that cannot complete a hotkey. Caps Lock and Num Lock are among them although they have no
// hotkey flag, so pressing one while recording is not taken for the final key.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

HotKeyRecorder::HotKeyRecorder(const KeyEvents &keyEvents, Naming name, QWidget *parent)
    : QAbstractButton(parent)
    , m_keyEvents(keyEvents)
    , m_name(std::move(name))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_recording)
            stopRecording(); // "Use old hotkey"
        else
            startRecording();
    });
}

// Ctrl becomes Command, Alt becomes Option and Meta becomes Control: Ctrl+Shift gives Command |
// Shift. Other Qt modifiers, such as the keypad one, are dropped.
quint32 HotKeyRecorder::hotKeyModifiersFromQt(Qt::KeyboardModifiers modifiers)
{
    quint32 flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= HotKeyModifiers::Command;
    if (modifiers & Qt::AltModifier)
        flags |= HotKeyModifiers::Option;
    if (modifiers & Qt::ShiftModifier)
        flags |= HotKeyModifiers::Shift;
    if (modifiers & Qt::MetaModifier)
        flags |= HotKeyModifiers::Control;
    return flags;
}

// Sets the value without emitting keyCombinationChanged(); only take() reports a change. With no
// key the modifiers are cleared too, so "no hotkey" has a single form.
void HotKeyRecorder::setKeyCombination(int keyCode, quint32 modifiers)
{
    m_keyCode = keyCode;
    m_modifiers = keyCode == KeyCodes::None ? 0 : modifiers;
    setAccessibleName(shownText());
    update();
}

// While recording, hovering comes first, because a click would then keep the old hotkey; next come
// the modifiers held down, then the prompt. Otherwise the stored combination is shown, named by
// m_name if one was given.
QString HotKeyRecorder::shownText() const
{
    if (m_recording) {
        if (m_hovered)
            return tr("Use old hotkey");
        return m_heldModifiers != 0 ? KeyCombinationText::modifiers(m_heldModifiers) : tr("Type hotkey");
    }
    if (m_keyCode == KeyCodes::None)
        return tr("Click to record hotkey");
    return m_name ? m_name(m_keyCode, m_modifiers) : KeyCombinationText::combination(m_modifiers, m_keyCode);
}

QSize HotKeyRecorder::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A prompt 90 pixels wide gives 120 + 24 = 144, one of 150 gives 174.
    return {std::max(metrics.horizontalAdvance(tr("Click to record hotkey")), 120) + 24, metrics.height() + 12};
}

void HotKeyRecorder::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= m_recording ? QStyle::State_Sunken : QStyle::State_Raised;
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}

// Has to be matched by stopRecording(), or the rest of the program would get no keys.
void HotKeyRecorder::startRecording()
{
    m_recording = true;
    m_heldModifiers = 0;
    setFocus(Qt::MouseFocusReason);
    // Keys a window manager would take (Alt+Tab, Super+...) reach us instead.
    grabKeyboard();
    update();
}

void HotKeyRecorder::stopRecording()
{
    // The focus and activation handlers call this whether or not a recording runs; without one
    // there is nothing to undo.
    if (!m_recording)
        return;
    m_recording = false;
    m_heldModifiers = 0;
    releaseKeyboard();
    update();
}

void HotKeyRecorder::take(int keyCode, quint32 modifiers)
{
    // Ends the grab first, so the refusal box below can receive keys.
    stopRecording();
    // Clearing the hotkey is not put to the refusal check. A refused combination returns before
    // setKeyCombination(), so the old hotkey stays.
    if (keyCode != KeyCodes::None && m_refusal) {
        if (const std::optional<HotKeyRefusal> refused = m_refusal(keyCode, modifiers)) {
            qCInfo(lcUiPreferences) << "refused" << refused->informativeText;
            auto *box =
                new QMessageBox(QMessageBox::Warning, refused->message, refused->message, QMessageBox::Ok, window());
            box->setInformativeText(refused->informativeText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::WindowModal);
            box->setObjectName(QStringLiteral("hotKeyRefusal"));
            DialogFit::fitMessageBox(*box);
            // open() returns at once; the box lives on and deletes itself when closed.
            box->open();
            return;
        }
    }
    setKeyCombination(keyCode, modifiers);
    Q_EMIT keyCombinationChanged(m_keyCode, m_modifiers);
}

void HotKeyRecorder::keyPressEvent(QKeyEvent *event)
{
    if (!m_recording) {
        // Starts on the press and keeps it from the base class, which therefore does not see the
        // button as down. Otherwise the release of Space would click and end the recording at
        // once.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            startRecording();
            return;
        }
        QAbstractButton::keyPressEvent(event);
        return;
    }
    const quint32 modifiers = hotKeyModifiersFromQt(event->modifiers());
    if (isModifierKey(event->key())) {
        m_heldModifiers = modifiers;
        update();
        return;
    }
    // Only a bare Escape cancels; Ctrl+Escape goes on and can be recorded. The same holds for
    // Backspace and Delete below, which clear the hotkey when pressed alone.
    if (modifiers == 0 && event->key() == Qt::Key_Escape) {
        stopRecording();
        return;
    }
    if (modifiers == 0 && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        take(KeyCodes::None, 0);
        return;
    }
    // A key alone, or with Shift alone, is typing: grabbing it system-wide
    // would take it from every other program.
    if ((modifiers & ~HotKeyModifiers::Shift) == 0)
        return;
    // Looks up the physical key, not the character it types. If no code is known for it, recording
    // continues and the user can try another key.
    const int keyCode = m_keyEvents.keyCodeForNativeScanCode(event->nativeScanCode());
    if (keyCode == KeyCodes::None) {
        qCInfo(lcUiPreferences) << "no key code for the key" << event->nativeScanCode();
        return;
    }
    take(keyCode, modifiers);
}

// Takes released modifiers off the shown text; letting go of all of them brings the prompt back.
void HotKeyRecorder::keyReleaseEvent(QKeyEvent *event)
{
    if (m_recording && isModifierKey(event->key())) {
        m_heldModifiers = hotKeyModifiersFromQt(event->modifiers());
        update();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void HotKeyRecorder::focusOutEvent(QFocusEvent *event)
{
    stopRecording();
    QAbstractButton::focusOutEvent(event);
}

void HotKeyRecorder::changeEvent(QEvent *event)
{
    // Another window took the focus: the keyboard grab must not outlive it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        stopRecording();
    QAbstractButton::changeEvent(event);
}

// Repaints because hovering changes the text while recording.
void HotKeyRecorder::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HotKeyRecorder::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quillbox
