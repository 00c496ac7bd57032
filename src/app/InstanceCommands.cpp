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
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QJsonArray>

namespace quillbox {

namespace {

QString kindOf(const ClipboardEntry &record)
{
    if (record.matchType() == -2)
        return QStringLiteral("files");
    if (record.displaysImage())
        return QStringLiteral("image");
    return QStringLiteral("text");
}

QJsonObject describe(const ClipboardEntry &record, int position)
{
    QString text = PasteEngine::plainTextForItem(record);
    QJsonObject object {{QStringLiteral("index"), position}, {QStringLiteral("kind"), kindOf(record)},
        {QStringLiteral("matchType"), record.matchType()}, {QStringLiteral("locked"), record.isLocked()}};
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
    const double position = arguments.value(QLatin1StringView("index")).toDouble();
    const qsizetype count = m_delegate.setManager().clipboards().size();
    if (position < 1 || position > double(count) || position != double(qint64(position)))
        return -1;
    return static_cast<int>(position) - 1;
}

QByteArray InstanceCommands::list(const QJsonObject &arguments)
{
    ClipboardSetManager &sets = m_delegate.setManager();
    const QString current = sets.clipboardSetsCurrentName();
    const QString name = arguments.value(QLatin1StringView("set")).toString(current);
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
    ClipboardEntry record = sets.clipboards().at(index);
    QJsonObject answer {{QStringLiteral("index"), index + 1}};
    if (!arguments.contains(QLatin1StringView("type"))) {
        const QString text = PasteEngine::plainTextForItem(record);
        if (text.size() > InstanceProtocol::maxReadBytes / 3)
            return InstanceProtocol::error(QStringLiteral("the clipboard's text is too large to read here"));
        answer.insert(QStringLiteral("text"), text);
        return InstanceProtocol::ok(answer);
    }
    const QString type = arguments.value(QLatin1StringView("type")).toString();
    if (!sets.files().getItemsFromPathIfNeeded(record))
        return InstanceProtocol::error(QStringLiteral("the clipboard's contents cannot be read"));
    QStringList types;
    for (const ClipboardItem &item : record.items()->asTypeMap()) {
        if (item.hasType(type)) {
            const QByteArray data = item.data(type);
            if (data.size() > InstanceProtocol::maxReadBytes)
                return InstanceProtocol::error(
                    QStringLiteral("the clipboard's %1 is too large to read here").arg(type));
            answer.insert(QStringLiteral("type"), type);
            answer.insert(QStringLiteral("data"), QString::fromLatin1(data.toBase64()));
            return InstanceProtocol::ok(answer);
        }
        for (const QString &held : item.types()) {
            if (!types.contains(held))
                types.append(held);
        }
    }
    return InstanceProtocol::error(QStringLiteral("clipboard %1 has no %2 data; it has: %3")
                                       .arg(index + 1)
                                       .arg(type.left(200), types.join(QStringLiteral(", "))));
}

QByteArray InstanceCommands::add(const QJsonObject &arguments)
{
    const QByteArray text = QByteArray::fromBase64(arguments.value(QLatin1StringView("text")).toString().toLatin1());
    if (text.isEmpty())
        return InstanceProtocol::error(QStringLiteral("there is no text to add"));
    if (text.size() > InstanceProtocol::maxAddBytes)
        return InstanceProtocol::error(QStringLiteral("the text is too long"));
    ClipboardSetManager &sets = m_delegate.setManager();
    if (sets.currentClipboardSetIsLocked())
        return InstanceProtocol::error(QStringLiteral("the set \"%1\" is locked: it takes no new clipboards")
                                           .arg(sets.clipboardSetsCurrentName()));
    ClipboardImport::Read read = ClipboardImport::readData(text, ExportFormat::Text, *m_delegate.capture());
    if (!read.record)
        return InstanceProtocol::error(QStringLiteral("the text cannot be added: %1").arg(read.problem));
    if (!ClipboardImport::insert(std::move(read), sets, m_delegate.preferenceValues().saveClipboards))
        return InstanceProtocol::error(fullOfLockedMessage(sets.clipboardSetsCurrentName()));
    if (GridController *grid = m_delegate.gridController())
        grid->refreshIfShown();
    return InstanceProtocol::ok(QJsonObject {{QStringLiteral("message"),
        QStringLiteral("Added a clipboard to the set \"%1\".").arg(sets.clipboardSetsCurrentName())}});
}

QByteArray InstanceCommands::paste(const QJsonObject &arguments)
{
    const int index = indexOf(arguments);
    if (index < 0)
        return InstanceProtocol::error(QStringLiteral("there is no clipboard %1 in the current set")
                                           .arg(arguments.value(QLatin1StringView("index")).toDouble()));
    // The paste goes to the window in front now, as from a hotkey.
    m_delegate.pasteEngine()->setFrontApplication(m_workspace.frontmostApplication());
    m_delegate.clipboardChosenAtIndex(index, QString(FunctionNames::Paste));
    return InstanceProtocol::ok(
        QJsonObject {{QStringLiteral("message"), QStringLiteral("Pasted clipboard %1.").arg(index + 1)}});
}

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
    for (const SearchMatch &match : matches) {
        if (found.size() >= maxFound)
            break;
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
