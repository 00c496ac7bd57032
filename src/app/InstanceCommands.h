#pragma once

#include "app/instance/InstanceProtocol.h"

#include <QByteArray>

namespace quillbox {

class AppDelegate;
class Workspace;

/// What the running program answers to the command line's requests over
/// the instance socket (show, list, read, add, paste, sets, select-set,
/// search, import):
/// one answer line each, "ok" with a JSON object (a sentence for show) or
/// "error" with the reason.
/// Positions are counted from 1, as `quillbox list` shows them.
class InstanceCommands
{
public:
    /// The longest text of one clipboard that `list` shows; its "truncated" says so.
    static constexpr qsizetype maxListedText = 1000;
    /// The most clipboards `search` answers with.
    static constexpr qsizetype maxFound = 1000;

    InstanceCommands(AppDelegate &delegate, Workspace &workspace);

    /// The answer line to \a request, which InstanceProtocol::parse() accepted.
    [[nodiscard]] QByteArray answer(const InstanceProtocol::Request &request);

private:
    QByteArray list(const QJsonObject &arguments);
    QByteArray read(const QJsonObject &arguments);
    QByteArray add(const QJsonObject &arguments);
    QByteArray paste(const QJsonObject &arguments);
    QByteArray sets();
    QByteArray selectSet(const QJsonObject &arguments);
    QByteArray importFile(const QJsonObject &arguments);
    QByteArray search(const QJsonObject &arguments);
    /// The index (0-based) a request names, or -1 when it names no clipboard of the current set.
    [[nodiscard]] int indexOf(const QJsonObject &arguments) const;

    AppDelegate &m_delegate;
    Workspace &m_workspace;
};

} // namespace quillbox
