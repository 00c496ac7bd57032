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
    const quint64 mask = allowCommand ? kHeldModifiers : kHeldModifiers | ModifierFlags::Command;
    std::chrono::microseconds waited {0};
    while ((m_keyEvents.currentModifierFlags() & mask) != 0) {
        if (waited >= ModifierWaitLimit) {
            qCWarning(lcPaste) << "modifier keys still held after" << waited.count() / 1000
                               << "ms; going on with the paste";
            return false;
        }
        m_sleeper(ModifierPollInterval);
        waited += ModifierPollInterval;
    }
    return true;
}

void PasteEngine::tab()
{
    waitForModifierRelease(false);
    doKeyboardEvent(KeyCodes::Tab, 0);
}

void PasteEngine::postCommandKey(int keyCode)
{
    doKeyboardEvent(keyCode, ModifierFlags::Command);
    pauseAfterKeystrokes();
}

void PasteEngine::copyClipboard()
{
    waitForModifierRelease(true);
    postCommandKey(m_gCopyCode);
}

void PasteEngine::pauseAfterKeystrokes()
{
    m_sleeper(m_keystrokePause);
}

// --- Pasteboards ------------------------------------------------------------------------

bool PasteEngine::writeItems(Pasteboard &pasteboard, const QList<PasteboardItem> &items, Capture capture)
{
    // Capture drops the next change only when we really make one, or the
    // user's next copy would go instead. It is told before the write, since
    // a pasteboard may announce the change while it is being written.
    const bool ours = capture == Capture::Skip && &pasteboard == &m_pasteboards.general();
    const bool wasIgnoring = m_capture.ignoreNextNewPasteboardItem();
    if (ours)
        m_capture.setIgnoreNextNewPasteboardItem(true);
    if (pasteboard.writeItems(items))
        return true;
    if (ours)
        m_capture.setIgnoreNextNewPasteboardItem(wasIgnoring);
    return false;
}

bool PasteEngine::setPasteboardFromArray(Pasteboard &pasteboard, const std::optional<ClipboardItems> &items)
{
    // Both forms go out as items of typed data: the older flavor list is
    // grouped into its items, and its per-flavor flags have no counterpart here.
    const QList<ClipboardItem> list = items ? items->asTypeMap() : QList<ClipboardItem>();
    if (!writeItems(pasteboard, list, Capture::Skip)) {
        qCWarning(lcPaste) << "the pasteboard refused our write";
        return false;
    }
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

bool PasteEngine::setClipboardString(const QString &text, Capture capture)
{
    if (!writeItems(m_pasteboards.general(), {PasteboardItem {{QString(PasteboardTypes::PlainText), text.toUtf8()}}},
            capture)) {
        qCWarning(lcPaste) << "the pasteboard refused our text";
        return false;
    }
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
    const std::function<bool()> &isKey, std::function<void()> callback)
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
    QTimer::singleShot(kClickDelay, this, [this, point = *click] { m_keyEvents.clickAt(point); });
    QTimer::singleShot(kCallbackDelay, this, [this, pointer, callback = std::move(callback)] {
        m_keyEvents.warpPointer(pointer);
        if (callback)
            callback();
    });
}

} // namespace quillbox
