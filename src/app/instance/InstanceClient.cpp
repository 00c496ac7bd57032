/*
 * Exchanges one line with the running program over its local socket. ask() sets a single deadline
 * and repeats askOnce() while the answer is busy. askOnce() opens a new connection, checks who
 * listens, sends the request and collects bytes until a newline, and turns each way of failing
 * into a status.
 */
#include "app/instance/InstanceClient.h"

#include "app/instance/InstanceLog.h"
#include "app/instance/InstanceProtocol.h"
#include "core/files/FileDescriptor.h"

#include <QFile>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace quillbox {

namespace {

// Never negative, since poll() takes a negative timeout as no limit; 0 makes it return at once.
int remainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

InstanceClient::Result InstanceClient::ask(
    const QString &socketPath, const QByteArray &request, std::chrono::milliseconds timeout)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Busy: the program heard nothing of the request, so it goes again a
    // moment later, while there is time; the last busy is the answer.
    const QByteArray busy = InstanceProtocol::busy().chopped(1);
    // Pauses double from 20 ms: 20, 40, 80, 160, 320, then 500 each time. A pause that would reach
    // the deadline is not begun.
    for (auto pause = 20ms;; pause = std::min(pause * 2, 500ms)) {
        Result result = askOnce(socketPath, request, deadline);
        if (result.status != Status::Answered || result.answer != busy ||
            std::chrono::steady_clock::now() + pause >= deadline)
            return result;
        qCInfo(lcInstance, "the running program is busy; asking again");
        std::this_thread::sleep_for(pause);
    }
}

InstanceClient::Result InstanceClient::askOnce(
    const QString &socketPath, const QByteArray &request, std::chrono::steady_clock::time_point deadline)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return {Status::Failed, {}};
    // The closing zero byte comes from the zeroed struct and the length check above.
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return {Status::Failed, {}};
    int connected = 0;
    do {
        connected = ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED)
            return {Status::NobodyListens, {}};
        qCWarning(lcInstance, "cannot connect to %s: %s", path.constData(), std::strerror(errno));
        return {Status::Failed, {}};
    }

    // The kernel reports the listener's user. This has to come before the send, as a request can
    // hold clipboard text; a failed query counts as another user.
    ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials ||
        credentials.uid != ::getuid())
        return {Status::OtherUser, {}};

    const QByteArray line = request + '\n';
    qsizetype sent = 0;
    while (sent < line.size()) {
        // send() may take part of the line, so the loop goes on from sent. MSG_NOSIGNAL makes a
        // closed connection an error instead of a SIGPIPE that would end the process.
        const ssize_t written =
            ::send(socket.get(), line.constData() + sent, static_cast<size_t>(line.size() - sent), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        // A program with no room for us answers and closes before it reads:
        // its answer is still there to read.
        if (written <= 0)
            break;
        sent += written;
    }

    QByteArray answer;
    char buffer[64 * 1024];
    bool complete = false;
    while (!complete && answer.size() <= InstanceProtocol::maxAnswerBytes) {
        pollfd readable = {socket.get(), POLLIN, 0};
        // The time left is worked out anew each round, so an answer that trickles in cannot
        // stretch the timeout.
        const int ready = ::poll(&readable, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {Status::Failed, {}};
        const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Only the new bytes are looked at: an answer can be megabytes long.
        complete = std::memchr(buffer, '\n', static_cast<size_t>(got)) != nullptr;
        answer.append(buffer, got);
    }
    // A line without its newline was cut off and counts as failed, and bytes after the newline are
    // dropped.
    const qsizetype newline = answer.indexOf('\n');
    if (newline < 0)
        return {Status::Failed, {}};
    return {Status::Answered, answer.left(newline)};
}

} // namespace quillbox
