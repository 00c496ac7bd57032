#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QUrl>

class QTcpServer;

namespace quillbox::test {

/// A tiny HTTP server on 127.0.0.1 for code that blocks its thread while it
/// waits for a reply: the server runs on a thread of its own. It answers
/// every request with the configured reply, or never answers at all.
class LoopbackHttpServer
{
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    void respondWith(int status, QByteArray body);
    /// Accepts and reads requests but never writes a byte back.
    void neverAnswer();

    /// "http://127.0.0.1:<port>".
    [[nodiscard]] QUrl address() const;
    /// The request targets received so far ("/path?query"), as sent.
    [[nodiscard]] QList<QByteArray> requestTargets() const;

private:
    void serve();

    QThread m_thread;
    QObject m_context; // lives on m_thread; the server's objects hang off it
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    int m_status = 200;
    QByteArray m_body;
    bool m_silent = false;
    QList<QByteArray> m_targets;
};

} // namespace quillbox::test
