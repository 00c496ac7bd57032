#include "core/paste/PasteEngine.h"

#include "core/capture/ClipboardCapture.h"
#include "core/paste/PasteLog.h"
#include "core/preferences/PreferenceValues.h"
#include "core/records/ClipboardEntry.h"
#include "core/store/StoreFiles.h"
#include "platform/KeyCodes.h"
#include "platform/KeyEvents.h"
#include "platform/Pasteboard.h"
#include "platform/PasteboardProvider.h"
#include "platform/PasteboardTypes.h"
#include "platform/Workspace.h"

#include <QThread>
#include <QTimer>

#include <cmath>
#include <memory>
#include <utility>

namespace quillbox {

namespace {

// Only keys the user holds count: a latched Caps Lock or Num Lock, and the
// numeric-pad and function bits that ride along with some keys, would
// otherwise stall a paste for as long as they are on.
constexpr quint64 kHeldModifiers = ModifierFlags::Shift | ModifierFlags::Control | ModifierFlags::Option;

// How long the window manager gets to hand the focus back before we type anyway.
constexpr std::chrono::microseconds kActivationLimit {1'000'000};
constexpr std::chrono::microseconds kActivationPoll {10'000};

constexpr std::chrono::milliseconds kClickDelay {200};
constexpr std::chrono::milliseconds kCallbackDelay {400};

quint64 heldModifierMask(bool allowCommand)
{
    return allowCommand ? kHeldModifiers : kHeldModifiers | ModifierFlags::Command;
}

/// The modifiers the user still holds (those of the hotkey, or of a click
/// in the grid) would turn a synthesised key sequence into shortcuts: typed
/// text into Ctrl+X, Ctrl+Y... For one sequence, waits for them to be let
/// go, then releases what is still held through the synthetic input, and
/// presses that again when the sequence ends, however it ends.
class ClearedModifiers
{
public:
    ClearedModifiers(PasteEngine &engine, KeyEvents &keyEvents, bool allowCommand)
        : m_keyEvents(keyEvents)
    {
        if (engine.waitForModifierRelease(allowCommand))
            return;
        const quint64 mask = heldModifierMask(allowCommand);
        m_released = m_keyEvents.releaseModifiers(mask);
        m_clear = (m_keyEvents.currentModifierFlags() & mask) == 0;
        if (!m_clear)
            qCWarning(lcPaste) << "modifier keys are held down and cannot be released; the keys are not sent, since "
                                  "they would act as shortcuts";
    }
    ~ClearedModifiers()
    {
        if (m_released != 0 && !m_keyEvents.restoreModifiers(m_released))
            qCWarning(lcPaste) << "could not press the released modifier keys again";
    }
    ClearedModifiers(const ClearedModifiers &) = delete;
    ClearedModifiers &operator=(const ClearedModifiers &) = delete;

    /// True when no modifier that matters is held: the sequence may go out.
    [[nodiscard]] bool clear() const { return m_clear; }

private:
    KeyEvents &m_keyEvents;
    quint64 m_released = 0;
    bool m_clear = true;
};

} // namespace

PasteEngine::Sleeper PasteEngine::blockingSleeper()
{
    return [](std::chrono::microseconds duration) {
        if (duration.count() > 0)
            QThread::usleep(static_cast<unsigned long>(duration.count()));
    };
}

PasteEngine::PasteEngine(PasteboardProvider &pasteboards, KeyEvents &keyEvents, Workspace &workspace,
    ClipboardCapture &capture, StoreFiles &files, const PreferenceValues &preferences, Sleeper sleeper, QObject *parent)
    : QObject(parent)
    , m_pasteboards(pasteboards)
    , m_keyEvents(keyEvents)
    , m_workspace(workspace)
    , m_capture(capture)
    , m_files(files)
    , m_preferences(preferences)
    , m_sleeper(std::move(sleeper))
{ }

PasteEngine::~PasteEngine() = default;

// --- Keys ----------------------------------------------------------------------------

void PasteEngine::findPasteAndCopyCodes()
{
    m_gPasteCode = m_keyEvents.keyCodeForCharacter(QLatin1Char('v'));
    m_gCopyCode = m_keyEvents.keyCodeForCharacter(QLatin1Char('c'));
    if (m_gPasteCode == KeyCodes::None || m_gCopyCode == KeyCodes::None)
        qCWarning(lcPaste) << "the keyboard layout has no key for" << (m_gPasteCode == KeyCodes::None ? "v" : "c")
                           << "; pasting or copying by keystroke will not work";
}

bool PasteEngine::doKeyboardEvent(int keyCode, quint64 flags)
{
    const bool posted = m_keyEvents.postKeyStroke(keyCode, flags);
    if (!posted)
        qCWarning(lcPaste) << "could not post key" << keyCode;
    return posted;
}

bool PasteEngine::waitForModifierRelease(bool allowCommand)
{
    const quint64 mask = heldModifierMask(allowCommand);
    std::chrono::microseconds waited {0};
    while ((m_keyEvents.currentModifierFlags() & mask) != 0) {
        if (waited >= ModifierWaitLimit) {
            qCInfo(lcPaste) << "modifier keys still held after" << waited.count() / 1000 << "ms";
            return false;
        }
        m_sleeper(ModifierPollInterval);
        waited += ModifierPollInterval;
    }
    return true;
}

void PasteEngine::tab()
{
    const ClearedModifiers modifiers(*this, m_keyEvents, false);
    if (modifiers.clear())
        doKeyboardEvent(KeyCodes::Tab, 0);
}

void PasteEngine::postCommandKey(int keyCode)
{
    // Command held as well does no harm: it is part of the stroke.
    const ClearedModifiers modifiers(*this, m_keyEvents, true);
    if (!modifiers.clear())
        return;
    doKeyboardEvent(keyCode, ModifierFlags::Command);
    pauseAfterKeystrokes();
}

void PasteEngine::copyClipboard()
{
    postCommandKey(m_gCopyCode);
}

void PasteEngine::pauseAfterKeystrokes()
{
    m_sleeper(m_keystrokePause);
}

// --- Pasteboards ------------------------------------------------------------------------

void PasteEngine::markOwnWrite(Pasteboard &pasteboard)
{
    if (&pasteboard == &m_pasteboards.general())
        m_capture.setIgnoreNextNewPasteboardItem(true);
}

bool PasteEngine::setPasteboardFromArray(Pasteboard &pasteboard, const std::optional<ClipboardItems> &items)
{
    // Both forms go out as items of typed data: the older flavor list is
    // grouped into its items, and its per-flavor flags have no counterpart here.
    const QList<ClipboardItem> list = items ? items->asTypeMap() : QList<ClipboardItem>();
    if (!pasteboard.writeItems(list)) {
        qCWarning(lcPaste) << "the pasteboard refused our write";
        return false;
    }
    markOwnWrite(pasteboard);
    return !list.isEmpty();
}

bool PasteEngine::setPasteboardFromArray(const QString &pasteboardName, const std::optional<ClipboardItems> &items)
{
    return setPasteboardFromArray(m_pasteboards.named(pasteboardName), items);
}

bool PasteEngine::setClipboardFromArray(const std::optional<ClipboardItems> &items)
{
    return setPasteboardFromArray(m_pasteboards.general(), items);
}

bool PasteEngine::setClipboardString(const QString &text)
{
    Pasteboard &general = m_pasteboards.general();
    if (!general.writeItems({PasteboardItem {{QString(PasteboardTypes::PlainText), text.toUtf8()}}})) {
        qCWarning(lcPaste) << "the pasteboard refused our text";
        return false;
    }
    markOwnWrite(general);
    return true;
}

// --- Pasting ------------------------------------------------------------------------

QString PasteEngine::plainTextForItem(const ClipboardEntry &entry)
{
    const ClipboardEntry::DisplayItem &display = entry.displayItem();
    if (const auto *text = std::get_if<QString>(&display))
        return *text;
    if (const auto *attributed = std::get_if<AttributedString>(&display))
        return attributed->text().isEmpty() ? QString(UnknownClipboardType) : attributed->text();
    return entry.textRepresentation().value_or(QString());
}

void PasteEngine::pasteString(const QString &text)
{
    setClipboardString(text);
    postCommandKey(m_gPasteCode);
}

void PasteEngine::pasteItem(ClipboardEntry &entry)
{
    if (m_files.getItemsFromPathIfNeeded(entry) && setClipboardFromArray(entry.items())) {
        postCommandKey(m_gPasteCode);
        return;
    }
    qCInfo(lcPaste) << "pasting the plain text of a clipboard whose items could not be written";
    pasteString(plainTextForItem(entry));
}

void PasteEngine::pasteRecord(ClipboardEntry &entry)
{
    if (entry.displayOnlyAsUnformatted())
        pasteString(plainTextForItem(entry));
    else
        pasteItem(entry);
}

std::chrono::microseconds PasteEngine::typingDelay(double speed)
{
    if (!(speed < 100.0))
        return std::chrono::microseconds {0};
    const double clamped = std::max(speed, 0.0);
    return std::chrono::microseconds {static_cast<qint64>(std::trunc((100.0 - clamped) * 2500.0))};
}

void PasteEngine::typeString(const QString &text)
{
    if (text.isEmpty())
        return;
    const ClearedModifiers modifiers(*this, m_keyEvents, false);
    if (!modifiers.clear())
        return;
    const std::chrono::microseconds delay = typingDelay(m_preferences.theTypeSpeed);
    if (delay.count() == 0) {
        if (!m_keyEvents.typeText(text))
            qCWarning(lcPaste) << "typing was cut short";
        return;
    }
    // One pause per UTF-16 code unit, as the speed is defined; a surrogate
    // pair is typed as its one character after both pauses, since half a
    // character cannot be typed.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        m_sleeper(delay * units);
        if (!m_keyEvents.typeText(text.mid(i, units))) {
            qCWarning(lcPaste) << "typing was cut short";
            return;
        }
        i += units;
    }
}

void PasteEngine::playSteps(const PasteSteps &steps)
{
    // Released once for all the fields, not again before each one.
    const ClearedModifiers modifiers(*this, m_keyEvents, false);
    if (!modifiers.clear())
        return;
    for (const PasteStep &step : steps) {
        if (step.kind == PasteStep::Kind::Tab)
            tab();
        else
            pasteString(step.text);
    }
}

// --- Focus ------------------------------------------------------------------------------

void PasteEngine::activateFrontApplication()
{
    if (!m_frontApplication.isValid())
        return;
    const auto isFront = [this] {
        const ApplicationInfo front = m_workspace.frontmostApplication();
        return m_frontApplication.window != 0 ? front.window == m_frontApplication.window
                                              : front.bundleIdentifier == m_frontApplication.bundleIdentifier;
    };
    if (isFront())
        return;
    if (!m_workspace.activate(m_frontApplication)) {
        qCInfo(lcPaste) << "could not give the focus back to" << m_frontApplication.bundleIdentifier;
        return;
    }
    std::chrono::microseconds waited {0};
    while (!isFront() && waited < kActivationLimit) {
        m_sleeper(kActivationPoll);
        waited += kActivationPoll;
    }
    if (!isFront())
        qCInfo(lcPaste) << m_frontApplication.bundleIdentifier << "did not come to the front; pasting anyway";
}

bool PasteEngine::activateOwnWindow(quint64 window)
{
    // A later showing (the grid coming back after a paste) is no answer to
    // that press: its time would be older than the user's typing since.
    const quint32 time = std::exchange(m_userActionTime, 0);
    if (time == 0)
        return false;
    return m_workspace.activateOwnWindow(window, time);
}

// --- The grid and modal dialogs ---------------------------------------------------------

void PasteEngine::showClipboards()
{
    const ApplicationInfo front = m_workspace.frontmostApplication();
    if (front.isValid())
        m_frontApplication = front;
    m_gridDisplayed = true;
    Q_EMIT showGridRequested();
}

void PasteEngine::restoreGridWindowIfNeededAndTab(bool tabFirst)
{
    if (!m_preferences.pasteMultiple && !m_preferences.gDragMode && !m_pasteingNoteWithGridDisplayed)
        return;
    if (tabFirst)
        tab();
    if (m_gridDisplayed)
        showClipboards();
}

void PasteEngine::beginModalFunction()
{
    m_runningModal = true;
}

void PasteEngine::endModalFunction()
{
    if (m_enteringNoteEditingClipboardOrHotkeySearch)
        return;
    if (!m_gridDisplayed)
        Q_EMIT hideRequested();
    m_runningModal = false;
}

std::optional<QPoint> PasteEngine::titleBarClickPoint(const QRect &window, const QList<QRect> &screens)
{
    for (const QRect &screen : screens) {
        const QRect visible = screen.intersected(window);
        if (!visible.isEmpty())
            return QPoint(visible.left() + 12, visible.top());
    }
    return std::nullopt;
}

void PasteEngine::stopModalAndMakeKey(const QRect &window, const QList<QRect> &screens,
    const std::function<bool()> &isKey, std::function<void()> callback, const std::function<bool()> &isShown)
{
    if (isKey && isKey()) {
        if (callback)
            callback();
        return;
    }
    const std::optional<QPoint> click = titleBarClickPoint(window, screens);
    if (!click) {
        qCInfo(lcPaste) << "the window is on no screen; it cannot be made key";
        return;
    }
    const QPoint pointer = m_keyEvents.pointerPosition();
    const auto shown = [isShown] { return !isShown || isShown(); };
    auto clicked = std::make_shared<bool>(false);
    QTimer::singleShot(kClickDelay, this, [this, point = *click, isKey, shown, clicked] {
        if (!shown() || (isKey && isKey()))
            return;
        *clicked = m_keyEvents.clickAt(point);
    });
    QTimer::singleShot(kCallbackDelay, this, [this, pointer, shown, clicked, callback = std::move(callback)] {
        if (*clicked)
            m_keyEvents.warpPointer(pointer);
        if (callback && shown())
            callback();
    });
}

} // namespace quillbox
