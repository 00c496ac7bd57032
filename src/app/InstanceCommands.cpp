/*
 * Turns one parsed command-line request into one answer line. answer() first makes sure the
 * program runs, turns away what an open window of ours would disturb and takes in outside changes
 * to the store; then it hands the arguments to the method for the command. Those methods work on
 * the set manager, the paste engine and the other parts the delegate holds, and keep nothing
 * between requests. Read and paste share indexOf() to find a clipboard of the current set, while
 * list and search build their entries with the same describe(), so both look alike to the caller.
 */
#include "app/InstanceCommands.h"

#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/GridController.h"
#include "core/capture/ClipboardCapture.h"
#include "core/functions/FunctionNames.h"
#include "core/paste/ClipboardDispatcher.h"
#include "core/paste/PasteEngine.h"
#include "core/search/AllSetsSearch.h"
#include "core/search/SearchOptions.h"
#include "core/store/ClipboardSetManager.h"
#include "core/transfer/ClipboardImport.h"
#include "platform/PasteboardMimeTypes.h"
#include "platform/PasteboardTypes.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>

#include <optional>

namespace quillbox {

namespace {

QString kindOf(const ClipboardEntry &record)
{
    // Asked before the image test, so a file list that can also be shown as an image is still
    // called "files".
    if (record.matchType() == -2)
        return QStringLiteral("files");
    if (record.displaysImage())
        return QStringLiteral("image");
    return QStringLiteral("text");
}

// The files of a file list as text/uri-list: one URL a line, each line
// ended with CR LF as the format wants; empty when no item names a file.
QByteArray uriListOf(const QList<ClipboardItem> &items)
{
    QByteArray list;
    for (const ClipboardItem &item : items) {
        // A stored URL wins over a stored path. The path is looked at when the URL is missing or
        // blank.
        QByteArray url = item.data(QString(PasteboardTypes::FileUrl)).trimmed();
        if (url.isEmpty() && item.hasType(QString(PasteboardTypes::FileNames)))
            url = QUrl::fromLocalFile(QString::fromUtf8(item.data(QString(PasteboardTypes::FileNames)).trimmed()))
                      .toEncoded();
        if (!url.isEmpty())
            list += url + "\r\n";
    }
    return list;
}

// The position is put into the answer as given, so callers pass it counted from 1. The text is the
// plain text a paste would use, not the raw stored data.
QJsonObject describe(const ClipboardEntry &record, int position)
{
    QString text = PasteEngine::plainTextForItem(record);
    QJsonObject object {{QStringLiteral("index"), position}, {QStringLiteral("kind"), kindOf(record)},
        {QStringLiteral("matchType"), record.matchType()}, {QStringLiteral("locked"), record.isLocked()}};
    // The limit counts UTF-16 units, not bytes. A text of 1500 units is cut to 1000 and marked
    // "truncated"; one of exactly 1000 goes out whole and without the mark, so a missing mark
    // means the text is complete.
    if (text.size() > InstanceCommands::maxListedText) {
        text.truncate(InstanceCommands::maxListedText);
        object.insert(QStringLiteral("truncated"), true);
    }
    object.insert(QStringLiteral("text"), text);
    if (record.hasLabel())
        object.insert(QStringLiteral("label"), record.label());
    return object;
}

QString fullOfLockedMessage(const QString &set)
{
    return QStringLiteral("the clipboard was not added: every clipboard of the set \"%1\" is locked, so it has no "
                          "place; unlock one first")
        .arg(set);
}

} // namespace

InstanceCommands::InstanceCommands(AppDelegate &delegate, Workspace &workspace)
    : m_delegate(delegate)
    , m_workspace(workspace)
{ }

QByteArray InstanceCommands::answer(const InstanceProtocol::Request &request)
{
    // This test has to come first: everything below uses the paste engine through its pointer
    // without asking again.
    if (!m_delegate.isRunning() || m_delegate.pasteEngine() == nullptr)
        return InstanceProtocol::error(m_delegate.notRunningReason());
    const QString &command = request.command;
    // A window of ours holds the keyboard (the hotkeys rest meanwhile): the
    // grid would cover it, and a paste would go into it or move where its
    // own paste goes.
    const bool modal = m_delegate.pasteEngine()->runningModal();
    if ((command == InstanceProtocol::show || command == InstanceProtocol::paste) && modal)
        return InstanceProtocol::error(QStringLiteral("A window of Quillbox is open (a note, the clipboard editor, "
                                                      "the search or a file chooser); the command can run once it is "
                                                      "closed."));
    // The store as it is now, as the grid shows it: what another computer
    // wrote into a shared folder since is taken in first, unless a window of
    // ours works on the clipboards as they are.
    if (!modal &&
        m_delegate.setManager().checkForChangedSetsOrClipboards() == ClipboardSetManager::OpenResult::SetsInfoCorrupt)
        return InstanceProtocol::error(QStringLiteral(
            "Quillbox's clipboard store was changed elsewhere and cannot be read; Quillbox's own message tells more."));
    // From here on the store is up to date unless a window of ours is open. A position is looked
    // up after that refresh, so a number from an earlier listing may stand for another clipboard
    // by now.
    if (command == InstanceProtocol::show) {
        m_delegate.pasteEngine()->showClipboards();
        return InstanceProtocol::ok(QStringLiteral("The clipboards are shown."));
    }
    if (command == InstanceProtocol::list)
        return list(request.arguments);
    if (command == InstanceProtocol::read)
        return read(request.arguments);
    if (command == InstanceProtocol::add)
        return add(request.arguments);
    if (command == InstanceProtocol::paste)
        return paste(request.arguments);
    if (command == InstanceProtocol::sets)
        return sets();
    if (command == InstanceProtocol::selectSet)
        return selectSet(request.arguments);
    if (command == InstanceProtocol::importFile)
        return importFile(request.arguments);
    if (command == InstanceProtocol::search)
        return search(request.arguments);
    return InstanceProtocol::error(QStringLiteral("unknown command: %1").arg(command));
}

int InstanceCommands::indexOf(const QJsonObject &arguments) const
{
    // A missing index, or one that is no number, reads as 0 and fails the range test below.
    const double position = arguments.value(QLatin1StringView("index")).toDouble();
    const qsizetype count = m_delegate.setManager().clipboards().size();
    // With 5 clipboards, 1 to 5 pass, while 0, 6 and 2.5 give -1. The range is tested before the
    // conversion to qint64, because converting a double too large for that type is undefined. An
    // empty set has a count of 0, so no position passes.
    if (position < 1 || position > double(count) || position != double(qint64(position)))
        return -1;
    return static_cast<int>(position) - 1;
}

QByteArray InstanceCommands::list(const QJsonObject &arguments)
{
    ClipboardSetManager &sets = m_delegate.setManager();
    const QString current = sets.clipboardSetsCurrentName();
    // Without a "set" argument, or with one that is not a string, the current set is listed.
    const QString name = arguments.value(QLatin1StringView("set")).toString(current);
    // The name is cut to 200 characters in the message, so an overlong argument cannot swell the
    // answer.
    if (!sets.clipboardSetForName(name))
        return InstanceProtocol::error(QStringLiteral("there is no clipboard set named \"%1\"").arg(name.left(200)));
    // The current set is in memory; another one is as last saved.
    const ClipboardList clipboards = name == current ? sets.clipboards() : sets.savedClipboardsForName(name);
    QJsonArray entries;
    for (qsizetype i = 0; i < clipboards.size(); ++i)
        entries.append(describe(clipboards.at(i), static_cast<int>(i) + 1));
    return InstanceProtocol::ok(QJsonObject {{QStringLiteral("set"), name}, {QStringLiteral("clipboards"), entries}});
}

QByteArray InstanceCommands::read(const QJsonObject &arguments)
{
    const int index = indexOf(arguments);
    if (index < 0)
        return InstanceProtocol::error(QStringLiteral("there is no clipboard %1 in the current set")
                                           .arg(arguments.value(QLatin1StringView("index")).toDouble()));
    ClipboardSetManager &sets = m_delegate.setManager();
    // A copy of the record, which getItemsFromPathIfNeeded() below may fill with its contents
    // without this method touching the entry in the set's list.
    ClipboardEntry record = sets.clipboards().at(index);
    QJsonObject answer {{QStringLiteral("index"), index + 1}};
    // Without a type the caller gets the plain text in full, not cut as in a listing.
    if (!arguments.contains(QLatin1StringView("type"))) {
        const QString text = PasteEngine::plainTextForItem(record);
        // One UTF-16 unit takes up to three bytes in UTF-8, so a third of the byte limit keeps the
        // encoded text within it. The text is refused rather than cut, so a caller does not take a
        // part for the whole.
        if (text.size() > InstanceProtocol::maxReadBytes / 3)
            return InstanceProtocol::error(QStringLiteral("the clipboard's text is too large to read here"));
        answer.insert(QStringLiteral("text"), text);
        return InstanceProtocol::ok(answer);
    }
    // Asked and answered by MIME type; the names records store the types
    // under (public.png) are still understood.
    const QString asked = arguments.value(QLatin1StringView("type")).toString();
    // One MIME type may be stored under several names, so all of them are tried below.
    const QStringList wanted = PasteboardMimeTypes::storedTypesFor(asked);
    // The contents may still lie in a file. They have to be loaded before items() is used, and a
    // failure ends the request here.
    if (!sets.files().getItemsFromPathIfNeeded(record))
        return InstanceProtocol::error(QStringLiteral("the clipboard's contents cannot be read"));
    const QList<ClipboardItem> items = record.items()->asTypeMap();
    const QString mime = PasteboardMimeTypes::forStoredType(wanted.first());
    std::optional<QByteArray> data;
    // A file list is put together from all items, whereas other types come from a single item.
    if (mime == PasteboardMimeTypes::UriList) {
        data = uriListOf(items);
    } else {
        for (const ClipboardItem &item : items) {
            for (const QString &type : wanted) {
                // The first item that holds a wanted type supplies the data, and within that item
                // the earlier name in the list wins. Once data is set, later items and names are
                // passed over.
                if (!data && item.hasType(type))
                    data = item.data(type);
            }
        }
    }
    // Empty data counts as no data and leads to the message at the end, which tells the caller
    // what could be asked for instead.
    if (data && !data->isEmpty()) {
        if (data->size() > InstanceProtocol::maxReadBytes)
            return InstanceProtocol::error(QStringLiteral("the clipboard's %1 is too large to read here").arg(mime));
        answer.insert(QStringLiteral("type"), mime);
        // Base64 lets binary data such as an image travel inside a JSON string. The size limit
        // above applies to the bytes before encoding, and the encoded form is about a third
        // longer.
        answer.insert(QStringLiteral("data"), QString::fromLatin1(data->toBase64()));
        return InstanceProtocol::ok(answer);
    }
    // Several stored names can map to the same MIME type, so a name is listed once, in the order
    // it is first met.
    QStringList held;
    for (const ClipboardItem &item : items) {
        for (const QString &type : item.types()) {
            const QString name = PasteboardMimeTypes::forStoredType(type);
            if (!held.contains(name))
                held.append(name);
        }
    }
    // Both strings go in through a single arg() call. With two calls, a "%3" inside the asked type
    // would be taken for the place of the list.
    return InstanceProtocol::error(QStringLiteral("clipboard %1 has no %2 data; it has: %3")
                                       .arg(index + 1)
                                       .arg(asked.left(200), held.join(QStringLiteral(", "))));
}

QByteArray InstanceCommands::add(const QJsonObject &arguments)
{
    // The text comes as Base64. A missing argument decodes to nothing and is refused just below,
    // and the size limit then counts the decoded bytes.
    const QByteArray text = QByteArray::fromBase64(arguments.value(QLatin1StringView("text")).toString().toLatin1());
    if (text.isEmpty())
        return InstanceProtocol::error(QStringLiteral("there is no text to add"));
    if (text.size() > InstanceProtocol::maxAddBytes)
        return InstanceProtocol::error(QStringLiteral("the text is too long"));
    ClipboardSetManager &sets = m_delegate.setManager();
    // A locked set is refused before the text is read in, so the caller hears of the lock and not
    // of a problem with the text.
    if (sets.currentClipboardSetIsLocked())
        return InstanceProtocol::error(QStringLiteral("the set \"%1\" is locked: it takes no new clipboards")
                                           .arg(sets.clipboardSetsCurrentName()));
    ClipboardImport::Read read = ClipboardImport::readData(text, ExportFormat::Text, *m_delegate.capture());
    if (!read.record)
        return InstanceProtocol::error(QStringLiteral("the text cannot be added: %1").arg(read.problem));
    // The read record is moved into the set, so it must not be used after this call. False is told
    // to the caller as a set with no unlocked place left.
    if (!ClipboardImport::insert(std::move(read), sets, m_delegate.preferenceValues().saveClipboards))
        return InstanceProtocol::error(fullOfLockedMessage(sets.clipboardSetsCurrentName()));
    // A grid on screen would otherwise go on showing the set without the new clipboard.
    if (GridController *grid = m_delegate.gridController())
        grid->refreshIfShown();
    return InstanceProtocol::ok(QJsonObject {{QStringLiteral("message"),
        QStringLiteral("Added a clipboard to the set \"%1\".").arg(sets.clipboardSetsCurrentName())}});
}

QByteArray InstanceCommands::paste(const QJsonObject &arguments)
{
    // The index is checked before the front application is touched, so a wrong position changes
    // nothing.
    const int index = indexOf(arguments);
    if (index < 0)
        return InstanceProtocol::error(QStringLiteral("there is no clipboard %1 in the current set")
                                           .arg(arguments.value(QLatin1StringView("index")).toDouble()));
    // The paste goes to the window in front now, as from a hotkey.
    m_delegate.pasteEngine()->setFrontApplication(m_workspace.frontmostApplication());
    // Takes the same way as a choice made in the grid, with the Paste function named outright. The
    // front application has to be set by now, since the paste goes there.
    m_delegate.clipboardChosenAtIndex(index, QString(FunctionNames::Paste));
    return InstanceProtocol::ok(
        QJsonObject {{QStringLiteral("message"), QStringLiteral("Pasted clipboard %1.").arg(index + 1)}});
}

// The current set is told twice, as a mark on its entry and by name beside the list, so a caller
// need not search the list for it.
QByteArray InstanceCommands::sets()
{
    ClipboardSetManager &manager = m_delegate.setManager();
    QJsonArray entries;
    for (const ClipboardSet &set : manager.gClipboardSets()) {
        entries.append(QJsonObject {{QStringLiteral("name"), set.name},
            {QStringLiteral("current"), set.name == manager.clipboardSetsCurrentName()},
            {QStringLiteral("locked"), set.setLocked}});
    }
    return InstanceProtocol::ok(QJsonObject {
        {QStringLiteral("current"), manager.clipboardSetsCurrentName()}, {QStringLiteral("sets"), entries}});
}

QByteArray InstanceCommands::selectSet(const QJsonObject &arguments)
{
    ClipboardSetManager &sets = m_delegate.setManager();
    const QString name = arguments.value(QLatin1StringView("name")).toString();
    if (!sets.clipboardSetForName(name))
        return InstanceProtocol::error(QStringLiteral("there is no clipboard set named \"%1\"").arg(name.left(200)));
    if (!m_delegate.preferenceValues().saveClipboards)
        return InstanceProtocol::error(QStringLiteral("sets are not used while saving is off"));
    // Choosing the set that is current already succeeds without saving or switching. Otherwise the
    // clipboards in memory are saved first, while they still belong to the old set; after the
    // switch the current set is another one.
    if (name != sets.clipboardSetsCurrentName()) {
        sets.saveCurrentClipboardSet();
        sets.ClipboardsSetsMakeCurrent(name, true);
    }
    return InstanceProtocol::ok(
        QJsonObject {{QStringLiteral("message"), QStringLiteral("The current set is \"%1\".").arg(name)}});
}

QByteArray InstanceCommands::importFile(const QJsonObject &arguments)
{
    const QString path = arguments.value(QLatin1StringView("path")).toString();
    // A relative path would be resolved against the working directory of the running program, not
    // that of the command the user typed.
    if (!QFileInfo(path).isAbsolute())
        return InstanceProtocol::error(QStringLiteral("the file's path must be absolute"));
    if (!m_delegate.importClipboard(path))
        return InstanceProtocol::error(QStringLiteral("%1 cannot be imported").arg(path));
    return InstanceProtocol::ok(QJsonObject {{QStringLiteral("message"), QStringLiteral("Imported %1.").arg(path)}});
}

QByteArray InstanceCommands::search(const QJsonObject &arguments)
{
    SearchOptions options;
    options.searchFor = arguments.value(QLatin1StringView("text")).toString();
    if (options.searchFor.isEmpty())
        return InstanceProtocol::error(QStringLiteral("there is nothing to search for"));
    const QList<SearchMatch> matches = AllSetsSearch::matches(m_delegate.setManager(), options);
    QJsonArray found;
    // With 1000 matches all are sent and nothing is marked; with 1001 the last is left out and the
    // answer says "truncated". That mark stands beside the list, while the one inside an entry
    // speaks of that entry's text.
    for (const SearchMatch &match : matches) {
        if (found.size() >= maxFound)
            break;
        // The number counts within the set the match was found in, but read and paste count in the
        // current set. A caller has to select the set named here before using the number.
        QJsonObject entry = describe(match.clipboard, match.clipboardIndex + 1);
        entry.insert(QStringLiteral("set"), match.setName);
        entry.insert(
            QStringLiteral("foundIn"), match.searchFoundInText ? QStringLiteral("text") : QStringLiteral("label"));
        found.append(entry);
    }
    QJsonObject answer {{QStringLiteral("clipboards"), found}};
    if (matches.size() > maxFound)
        answer.insert(QStringLiteral("truncated"), true);
    return InstanceProtocol::ok(answer);
}

} // namespace quillbox
