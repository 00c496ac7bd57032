/*
 * Carries signals out of their handler and into Qt's event loop through one non-blocking pipe. The
 * constructor makes the pipe, listens to its read end and only then installs the handlers.
 * forwardSignal() writes the signal's number as one byte, and readPipe() emits it as
 * signalReceived().
 */
#include "app/UnixSignalWatcher.h"

#include "app/AppLog.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace quillbox {

namespace {

// One pipe for the process: signal handlers cannot carry a context.
int g_pipe[2] = {-1, -1};

extern "C" void forwardSignal(int signalNumber)
{
    // write() can change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Nothing to do if the pipe is full: a quit is already pending.
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

UnixSignalWatcher::UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcApp, "cannot create the signal pipe: %s", std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::readPipe);

    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : signalNumbers)
        ::sigaction(signalNumber, &action, nullptr);
}

UnixSignalWatcher::~UnixSignalWatcher() = default;

void UnixSignalWatcher::readPipe()
{
    unsigned char byte = 0;
    // Reads until the pipe is empty, as one activation can stand for several signals; the
    // non-blocking read then ends the loop.
    while (::read(g_pipe[0], &byte, 1) == 1)
        Q_EMIT signalReceived(byte);
}

} // namespace quillbox
