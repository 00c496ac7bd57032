/*
 * Sets up the paste engine and the clipboard dispatcher over fake platform services and turns
 * their effects into short strings and lists that a test can compare. A stroke posted by the
 * engine reaches ReceivingKeyEvents, which reads the general pasteboard at that moment and records
 * what an application would have got. Dispatcher signals, URL calls and pauses end up in lists of
 * their own. SetUp() builds the objects in dependency order, and setClipboards() then gives a test
 * its records. The free functions make records of the usual kinds without running recognition.
 */
#pragma once

#include "StoreFixture.h"
#include "core/capture/ClipboardCapture.h"
#include "core/capture/IgnoredClipboardLog.h"
#include "core/paste/ClipboardDispatcher.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/ContentRecognizer.h"
#include "core/url/UrlFunctions.h"
#include "platform/KeyCodes.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakeKeyEvents.h"
#include "platform/fake/FakePasteboardProvider.h"
#include "platform/fake/FakeWorkspace.h"

#include <QUrl>

#include <ostream>

// GoogleTest finds PrintTo through the namespace of its argument, so this overload sits in the
// global namespace beside QString. With it, a failed comparison shows readable text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quillbox::test {

/// The fake keyboard, reporting what the frontmost application received:
/// "paste:<text>" for Command-V of plain text alone, "items:<types>" for
/// Command-V of anything else, "copy", "tab", "type:<text>"; " as shortcut"
/// follows when modifiers the stroke does not carry were held. "release"
/// and "restore" mark held modifiers let go and pressed again.
class ReceivingKeyEvents : public FakeKeyEvents
{
public:
    // Keeps a reference only, so the pasteboard must outlive this object.
    explicit ReceivingKeyEvents(Pasteboard &general)
        : m_general(general)
    { }

    quint64 releaseModifiers(quint64 flags) override
    {
        // The base class does the work and returns the flags it let go. Only a real release is
        // recorded, so a test with no keys held sees no "release" in its list.
        const quint64 released = FakeKeyEvents::releaseModifiers(flags);
        if (released != 0)
            received.append(QStringLiteral("release"));
        return released;
    }
    bool restoreModifiers(quint64 flags) override
    {
        // The number of posted events shows whether any modifier was pressed again. Without new
        // events nothing is recorded, and the call still reports success.
        const qsizetype before = events().size();
        FakeKeyEvents::restoreModifiers(flags);
        if (events().size() != before)
            received.append(QStringLiteral("restore"));
        return true;
    }
    bool postKeyStroke(int keyCode, quint64 flags) override
    {
        // A stroke the fake refuses never reached the application, so it must not appear in the
        // list.
        if (!FakeKeyEvents::postKeyStroke(keyCode, flags))
            return false;
        QString stroke;
        // Flags are compared exactly: Tab with Shift is not "tab" but falls through to the "key"
        // form, which prints code and flags.
        if (keyCode == KeyCodes::Tab && flags == 0)
            stroke = QStringLiteral("tab");
        else if (keyCode == KeyCodes::C && flags == ModifierFlags::Command)
            stroke = QStringLiteral("copy");
        else if (keyCode == KeyCodes::V && flags == ModifierFlags::Command)
            stroke = pasted();
        else
            stroke = QStringLiteral("key %1 %2").arg(keyCode).arg(flags);
        // Held modifiers are checked after the stroke is named, so a paste with Shift still down
        // reads "paste:x as shortcut" and fails a plain comparison.
        received.append(stroke + heldBeyond(flags));
        return true;
    }
    bool typeText(const QString &text) override
    {
        // Typed text carries no flags, so any shortcut modifier still held counts as extra.
        if (!FakeKeyEvents::typeText(text))
            return false;
        received.append(QStringLiteral("type:") + text + heldBeyond(0));
        return true;
    }

    // In order of arrival. Tests clear it between phases.
    QStringList received;

private:
    QString heldBeyond(quint64 flags) const
    {
        // Caps lock, keypad and function flags are left out because they do not turn a stroke into
        // another shortcut. They can be held without adding the suffix.
        const quint64 shortcut =
            ModifierFlags::Shift | ModifierFlags::Command | ModifierFlags::Option | ModifierFlags::Control;
        // With Command and Shift held and a stroke that carries Command, Shift is left over and
        // the suffix is added. With Command alone nothing is left.
        return (heldModifierFlags() & shortcut & ~flags) != 0 ? QStringLiteral(" as shortcut") : QString();
    }

    QString pasted() const
    {
        // The pasteboard is read when the stroke arrives, so text written too late shows up as a
        // wrong paste. A failed read counts as an empty pasteboard and gives "items:".
        const QList<PasteboardItem> items = m_general.readItems().value_or(QList<PasteboardItem>());
        if (items.size() == 1 && items.first().types() == QStringList {QString(PasteboardTypes::PlainText)})
            return QStringLiteral("paste:") + QString::fromUtf8(items.first().data(PasteboardTypes::PlainText));
        // Types within an item are joined by "+" and items by ",", so an HTML and plain item
        // followed by a plain one gives "items:html+plain,plain", with the full type names.
        QStringList types;
        for (const PasteboardItem &item : items)
            types.append(item.types().join(u'+'));
        return QStringLiteral("items:") + types.join(u',');
    }

    Pasteboard &m_general;
};

// Stands in for the real URL functions: it notes each request and opens or contacts nothing.
class RecordingUrlFunctions : public UrlFunctions
{
public:
    bool gotoURLInClipboard(const ClipboardEntry &entry) override
    {
        // Noted as trimmed plain text, so a test sees the address without surrounding spaces or
        // line ends.
        opened.append(PasteEngine::plainTextForItem(entry).trimmed());
        return true;
    }
    std::optional<QString> shortenedURL(const QString &plainText) override
    {
        shortened.append(plainText);
        return shortUrl;
    }

    QStringList opened;
    QStringList shortened;
    // The answer to every shortening request. A test assigns std::nullopt to play a service that
    // fails.
    std::optional<QString> shortUrl = QStringLiteral("https://tiny.example/abc");
};

// Decodes the literals as UTF-8, so expected strings may contain accents, Japanese or emoji.
inline QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

/// A record of \a text with the match type recognition would give it.
inline ClipboardEntry typedRecord(const QString &text, int matchType, bool locked = false)
{
    ClipboardEntry entry = textRecord(text, locked);
    // The type is set by hand, so a test does not depend on what the recognizer makes of the text.
    entry.setMatchType(matchType);
    return entry;
}

/// Formatted text: an HTML and a plain representation.
inline ClipboardEntry richRecord(const QString &text)
{
    // The same markup goes into the attributed string and the HTML item below, so both forms of
    // the record agree.
    ClipboardEntry entry(AttributedString::fromHtml(text, "<b>" + text.toUtf8() + "</b>"));
    entry.setItems(ClipboardItems(QList<ClipboardItem> {ClipboardItem {
        {PasteboardTypes::Html, "<b>" + text.toUtf8() + "</b>"}, {PasteboardTypes::PlainText, text.toUtf8()}}}));
    entry.setToolTipImagePath(QString());
    entry.setMatchType(4);
    return entry;
}

inline ClipboardEntry imageRecord()
{
    ClipboardEntry entry(QByteArray("thumbnail"));
    // Four bytes are enough for a type and some content; they are no complete picture and cannot
    // be decoded. The record's own data is a separate thumbnail.
    entry.setItems(
        ClipboardItems(QList<ClipboardItem> {ClipboardItem {{PasteboardTypes::Png, QByteArray("\x89PNG", 4)}}}));
    entry.setToolTipImagePath(QString());
    entry.setMatchType(0);
    return entry;
}

/// The paste engine and the dispatcher on the fake platform, with a real
/// store under a temporary home, capture, and a sleeper that only records.
class PasteFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The store comes first: capture and the dispatcher below take a reference to its manager.
        store.createAndOpen();
        // At speed 100 typing has no delay, so the pauses in sleeps come from other steps unless a
        // test lowers the speed.
        store.preferences.theTypeSpeed = 100;
        store.addSet(QStringLiteral("Work"));
        workspace.bringToFront(editor);
        // Capture, engine and dispatcher are built in this order because each later one holds
        // references to the earlier ones.
        capture = std::make_unique<ClipboardCapture>(
            pasteboards.general(), workspace, *store.manager, store.preferences, prefs, recognizer, ignoredLog);
        // The last argument replaces the real sleep. It returns at once, so a wait of any length
        // costs the test no time.
        engine = std::make_unique<PasteEngine>(pasteboards, keys, workspace, *capture, store.files, store.preferences,
            [this](std::chrono::microseconds d) { sleeps.append(d); });
        // The key codes for copy and paste are looked up before any test posts a stroke.
        engine->findPasteAndCopyCodes();
        engine->setFrontApplication(editor);
        dispatcher = std::make_unique<ClipboardDispatcher>(*store.manager, *capture, *engine, store.preferences);
        dispatcher->setUrlFunctions(&urls);
        QObject::connect(dispatcher.get(), &ClipboardDispatcher::printRequested,
            [this](int index) { transfers.append(QStringLiteral("print@%1").arg(index)); });
        QObject::connect(dispatcher.get(), &ClipboardDispatcher::exportRequested,
            [this](int index) { transfers.append(QStringLiteral("export@%1").arg(index)); });
        QObject::connect(dispatcher.get(), &ClipboardDispatcher::alertRequested,
            [this](const QString &title, const QString &) { alerts.append(title); });
        QObject::connect(dispatcher.get(), &ClipboardDispatcher::closeGridRequested, [this] { ++gridClosed; });
        QObject::connect(
            dispatcher.get(), &ClipboardDispatcher::editRequested, [this](int index) { edits.append(index); });
    }

    /// Makes the current set exactly \a records, newest first.
    void setClipboards(const ClipboardList &records)
    {
        // The list is replaced through a reference, behind the manager's back, so the locked count
        // and the grouping are brought up to date by hand.
        store.manager->clipboards() = records;
        store.manager->recountLockedClipboards();
        store.manager->groupLockedClipboards();
        // What capture has seen so far is the starting point.
        capture->setPasteboardChangeCount(pasteboards.general().changeCount());
    }
    ClipboardList &clipboards() { return store.manager->clipboards(); }
    /// The general pasteboard's plain text when it holds plain text alone,
    /// else its types.
    QString pasteboardContents()
    {
        const QList<PasteboardItem> items = pasteboards.general().readItems().value_or(QList<PasteboardItem>());
        if (items.size() == 1 && items.first().types() == QStringList {QString(PasteboardTypes::PlainText)})
            return QString::fromUtf8(items.first().data(PasteboardTypes::PlainText));
        QStringList types;
        for (const PasteboardItem &item : items)
            types.append(item.types().join(u'+'));
        return QStringLiteral("items:") + types.join(u',');
    }
    // Lets a test check the length of a wait without fixing how many pauses it was made of.
    std::chrono::microseconds sleptInTotal() const
    {
        std::chrono::microseconds total {0};
        for (const auto d : sleeps)
            total += d;
        return total;
    }

    const ApplicationInfo editor {QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}, 7};
    // Declared before the store, the preferences and the log, which take their paths from it, and
    // so destroyed after them.
    TemporaryHome home;
    StoreInstance store {home.paths()};
    FakePasteboardProvider pasteboards;
    // Its initializer uses pasteboards, so it must stay declared after that member.
    ReceivingKeyEvents keys {pasteboards.general()};
    FakeWorkspace workspace;
    VXPrefs prefs {home.paths()};
    ContentRecognizer recognizer;
    IgnoredClipboardLog ignoredLog {home.paths().applicationSupport(), store.clock};
    RecordingUrlFunctions urls;
    // Members are destroyed in reverse order, so the dispatcher goes first, then the engine, then
    // capture, and none outlives what it refers to.
    std::unique_ptr<ClipboardCapture> capture;
    std::unique_ptr<PasteEngine> engine;
    std::unique_ptr<ClipboardDispatcher> dispatcher;
    QList<std::chrono::microseconds> sleeps;
    /// Print and export requests, as "print@<index>" and "export@<index>".
    QStringList transfers;
    QList<int> edits;
    QStringList alerts;
    int gridClosed = 0;
};

} // namespace quillbox::test
