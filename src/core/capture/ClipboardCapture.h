#pragma once

#include "core/records/ClipboardEntry.h"
#include "platform/ApplicationInfo.h"
#include "platform/Pasteboard.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace quillbox {

class ClipboardSetManager;
class ContentRecognizer;
class IgnoredClipboardLog;
class VXPrefs;
class Workspace;
struct PreferenceValues;

/// Turns each new content of the general pasteboard into a record at the
/// insertion point of the current set, or logs why it did not.
///
/// actuallyCheckClipboard() decides, in a fixed order, whether the pasteboard
/// holds something new, whether it must be ignored (our own write, an
/// application rule, a transient or concealed clipboard, nothing usable, too
/// large), what the record shows, whether it duplicates a saved clipboard,
/// and which set receives it. Every skip, a read that timed out included,
/// leaves exactly one line in the ignored-clipboards log: the reason directly
/// followed by the frontmost application's identifier, and the size where
/// the size was the reason.
///
/// Main thread only. The poll's tick, checkClipboard(), never waits for the
/// clipboard's owner: it starts a read and returns, and what was read is taken
/// when the pasteboard answers. An owner that does not answer within
/// readTimeout() is logged and its content is not asked for again; one that
/// is replaced meanwhile costs nothing more, as the read ends with it.
/// actuallyCheckClipboard() is the same check for callers that need its
/// outcome before they go on (a hotkey, making clipboards of lines): it
/// waits for the read, at most readTimeout().
class ClipboardCapture final : public QObject
{
    Q_OBJECT
public:
    /// Marks of transient and concealed clipboards, in the order they are
    /// tested. Besides the nspasteboard.org marks this holds the identifiers
    /// other clipboard tools and password managers put on their scratch
    /// clipboards; "de.petermaurer.TransientPasteboardType" is the transient
    /// mark of another family of clipboard tools.
    [[nodiscard]] static QStringList defaultTransientClipboardTypes();

    static constexpr std::chrono::milliseconds DefaultReadTimeout {1000};
    /// The largest picture a clipboard may hold, a side and in all (8192 by
    /// 8192, or a strip of 16384 by 4096): a larger one, such as a small
    /// file that says it is 30000 by 30000, is refused before it is decoded.
    static constexpr int MaxPictureSide = 16384;
    static constexpr qint64 MaxPicturePixels = qint64(8192) * 8192;
    /// From this size on a tick prepares a picture on a worker thread.
    static constexpr qint64 PrepareElsewherePixels = qint64(2000) * 2000;

    ClipboardCapture(Pasteboard &pasteboard, Workspace &workspace, ClipboardSetManager &sets,
        const PreferenceValues &preferences, const VXPrefs &prefs, const ContentRecognizer &recognizer,
        IgnoredClipboardLog &ignoredLog, QObject *parent = nullptr);
    ~ClipboardCapture() override;

    /// One capture attempt, done when it returns; a read the tick left
    /// outstanding is abandoned, and its change is read again here.
    void actuallyCheckClipboard();
    /// The poll timer's tick: starts a capture attempt and returns without
    /// waiting for the pasteboard. A tick while a read is outstanding starts
    /// none; once the read is answered the check runs again, so a change
    /// announced meanwhile is not left for the poll.
    void checkClipboard();
    /// Whether a tick's read is outstanding, or the picture it read is still
    /// being prepared.
    [[nodiscard]] bool isReading() const { return m_reading.has_value(); }
    /// Whether a tick now would look at the pasteboard: it changed since the
    /// last tick that did, or the current set is empty and what it holds
    /// has not been declined (a clipboard refused by a rule, a mark or its
    /// size stays refused whichever set becomes current). False while
    /// saving is suspended. Between
    /// ticks only the pasteboard's changed(), the sets' clipboardListChanged()
    /// and suspendSavingChanged() can turn it true.
    [[nodiscard]] bool hasClipboardToCheck() const;

    [[nodiscard]] qint64 pasteboardChangeCount() const { return m_pasteboardChangeCount; }
    void setPasteboardChangeCount(qint64 count) { m_pasteboardChangeCount = count; }
    /// Set by whoever writes the pasteboard itself: the next new clipboard is
    /// skipped once.
    [[nodiscard]] bool ignoreNextNewPasteboardItem() const { return m_ignoreNextNewPasteboardItem; }
    void setIgnoreNextNewPasteboardItem(bool ignore) { m_ignoreNextNewPasteboardItem = ignore; }
    [[nodiscard]] bool currentClipboardFromExclusionApplication() const
    {
        return m_currentClipboardFromExclusionApplication;
    }
    void setCurrentClipboardFromExclusionApplication(bool on) { m_currentClipboardFromExclusionApplication = on; }
    /// What the pasteboard holds now was saved where it belonged (a note
    /// into another set): an empty current set does not take it as well.
    void clipboardTakenElsewhere() { m_declinedWhileEmpty = m_pasteboard.changeCount(); }
    /// While a paste function creates many clipboards, duplicates may be kept.
    void setCreatingMultipleClipboards(bool creating) { m_creatingMultipleClipboards = creating; }

    void setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeout = timeout; }
    [[nodiscard]] std::chrono::milliseconds readTimeout() const { return m_readTimeout; }

    /// Puts back \a records (newest first) that the store opened again does
    /// not hold, at the top of the set \a setName, in their order: each as a
    /// capture would take it (insertion point, duplicates, size limit), into
    /// "Main" when that set is gone or locked. Their flags stay: a "Do Not
    /// Save" record is still never written. The caller saves.
    void restoreClipboards(const QString &setName, const QList<ClipboardEntry> &records);

    /// A record of \a items as a capture makes one (what it shows, its match
    /// type, the text behind a picture), and in \a preview the preview picture
    /// of an image clipboard. Reads no pasteboard, changes no set and logs
    /// nothing; std::nullopt when the items show nothing.
    [[nodiscard]] std::optional<ClipboardEntry> recordOfItems(
        const QList<PasteboardItem> &items, std::optional<QByteArray> &preview) const;

    /// The record that holds what the pasteboard held at \a changeCount: the
    /// one made of it, or the equal one it was found a duplicate of. None
    /// when that clipboard was declined (ignored, concealed or transient,
    /// too large, empty) or never looked at: such a clipboard is never
    /// brought back once its owner is gone.
    [[nodiscard]] std::optional<quint64> recordOfChange(qint64 changeCount) const;
    /// What an application handed over as it quit, counted at \a changeCount:
    /// taken as a capture of that change would take it, unless that change
    /// was dealt with already. A read of the same change still under way is
    /// dropped for it.
    void takeHandedOver(qint64 changeCount, const QList<PasteboardItem> &items);
    /// The most a capture reads of one clipboard under the size preference.
    [[nodiscard]] qint64 readBound() const;

    /// A description of the last clipboard examined, for the debugging report.
    [[nodiscard]] const QString &clipboardInfo() const { return m_clipboardInfo; }
    /// Notes about insertion points that lay beyond the list.
    [[nodiscard]] const QString &debugInfo() const { return m_debugInfo; }

Q_SIGNALS:
    /// A record was added to the current set; the grid refreshes if it is shown.
    void clipboardCaptured();
    /// A tick's read was answered and what it brought was dealt with.
    void clipboardChecked();

private:
    /// What a record shows and what it is.
    struct Shown
    {
        ClipboardEntry::DisplayItem display;
        std::optional<QString> text;
        int code = 0;
    };
    /// What a check knew when it started its read.
    struct Check
    {
        qint64 changeCount = 0;
        qint64 previousChangeCount = 0; // restored when the read is abandoned
        /// The application that made the copy: the one in front when this
        /// change was first looked at, however often it is read again.
        ApplicationInfo front;
        qint64 readBound = 0;
    };
    /// Who made the clipboard of a change, and whether its application's
    /// set already had its say.
    struct Origin
    {
        qint64 changeCount = 0;
        ApplicationInfo front;
        bool placed = false;
    };
    /// A clipboard taken, up to its record.
    struct Taken
    {
        qint64 changeCount = 0;
        QString bundleIdentifier;
        bool noSave = false;
        ClipboardItems contents;
        Shown shown;
    };
    /// What a picture's record needs from decoding it.
    struct Prepared
    {
        QByteArray preview;
        QByteArray thumbnail;
        QByteArray contentHash;
    };
    /// The checks before the read; std::nullopt when the check ended there.
    /// \a handedOver names the change whose contents are at hand already.
    [[nodiscard]] std::optional<Check> beginCheck(std::optional<qint64> handedOver = std::nullopt);
    /// With \a mayPrepareElsewhere a large picture is decoded on a worker,
    /// and the read stays outstanding until it is done.
    void finishCheck(const Check &check, const Pasteboard::BoundedRead &bounded, bool mayPrepareElsewhere);
    void keep(Taken taken, std::optional<Prepared> prepared);
    void endRead();
    /// Thread-safe: touches nothing of the object.
    [[nodiscard]] static Prepared preparePicture(const QByteArray &data, const ClipboardItems &contents);
    /// The size a picture's header gives, without decoding it.
    [[nodiscard]] static std::optional<QSize> pictureSize(const QByteArray &data);
    [[nodiscard]] static bool withinPictureBound(QSize size);
    void abandonRead();
    /// One line in the ignored-clipboards log: \a reason, the application's
    /// identifier and, when known, the clipboard's \a size.
    void ignoring(const QString &reason, const QString &bundleIdentifier, const QString &size = {});
    /// The debugging report's description of a clipboard skipped before its
    /// items were looked at, and \a why.
    void describeSkipped(const ApplicationInfo &front, const QString &why);
    /// std::nullopt, with the ignored-clipboards log's reason, when \a items show nothing.
    /// \a applicationName names an unknown kind of clipboard.
    [[nodiscard]] std::optional<Shown> whatToShow(
        const QList<PasteboardItem> &items, const QString &applicationName, QString &skipReason) const;
    void switchSetsFor(const ApplicationInfo &application);
    void makeCurrent(const QString &name, bool updateGrid);
    /// Applies the duplicate rules; false when the new clipboard is to be
    /// skipped (an equal one is then the record of the change).
    bool handleDuplicates(const ClipboardEntry &record, const QString &bundleIdentifier);
    /// The same display and, for pictures, whose display is only a
    /// thumbnail, the same items.
    [[nodiscard]] bool sameClipboard(const ClipboardEntry &a, const ClipboardEntry &b, bool ignoreFormatting) const;
    [[nodiscard]] std::optional<QByteArray> contentHashOf(const ClipboardEntry &record) const;
    void endTickWithSkip(const QString &reason, const QString &bundleIdentifier, const QString &size = {});
    /// A skip for what the clipboard is or who made it (a rule, a concealed
    /// or transient mark, its size): no set takes it until it changes.
    void decline(const QString &reason, const QString &bundleIdentifier, const QString &size = {});

    Pasteboard &m_pasteboard;
    Workspace &m_workspace;
    ClipboardSetManager &m_sets;
    const PreferenceValues &m_preferences;
    const VXPrefs &m_prefs;
    const ContentRecognizer &m_recognizer;
    IgnoredClipboardLog &m_ignoredLog;

    qint64 m_pasteboardChangeCount = 0;
    bool m_ignoreNextNewPasteboardItem = false;
    bool m_currentClipboardFromExclusionApplication = false;
    bool m_creatingMultipleClipboards = false;
    /// The change count whose content an empty set already declined; an
    /// empty set examines the pasteboard without a new change, but not the
    /// same declined content every tick.
    std::optional<qint64> m_declinedWhileEmpty;
    /// The change count declined for good (decline()), whichever set is current.
    std::optional<qint64> m_declined;
    std::optional<Origin> m_origin;
    QStringList m_transientClipboardTypes;
    std::chrono::milliseconds m_readTimeout = DefaultReadTimeout;
    /// The check whose read is outstanding, and the number of the read an
    /// answer must carry to count; answers of abandoned reads are dropped.
    std::optional<Check> m_reading;
    quint64 m_readNumber = 0;
    bool m_checkAgain = false;
    /// The outstanding tick's picture is being prepared on a worker.
    bool m_preparing = false;
    /// The change count of the check being finished: what an empty set declines.
    qint64 m_checkedChangeCount = 0;
    /// The latest change that a record holds, and that record's identity.
    std::optional<std::pair<qint64, quint64>> m_recordOfChange;
    QString m_clipboardInfo;
    QString m_debugInfo;
};

} // namespace quillbox
