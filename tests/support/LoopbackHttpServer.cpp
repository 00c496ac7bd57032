/*
 * Serves canned HTTP replies from an event loop on its own thread. Requests are read there, while
 * the test's thread sets the reply and reads the recorded targets; m_mutex guards that shared
 * state.
 */
#include "LoopbackHttpServer.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace quillbox::test {

LoopbackHttpServer::LoopbackHttpServer()
{
    m_context.moveToThread(&m_thread);
    m_thread.start();
    // Blocks until serve() has run, so m_port is set before address() can be called and needs no
    // lock. The thread must already be started, or this would wait forever.
    QMetaObject::invokeMethod(
        &m_context, [this] { serve(); }, Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The server is deleted on the thread it lives on, and its sockets go with it as its children.
    // This must precede quit(), since the blocking call needs a running event loop.
    QMetaObject::invokeMethod(
        &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void LoopbackHttpServer::serve()
{
    m_server = new QTcpServer;
    m_server->listen(QHostAddress::LocalHost, 0);
    m_port = m_server->serverPort();
    QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // A request may arrive in several pieces, so nothing happens until the blank line
                // that ends the headers.
                if (!buffer->contains("\r\n\r\n"))
                    return;
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                QMutexLocker lock(&m_mutex);
                // For "GET /a?b=1 HTTP/1.1" this records "/a?b=1". It is recorded before the
                // silent check, so unanswered requests are listed too.
                m_targets.append(requestLine.value(1));
                buffer->clear();
                if (m_silent)
                    return;
                socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\nContent-Type: text/plain\r\n" +
                    "Content-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                // Closes only after the pending reply bytes are written.
                socket->disconnectFromHost();
            });
        }
    });
}

void LoopbackHttpServer::respondWith(int status, QByteArray body)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
    m_body = std::move(body);
    m_silent = false;
}

void LoopbackHttpServer::neverAnswer()
{
    QMutexLocker lock(&m_mutex);
    m_silent = true;
}

QUrl LoopbackHttpServer::address() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QList<QByteArray> LoopbackHttpServer::requestTargets() const
{
    QMutexLocker lock(&m_mutex);
    return m_targets;
}

} // namespace quillbox::test
