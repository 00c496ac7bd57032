/*
 * Passes one-line commands between viewer processes over a local socket. The static send is the
 * client side and blocks; listen uses it as a probe before taking the path. Accepted connections
 * then run on the event loop, where readFrom turns each complete line into a handler call.
 */
#include "helpviewer/HelpViewerServer.h"

#include "help/HelpViewerHandOver.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace quillbox {

namespace {
constexpr qint64 MaxLine = 64;
constexpr int WaitMs = 2000;
} // namespace

HelpViewerServer::HelpViewerServer(Handlers handlers, QObject *parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // A client that says nothing is not kept.
            QTimer::singleShot(WaitMs, socket, [socket] { socket->disconnectFromServer(); });
        }
    });
}

HelpViewerServer::~HelpViewerServer() = default;

bool HelpViewerServer::listen(const QString &path)
{
    // An empty command connects without writing a line, so a running viewer is detected but does
    // nothing.
    if (send(path, QString()))
        return false; // another viewer answers there
    // A socket file left by a crashed process would make listen fail; removing it must follow the
    // probe, or a live viewer would lose its socket.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

bool HelpViewerServer::send(const QString &path, const QString &command)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(WaitMs))
        return false;
    if (!command.isEmpty()) {
        socket.write(command.toLatin1() + '\n');
        // Blocks because the socket is local to this call and no event loop need be running to
        // flush it.
        socket.waitForBytesWritten(WaitMs);
    }
    socket.disconnectFromServer();
    return true;
}

void HelpViewerServer::readFrom(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QString line = QString::fromLatin1(socket->readLine(MaxLine)).trimmed();
        if (line == HelpViewerHandOver::Show && m_handlers.show)
            m_handlers.show();
        else if (line == HelpViewerHandOver::Where && m_handlers.where)
            socket->write(m_handlers.where().toUtf8() + '\n');
        else if (line == HelpViewerHandOver::Quit && m_handlers.quit)
            m_handlers.quit();
    }
    // What remains here has no line end yet; up to 64 bytes wait for the next readyRead, more ends
    // the connection.
    if (socket->bytesAvailable() > MaxLine)
        socket->disconnectFromServer();
}

} // namespace quillbox
