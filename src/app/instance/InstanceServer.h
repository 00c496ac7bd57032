#pragma once

#include "app/instance/InstanceProtocol.h"

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>

class QLocalSocket;

namespace quillbox {

/// The running program's end of the instance socket: answers each
/// connection's one request through the handler, on the main thread.
///
/// Only processes of the allowed user (the kernel's word for the peer,
/// SO_PEERCRED) are heard; the socket lives in a private folder besides.
/// Everything sent is hostile until read: a request is bounded in size,
/// a connection that says nothing is closed after a deadline, and only a
/// few connections are served at once. Another process of the user may hold
/// them all without a word: when they are all taken, one that has sent
/// nothing for idleGrace gives way to the newcomer (to any newcomer that has
/// sent its request already), and a newcomer with no room is answered
/// InstanceProtocol::busy(), never left in silence.
class InstanceServer final : public QObject
{
    Q_OBJECT
public:
    /// Answers a request that InstanceProtocol accepted, with the whole
    /// answer line (InstanceProtocol::ok or error).
    using Handler = std::function<QByteArray(const InstanceProtocol::Request &request)>;

    static constexpr std::chrono::milliseconds requestDeadline {5000};
    static constexpr int maxConnections = 8;
    static constexpr std::chrono::milliseconds idleGrace {250};

    explicit InstanceServer(Handler handler, uid_t allowedUser = ::getuid(), QObject *parent = nullptr);
    ~InstanceServer() override;

    /// Listens at \a socketPath, replacing a socket file left there by a
    /// program that ended without removing it. Call it only while holding
    /// the instance lock, which says nobody listens there. False, with a log
    /// line, when it cannot.
    bool listen(const QString &socketPath);
    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    /// For tests: how long a connection may take to send its request.
    void setRequestDeadline(std::chrono::milliseconds deadline) { m_requestDeadline = deadline; }

private:
    struct Connection
    {
        QLocalSocket *socket = nullptr;
        std::chrono::steady_clock::time_point since;
        std::shared_ptr<QByteArray> received;
    };

    void accept();
    /// Ends a connection that has sent nothing, to make room for a newcomer
    /// (\a newcomerSpoke: one whose request is in already). False when none may go.
    bool makeRoom(bool newcomerSpoke);
    static bool hasSentAnything(const Connection &connection);
    static void answerBusy(QLocalSocket *socket);

    Handler m_handler;
    uid_t m_allowedUser;
    std::chrono::milliseconds m_requestDeadline = requestDeadline;
    QList<Connection> m_open; ///< oldest first; each leaves as its socket is destroyed
    QLocalServer m_server;
};

} // namespace quillbox
