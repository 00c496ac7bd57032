#include "core/paste/PasteEngine.h"

#include "core/capture/ClipboardCapture.h"
#include "core/capture/RichTextPlainText.h"
#include "core/paste/PasteLog.h"
#include "core/preferences/PreferenceValues.h"
#include "core/recognition/MatchType.h"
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

#include <algorithm>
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

PasteKeystrokes PasteEngine::frontKeystrokes() const
{
    ApplicationInfo front = m_workspace.frontmostApplication();
    if (!front.isValid())
        front = m_frontApplication;
    return m_preferences.pasteKeystrokes.forWindow(front.windowInstance, front.bundleIdentifier);
}

void PasteEngine::postKeystroke(const PasteKeystrokes::Keystroke &keystroke)
{
    // Ctrl held as well does no harm when the stroke has it anyway.
    const ClearedModifiers modifiers(*this, m_keyEvents, (keystroke.flags & ModifierFlags::Command) != 0);
    if (!modifiers.clear())
        return;
    // V and C go to the keys the layout types them with, as Ctrl+V and Ctrl+C do.
    int keyCode = keystroke.keyCode;
    if (keyCode == KeyCodes::V)
        keyCode = m_gPasteCode;
    else if (keyCode == KeyCodes::C)
        keyCode = m_gCopyCode;
    doKeyboardEvent(keyCode, keystroke.flags);
    pauseAfterKeystrokes();
}

void PasteEngine::postPasteKeystroke(const QList<PasteboardItem> &written)
{
    const PasteKeystrokes keys = frontKeystrokes();
    if (keys.pastesPrimarySelection) {
        Pasteboard *primary = m_pasteboards.primarySelection();
        if (!primary || !primary->writeItems(written))
            qCWarning(lcPaste) << "could not put the paste on the PRIMARY selection for" << keys.windowClass;
    }
    if (keys.paste.isNone()) {
        qCInfo(lcPaste) << keys.windowClass << "is set to paste without a keystroke; the paste waits on the clipboard";
        return;
    }
    postKeystroke(keys.paste);
}

void PasteEngine::copyClipboard()
{
    const PasteKeystrokes keys = frontKeystrokes();
    if (!keys.copy.isNone()) {
        postKeystroke(keys.copy);
        return;
    }
    // Selecting is copying there: the selection becomes the clipboard.
    Pasteboard *primary = keys.pastesPrimarySelection ? m_pasteboards.primarySelection() : nullptr;
    const std::optional<QList<PasteboardItem>> selected = primary ? primary->readItems() : std::nullopt;
    if (!selected || selected->isEmpty() || !m_pasteboards.general().writeItems(*selected))
        qCInfo(lcPaste) << keys.windowClass << "has no copy keystroke and no selection to copy";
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

QString PasteEngine::plainTextOfFormattedItem(const PasteboardItem &item)
{
    QString text;
    if (item.hasType(PasteboardTypes::Html))
        text = RichTextPlainText::fromHtml(item.data(PasteboardTypes::Html));
    else if (item.hasType(PasteboardTypes::Rtf))
        text = RichTextPlainText::fromRtf(item.data(PasteboardTypes::Rtf)).value_or(QString());
    // A picture has no text to stand for it, and a plain text field shows a
    // non-breaking space as a space anyway. Nor does the text end in the line
    // break a picture's block leaves: in a terminal it would run the command.
    text.remove(QChar(QChar::ObjectReplacementCharacter));
    text.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QList<PasteboardItem> PasteEngine::itemsToWrite(const std::optional<ClipboardItems> &items)
{
    // Both forms go out as items of typed data: the older flavor list is
    // grouped into its items, and its per-flavor flags have no counterpart here.
    QList<PasteboardItem> list = items ? items->asTypeMap() : QList<ClipboardItem>();
    // Formatted text alone pastes nothing into a field that takes only plain
    // text (a terminal, a plain entry): offer its text beside it. Derived
    // without any layout, so nothing the HTML names is ever loaded.
    const QString plainType = QString(PasteboardTypes::PlainText);
    if (std::any_of(list.cbegin(), list.cend(), [&](const PasteboardItem &item) { return item.hasType(plainType); }))
        return list;
    for (PasteboardItem &item : list) {
        const QString text = plainTextOfFormattedItem(item);
        if (!text.isEmpty())
            item.setData(plainType, text.toUtf8());
    }
    return list;
}

bool PasteEngine::setPasteboardFromArray(Pasteboard &pasteboard, const std::optional<ClipboardItems> &items)
{
    const QList<ClipboardItem> list = itemsToWrite(items);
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
    if (std::holds_alternative<AttributedString>(display)) {
        const QString text = entry.shownText();
        return text.isEmpty() ? QString(UnknownClipboardType) : text;
    }
    QString text = std::holds_alternative<QString>(display) ? std::get<QString>(display)
                                                            : entry.textRepresentation().value_or(QString());
    // Earlier versions kept a file list's paths apart with CR, which no
    // Linux program reads as a line end; read as text it is one path a line.
    if (entry.matchType() == toInt(MatchType::FinderItems))
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void PasteEngine::pasteString(const QString &text)
{
    setClipboardString(text);
    postPasteKeystroke({PasteboardItem {{QString(PasteboardTypes::PlainText), text.toUtf8()}}});
}

void PasteEngine::pasteItem(ClipboardEntry &entry)
{
    if (m_files.getItemsFromPathIfNeeded(entry) && setClipboardFromArray(entry.items())) {
        postPasteKeystroke(itemsToWrite(entry.items()));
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
