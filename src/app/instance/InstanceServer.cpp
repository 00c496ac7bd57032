#include "app/instance/InstanceServer.h"

#include "app/instance/InstanceLog.h"
#include "app/instance/InstanceProtocol.h"

#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace quillbox {

namespace {

// What the peer has sent that the socket has not yet taken in.
int bytesWaiting(const QLocalSocket &socket)
{
    int waiting = 0;
    return ::ioctl(static_cast<int>(socket.socketDescriptor()), FIONREAD, &waiting) == 0 ? waiting : 0;
}

std::optional<uid_t> peerUser(const QLocalSocket &socket)
{
    ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

} // namespace

InstanceServer::InstanceServer(Handler handler, uid_t allowedUser, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_allowedUser(allowedUser)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer()
{
    // Removes the socket file, so the next start finds nothing stale.
    m_server.close();
}

bool InstanceServer::listen(const QString &socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    struct stat info = {};
    if (::lstat(path.constData(), &info) == 0) {
        // The lock says nobody listens: what is there was left by a crash.
        if (!S_ISSOCK(info.st_mode)) {
            qCWarning(
                lcInstance, "%s is in the way and is not a socket: no other start can hand over", path.constData());
            return false;
        }
        qCInfo(lcInstance, "replacing the stale socket %s", path.constData());
        if (::unlink(path.constData()) != 0 && errno != ENOENT) {
            qCWarning(lcInstance, "cannot remove the stale socket %s: %s", path.constData(), std::strerror(errno));
            return false;
        }
    }
    if (!m_server.listen(socketPath)) {
        qCWarning(lcInstance).noquote() << "cannot listen at" << socketPath << ":" << m_server.errorString();
        return false;
    }
    return true;
}

void InstanceServer::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        const std::optional<uid_t> user = peerUser(*socket);
        if (!user || *user != m_allowedUser) {
            qCWarning(lcInstance, "refused a connection from user %lld", user ? static_cast<long long>(*user) : -1LL);
            socket->write(InstanceProtocol::error(QStringLiteral("this Quillbox belongs to another user")));
            socket->disconnectFromServer();
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        if (m_open.size() >= maxConnections && !makeRoom(socket->bytesAvailable() > 0 || bytesWaiting(*socket) > 0)) {
            qCWarning(lcInstance, "too many connections at once: answered busy");
            answerBusy(socket);
            continue;
        }
        auto pending = std::make_shared<QByteArray>();
        m_open.append({socket, std::chrono::steady_clock::now(), pending});
        connect(socket, &QObject::destroyed, this,
            [this, socket] { m_open.removeIf([socket](const Connection &open) { return open.socket == socket; }); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(m_requestDeadline, socket, [socket] {
            qCInfo(lcInstance, "a connection sent no request in time: closed");
            socket->abort();
            socket->deleteLater();
        });

        auto answered = std::make_shared<bool>(false);
        const auto readRequest = [this, socket, pending, answered] {
            if (*answered)
                return;
            // Never more than one byte past the limit is kept; the limit
            // depends on the kind of request, which its first byte tells.
            const qsizetype seen = pending->size();
            const QByteArray data = socket->read(InstanceProtocol::maxRequestBytes + 1 - seen);
            pending->append(data);
            const qsizetype limit = InstanceProtocol::maxBytesFor(*pending);
            // Only the new bytes are looked at: a request can be megabytes long.
            qsizetype newline = pending->indexOf('\n', seen);
            if (newline > limit)
                newline = -1;
            if (newline < 0 && pending->size() <= limit)
                return;
            *answered = true;
            QByteArray answer;
            if (newline < 0) {
                qCWarning(lcInstance, "a request longer than %lld bytes: refused", static_cast<long long>(limit));
                answer = InstanceProtocol::error(QStringLiteral("the request is too long"));
            } else {
                const InstanceProtocol::Request request = InstanceProtocol::parse(pending->left(newline));
                if (request.command.isEmpty()) {
                    qCInfo(lcInstance).noquote() << "refused a request:" << request.error;
                    answer = InstanceProtocol::error(request.error);
                } else {
                    qCInfo(lcInstance).noquote() << "request:" << request.command;
                    answer = m_handler ? m_handler(request) : InstanceProtocol::error(QStringLiteral("not ready"));
                }
            }
            socket->write(answer);
            // Out before the handler's work ends the event loop (a quit).
            socket->flush();
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, socket, readRequest);
        if (socket->bytesAvailable() > 0)
            readRequest();
    }
}

bool InstanceServer::hasSentAnything(const Connection &connection)
{
    return !connection.received->isEmpty() || connection.socket->bytesAvailable() > 0 ||
        bytesWaiting(*connection.socket) > 0;
}

bool InstanceServer::makeRoom(bool newcomerSpoke)
{
    // A connection that has not said a word within the grace waits its turn
    // behind one that has: it is ended and may come again. A newcomer that
    // has not spoken yet takes no more from another that just came.
    const auto now = std::chrono::steady_clock::now();
    for (qsizetype i = 0; i < m_open.size(); ++i) {
        const Connection &open = m_open.at(i);
        if (hasSentAnything(open) || (!newcomerSpoke && now - open.since < idleGrace))
            continue;
        QLocalSocket *const socket = open.socket;
        m_open.removeAt(i);
        qCInfo(lcInstance, "a connection that sent nothing gave way to another");
        answerBusy(socket);
        return true;
    }
    return false;
}

void InstanceServer::answerBusy(QLocalSocket *socket)
{
    // The line fits the socket's empty buffer: written at once, and read by
    // the peer even after the connection is gone.
    socket->write(InstanceProtocol::busy());
    socket->flush();
    socket->abort();
    socket->deleteLater();
}

} // namespace quillbox
