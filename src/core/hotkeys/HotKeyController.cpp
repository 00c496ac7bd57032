#include "core/hotkeys/HotKeyController.h"

#include "core/capture/ClipboardCapture.h"
#include "core/functions/FunctionNames.h"
#include "core/hotkeys/HotKeySummary.h"
#include "core/hotkeys/HotKeysLog.h"
#include "core/paste/ClipboardDispatcher.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceValues.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/HotKeys.h"
#include "platform/Pasteboard.h"
#include "platform/PasteboardProvider.h"
#include "platform/PasteboardTypes.h"
#include "platform/Workspace.h"

#include <chrono>

namespace quillbox {

namespace {

using PreferenceKeys::HotKey;

// The pause before the paste hotkeys paste, so the user has let go of the
// hotkey's own keys and the application in front is ready.
constexpr std::chrono::microseconds kPauseBeforePaste {500'000};

constexpr quint32 bit(int id)
{
    return 1u << static_cast<unsigned>(id);
}

// What the copy-and-append hotkey puts between the saved and the copied text.
QString separatorFor(int cHotKeyInsert)
{
    switch (cHotKeyInsert) {
    case 0:
        return QStringLiteral("\n");
    case 1:
        return QStringLiteral("\n\n");
    case 2:
        return QStringLiteral(" ");
    default:
        return {};
    }
}

} // namespace

int HotKeyController::identifier(HotKey hotKey)
{
    return static_cast<int>(hotKey) + 1;
}

std::optional<HotKey> HotKeyController::hotKeyForIdentifier(int id)
{
    if (id < 1 || id > PreferenceKeys::hotKeyCount)
        return std::nullopt;
    return PreferenceKeys::allHotKeys[static_cast<std::size_t>(id - 1)];
}

QString HotKeyController::signature(HotKey hotKey)
{
    return QStringLiteral("htk%1").arg(identifier(hotKey));
}

HotKeyController::HotKeyController(HotKeys &hotKeys, PreferenceValues &preferences, ClipboardSetManager &sets,
    ClipboardCapture &capture, PasteEngine &engine, ClipboardDispatcher &dispatcher, PasteboardProvider &pasteboards,
    Workspace &workspace, QString ownApplicationId, QObject *parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
    , m_preferences(preferences)
    , m_sets(sets)
    , m_capture(capture)
    , m_engine(engine)
    , m_dispatcher(dispatcher)
    , m_pasteboards(pasteboards)
    , m_workspace(workspace)
    , m_ownApplicationId(std::move(ownApplicationId))
{
    // The handler stays connected for the whole run; registrations come and go.
    connect(&m_hotKeys, &HotKeys::hotKeyPressed, this, &HotKeyController::hotKeyPressed);
}

HotKeyController::~HotKeyController()
{
    unregisterHotKeys();
}

int HotKeyController::registerHotKeys()
{
    // Applying the preferences again registers the new combinations only.
    unregisterHotKeys();
    int registered = 0;
    for (const HotKey hotKey : PreferenceKeys::allHotKeys) {
        const PreferenceValues::HotKeyMembers members = PreferenceValues::hotKeyMembers(hotKey);
        const int code = m_preferences.*members.code;
        if (!HotKeySummary::isBuilt(hotKey) || !(m_preferences.*members.enable) || code == -1)
            continue;
        const auto modifiers = static_cast<quint32>(m_preferences.*members.modifierFlags);
        const int id = identifier(hotKey);
        if (!m_hotKeys.registerHotKey(id, code, modifiers)) {
            qCWarning(lcHotKeys).nospace() << "hotkey " << signature(hotKey) << " (key " << code << ", modifiers "
                                           << modifiers << ") is taken by another program";
            Q_EMIT registrationRefused(hotKey, code, modifiers);
            continue;
        }
        m_registered |= bit(id);
        ++registered;
    }
    return registered;
}

void HotKeyController::unregisterHotKeys()
{
    for (const HotKey hotKey : PreferenceKeys::allHotKeys) {
        const int id = identifier(hotKey);
        if (m_registered & bit(id))
            m_hotKeys.unregisterHotKey(id);
    }
    m_registered = 0;
}

bool HotKeyController::isRegistered(HotKey hotKey) const
{
    return (m_registered & bit(identifier(hotKey))) != 0;
}

bool HotKeyController::quillboxActive() const
{
    return m_workspace.frontmostApplication().bundleIdentifier == m_ownApplicationId;
}

void HotKeyController::giveFocusBack()
{
    m_engine.pause(kPauseBeforePaste);
    if (quillboxActive())
        m_engine.activateFrontApplication();
}

void HotKeyController::hotKeyPressed(int id)
{
    if (m_preferencesWindowOpen || m_engine.runningModal()) {
        qCDebug(lcHotKeys) << "hotkey" << id << "ignored: a window of ours is modal";
        return;
    }
    const std::optional<HotKey> hotKey = hotKeyForIdentifier(id);
    m_engine.setUserActionTime(m_hotKeys.lastPressTime());
    Q_EMIT gridUpdateRequested(true);
    m_capture.actuallyCheckClipboard();
    if (!hotKey)
        return;

    switch (*hotKey) {
    case HotKey::Main:
        toggleGrid();
        break;
    case HotKey::P:
        pasteInTurn();
        break;
    case HotKey::N:
        Q_EMIT noteDialogRequested();
        break;
    case HotKey::S:
        Q_EMIT searchDialogRequested();
        break;
    case HotKey::C:
        copyAndAppend();
        break;
    case HotKey::D:
        m_dispatcher.clipboardChosenAtIndex(-1, QString(FunctionNames::DeleteUnlockedClipboards));
        break;
    case HotKey::U:
        pasteUnformatted();
        break;
    case HotKey::T:
        switchGridSize();
        break;
    case HotKey::F:
        m_sets.toggleSuspendSaving();
        break;
    }
}

void HotKeyController::toggleGrid()
{
    bool show = false;
    if (m_preferences.pasteMultiple || m_preferences.gDragMode) {
        // These modes keep the grid up while other applications are active,
        // so only a grid that is not shown at all comes up.
        show = !m_engine.gridDisplayed();
    } else {
        // Only a grid that is up closes: with another window of ours in front
        // (a notice naming this hotkey), the press means "show".
        show = !(quillboxActive() && m_engine.gridDisplayed());
    }
    if (show) {
        m_engine.showClipboards();
    } else {
        m_engine.setGridDisplayed(false);
        Q_EMIT closeGridRequested();
    }
}

void HotKeyController::pasteInTurn()
{
    giveFocusBack();
    ClipboardList &clipboards = m_sets.clipboards();
    const int index = m_sets.currentClipboardIndex();
    if (index < 0 || index >= clipboards.size()) {
        qCInfo(lcHotKeys) << "paste-in-turn hotkey: the set has no current clipboard";
        return;
    }
    // The engine tells capture of each write it makes; typing makes none.
    ClipboardEntry &current = clipboards[index];
    const bool text = !current.displaysImage();
    if (m_preferences.pasteTextClipboardsAsUnformattedByDefault && text)
        m_engine.pasteString(PasteEngine::plainTextForItem(current));
    else if (!m_preferences.pasteTextClipboardsAsUnformattedByDefault && m_preferences.typeTextClipboardsByDefault &&
        text)
        m_engine.typeString(PasteEngine::plainTextForItem(current));
    else
        m_engine.pasteRecord(current);

    // The clipboard goes to the end, so the next press pastes the next one.
    clipboards.append(clipboards.takeAt(index));
    m_sets.markClipboardsChanged();
    m_sets.groupLockedClipboards();
    if (m_engine.gridDisplayed())
        Q_EMIT gridUpdateRequested(true);
}

void HotKeyController::copyAndAppend()
{
    Pasteboard &general = m_pasteboards.general();
    const qint64 before = general.changeCount();
    m_capture.setIgnoreNextNewPasteboardItem(true);
    m_engine.copyClipboard();
    if (general.changeCount() == before) {
        // Nothing was selected: the pasteboard still holds the current
        // clipboard, which must not be appended to itself, and the user's
        // next copy must not be dropped as ours.
        m_capture.setIgnoreNextNewPasteboardItem(false);
        qCInfo(lcHotKeys) << "copy-and-append hotkey: the application copied nothing";
        return;
    }

    ClipboardList &clipboards = m_sets.clipboards();
    const int index = m_sets.currentClipboardIndex();
    if (index < 0 || index >= clipboards.size()) {
        qCInfo(lcHotKeys) << "copy-and-append hotkey: the set has no current clipboard";
        return;
    }
    const std::optional<QList<PasteboardItem>> items = general.readItems();
    const QString plainType = QString(PasteboardTypes::PlainText);
    if (!items || items->isEmpty() || !items->first().hasType(plainType)) {
        qCInfo(lcHotKeys) << "copy-and-append hotkey: the copy gave no text";
        return;
    }
    ClipboardEntry &current = clipboards[index];
    const QString copied = QString::fromUtf8(items->first().data(plainType));
    current.setDisplayItem(PasteEngine::plainTextForItem(current) + separatorFor(m_preferences.cHotKeyInsert) + copied);
    current.setDisplayOnlyAsUnformatted(true);
    // Kept in the store like any other change, so the joined text survives a restart.
    m_sets.markClipboardsChanged();
    if (m_engine.gridDisplayed())
        Q_EMIT gridUpdateRequested(false);
}

void HotKeyController::pasteUnformatted()
{
    giveFocusBack();
    m_dispatcher.clipboardChosenAtIndex(m_sets.currentClipboardIndex(), QString(FunctionNames::PasteAsUnformattedText));
}

void HotKeyController::switchGridSize()
{
    if (m_preferences.gridSize != SwitchedGridSize) {
        m_savedGridSize = m_preferences.gridSize;
        m_preferences.gridSize = SwitchedGridSize;
        m_gridSizeSwitched = true;
    } else if (m_savedGridSize != -1) {
        m_preferences.gridSize = m_savedGridSize;
        m_gridSizeSwitched = false;
    }
    Q_EMIT gridSizeChanged(m_preferences.gridSize);
    Q_EMIT gridUpdateRequested(false);
}

int HotKeyController::gridSizeToSave() const
{
    return m_gridSizeSwitched && m_preferences.gridSize == SwitchedGridSize ? m_savedGridSize : m_preferences.gridSize;
}

} // namespace quillbox
