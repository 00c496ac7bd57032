#pragma once

#include "core/paste/PasteStep.h"
#include "core/preferences/PasteKeystrokes.h"
#include "core/records/ClipboardItems.h"
#include "platform/ApplicationInfo.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quillbox {

class ClipboardCapture;
class ClipboardEntry;
class KeyEvents;
class Pasteboard;
class PasteboardProvider;
class StoreFiles;
class Workspace;
struct PreferenceValues;

/// The lowest layer of pasting: writes a record or a text onto a pasteboard
/// and synthesises the keystrokes that make the frontmost application paste,
/// copy, move to its next field or receive typed text.
///
/// Everything is synchronous on the main thread. Pauses go through the
/// sleeper, which blocks without running the event loop, so no capture tick
/// runs in the middle of a paste: capture then sees one pasteboard change per
/// paste, and every write of ours to the general pasteboard sets
/// ignoreNextNewPasteboardItem so that change is dropped.
class PasteEngine final : public QObject
{
    Q_OBJECT
public:
    using Sleeper = std::function<void(std::chrono::microseconds)>;

    /// The pause after each Command-V or Command-C, so the application has
    /// fetched the pasteboard before it changes again.
    static constexpr std::chrono::microseconds DefaultKeystrokePause {500'000};
    /// How long the modifier wait polls before it gives up and goes on.
    static constexpr std::chrono::microseconds ModifierWaitLimit {5'000'000};
    static constexpr std::chrono::microseconds ModifierPollInterval {5'000};
    /// Text shown for formatted text that has no plain text.
    static constexpr QLatin1StringView UnknownClipboardType {"<<Unknown Clipboard Type>>"};

    /// Sleeps the calling thread without processing events.
    [[nodiscard]] static Sleeper blockingSleeper();

    PasteEngine(PasteboardProvider &pasteboards, KeyEvents &keyEvents, Workspace &workspace, ClipboardCapture &capture,
        StoreFiles &files, const PreferenceValues &preferences, Sleeper sleeper = blockingSleeper(),
        QObject *parent = nullptr);
    ~PasteEngine() override;

    // --- Keys -------------------------------------------------------------------
    /// Looks up the keys that type "v" and "c" in the current layout; once at start-up.
    void findPasteAndCopyCodes();
    [[nodiscard]] int gPasteCode() const { return m_gPasteCode; }
    [[nodiscard]] int gCopyCode() const { return m_gCopyCode; }

    /// One key press carrying \a flags.
    bool doKeyboardEvent(int keyCode, quint64 flags);
    /// Waits until Shift, Control and Option (and Command unless
    /// \a allowCommand) are up. Latched Caps Lock, Num Lock and the
    /// numeric-pad and function bits do not count. Gives up after
    /// ModifierWaitLimit with a log line; answers whether the keys were released.
    /// Every key sequence of the engine (paste, copy, Tab, typing, split
    /// pastes) waits so first; keys still held then are released through
    /// the synthetic input for the sequence and pressed again after it, and
    /// a sequence is not sent at all while they cannot be released.
    bool waitForModifierRelease(bool allowCommand);
    /// Waits for every modifier to be up, then presses Tab.
    void tab();
    /// How the frontmost application pastes and copies (the one recorded
    /// when none is in front): Ctrl+V and Ctrl+C unless the "pasteKeystrokes"
    /// table says otherwise for its window class.
    [[nodiscard]] PasteKeystrokes frontKeystrokes() const;

    /// The copy keystroke of the frontmost application, then the pause. An
    /// application without one that pastes from the PRIMARY selection copies
    /// by selecting: its selection is put on the general pasteboard instead.
    void copyClipboard();

    // --- Pasteboards ------------------------------------------------------------
    /// Whether capture takes what we write to the general pasteboard.
    enum class Capture {
        Skip, ///< ours, as every paste's: capture drops the change it makes
        Take, ///< a clipboard to save (one clipboard per line or field)
    };

    /// Replaces \a pasteboard's contents with \a items in either form; no
    /// list empties it. True when at least one item was written. A write to
    /// the general pasteboard is ours: capture skips the change it makes.
    bool setPasteboardFromArray(Pasteboard &pasteboard, const std::optional<ClipboardItems> &items);
    bool setPasteboardFromArray(const QString &pasteboardName, const std::optional<ClipboardItems> &items);
    bool setClipboardFromArray(const std::optional<ClipboardItems> &items);
    /// What setPasteboardFromArray() writes for \a items: their items, and
    /// when none has plain text, the text of each one's HTML or RTF as its
    /// plain text.
    [[nodiscard]] static QList<PasteboardItem> itemsToWrite(const std::optional<ClipboardItems> &items);
    /// The text of \a item's HTML, else of its RTF, as a plain text field
    /// should get it (no pictures, no trailing white space); empty when it
    /// has neither or they hold no text.
    [[nodiscard]] static QString plainTextOfFormattedItem(const PasteboardItem &item);
    /// Puts \a text alone, as plain text, on the general pasteboard.
    bool setClipboardString(const QString &text, Capture capture = Capture::Skip);

    // --- Pasting ----------------------------------------------------------------
    /// The text a record shows: its plain text, UnknownClipboardType for
    /// formatted text without any, the text behind an image when it has one;
    /// a file list one path a line.
    [[nodiscard]] static QString plainTextForItem(const ClipboardEntry &entry);
    /// \a text alone on the general pasteboard, the paste keystroke, the pause.
    void pasteString(const QString &text);
    /// The record's items (loaded from its file when needed), the paste
    /// keystroke, the pause; its plain text when the items cannot be loaded
    /// or written.
    void pasteItem(ClipboardEntry &entry);
    /// A record as the user saved it: pasteItem(), or its plain text alone
    /// when it is to be shown and pasted only unformatted.
    void pasteRecord(ClipboardEntry &entry);
    /// Types \a text as keystrokes at the "typeSpeed" preference: below 100,
    /// (100 - speed) * 2.5 ms before each UTF-16 code unit.
    void typeString(const QString &text);
    /// The pause before each character that typeString() makes at \a speed.
    [[nodiscard]] static std::chrono::microseconds typingDelay(double speed);
    /// Plays the steps of a split paste.
    void playSteps(const PasteSteps &steps);
    /// The pause after a keystroke sequence.
    void pauseAfterKeystrokes();
    void setKeystrokePause(std::chrono::microseconds pause) { m_keystrokePause = pause; }
    /// Blocks for \a duration without running the event loop.
    void pause(std::chrono::microseconds duration) { m_sleeper(duration); }

    // --- Focus ------------------------------------------------------------------
    /// The application that was in front before ours; focus goes back to it.
    [[nodiscard]] const ApplicationInfo &frontApplication() const { return m_frontApplication; }
    void setFrontApplication(const ApplicationInfo &application) { m_frontApplication = application; }
    /// Gives the focus back to frontApplication() when another window holds
    /// it, and waits (bounded) until the window manager has done so, so the
    /// keystrokes that follow reach that application.
    void activateFrontApplication();
    /// The window system's time of the user's action that shows the grid
    /// next (a hotkey press), 0 when unknown.
    void setUserActionTime(quint32 time) { m_userActionTime = time; }
    /// Asks for the keyboard for our \a window with the time of the user's
    /// action that showed it, once per action; false without such a time.
    bool activateOwnWindow(quint64 window);

    // --- The grid and modal dialogs ---------------------------------------------
    [[nodiscard]] bool gridDisplayed() const { return m_gridDisplayed; }
    void setGridDisplayed(bool displayed) { m_gridDisplayed = displayed; }
    [[nodiscard]] bool runningModal() const { return m_runningModal; }
    [[nodiscard]] bool enteringNoteEditingClipboardOrHotkeySearch() const
    {
        return m_enteringNoteEditingClipboardOrHotkeySearch;
    }
    void setEnteringNoteEditingClipboardOrHotkeySearch(bool on) { m_enteringNoteEditingClipboardOrHotkeySearch = on; }
    [[nodiscard]] bool pasteingNoteWithGridDisplayed() const { return m_pasteingNoteWithGridDisplayed; }
    void setPasteingNoteWithGridDisplayed(bool on) { m_pasteingNoteWithGridDisplayed = on; }

    /// Records the frontmost application and asks for the grid.
    void showClipboards();
    /// After a paste in paste-multiple, drag or note mode: Tab when
    /// \a tabFirst, then the grid comes back if it was displayed. Nothing in
    /// any other mode.
    void restoreGridWindowIfNeededAndTab(bool tabFirst);
    void beginModalFunction();
    void endModalFunction();

    /// Where a synthesised click makes a window key: 12 pixels right of the
    /// left edge on the top row of the part of \a window on the first of
    /// \a screens (visible areas, in order) that it meets; std::nullopt when
    /// it meets none. Coordinates grow downwards, as on X11.
    [[nodiscard]] static std::optional<QPoint> titleBarClickPoint(const QRect &window, const QList<QRect> &screens);

    /// The second half of making a window key. \a isKey answers whether it
    /// became key by itself, and then \a callback runs at once. Otherwise a
    /// click on its title bar follows 0.2 s later and \a callback runs
    /// 0.4 s later, after the pointer went back where it was. \a callback
    /// runs when the window meets a screen and is still shown then. The
    /// click is left out when the window became key meanwhile or \a isShown
    /// says it has gone: it would land in the window below.
    void stopModalAndMakeKey(const QRect &window, const QList<QRect> &screens, const std::function<bool()> &isKey,
        std::function<void()> callback, const std::function<bool()> &isShown = {});

Q_SIGNALS:
    /// The grid panel should come up as the key window.
    void showGridRequested();
    /// Our windows should step back so the previous application is active.
    void hideRequested();

private:
    bool writeItems(Pasteboard &pasteboard, const QList<PasteboardItem> &items, Capture capture);
    /// Sends the front application's paste keystroke for \a written, just
    /// put on the general pasteboard, then the pause. An application that
    /// pastes from PRIMARY gets \a written there too.
    void postPasteKeystroke(const QList<PasteboardItem> &written);
    void postKeystroke(const PasteKeystrokes::Keystroke &keystroke);

    PasteboardProvider &m_pasteboards;
    KeyEvents &m_keyEvents;
    Workspace &m_workspace;
    ClipboardCapture &m_capture;
    StoreFiles &m_files;
    const PreferenceValues &m_preferences;
    Sleeper m_sleeper;

    std::chrono::microseconds m_keystrokePause = DefaultKeystrokePause;
    int m_gPasteCode = -1;
    int m_gCopyCode = -1;
    ApplicationInfo m_frontApplication;
    bool m_gridDisplayed = false;
    bool m_runningModal = false;
    bool m_enteringNoteEditingClipboardOrHotkeySearch = false;
    bool m_pasteingNoteWithGridDisplayed = false;
    quint32 m_userActionTime = 0;
};

} // namespace quillbox
