#pragma once

#include "app/instance/InstanceProtocol.h"

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace quillbox {

/// The running program's end of the instance socket: answers each
/// connection's one request through the handler, on the main thread.
///
/// Only processes of the allowed user (the kernel's word for the peer,
/// SO_PEERCRED) are heard; the socket lives in a private folder besides.
/// Everything sent is hostile until read: a request is bounded in size,
/// a connection that says nothing is closed after a deadline, and only a
/// few connections are served at once.
class InstanceServer final : public QObject
{
    Q_OBJECT
public:
    /// Answers a request that InstanceProtocol accepted, with the whole
    /// answer line (InstanceProtocol::ok or error).
    using Handler = std::function<QByteArray(const InstanceProtocol::Request &request)>;

    static constexpr std::chrono::milliseconds requestDeadline {5000};
    static constexpr int maxConnections = 8;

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
    void accept();

    Handler m_handler;
    uid_t m_allowedUser;
    std::chrono::milliseconds m_requestDeadline = requestDeadline;
    int m_connections = 0; ///< outlives the server's sockets, which count themselves out
    QLocalServer m_server;
};

} // namespace quillbox
