#include "XvfbSession.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace quillbox::test {

XvfbSession::XvfbSession()
    : XvfbSession(Options {})
{ }

XvfbSession::XvfbSession(Options options)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        m_error = QStringLiteral("pipe failed");
        return;
    }
    // The server writes its display number to the pipe once it accepts clients.
    m_server = std::make_unique<QProcess>();
    m_server->setProgram(QStringLiteral("Xvfb"));
    m_server->setArguments(
        {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"), QStringLiteral("0"),
            options.screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->setStandardOutputFile(QProcess::nullDevice());
    m_server->setChildProcessModifier([writeFd = fds[1], readFd = fds[0]] {
        ::close(readFd);
        ::fcntl(writeFd, F_SETFD, 0);
    });
    m_server->start();
    ::close(fds[1]);
    if (!m_server->waitForStarted(5000)) {
        ::close(fds[0]);
        m_error = QStringLiteral("Xvfb did not start");
        return;
    }
    QByteArray number;
    char ch = 0;
    while (::read(fds[0], &ch, 1) == 1 && ch != '\n')
        number.append(ch);
    ::close(fds[0]);
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb gave no display number");
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number);

    if (options.windowManager) {
        m_windowManager = std::make_unique<QProcess>();
        m_windowManager->setProcessEnvironment(environment());
        m_windowManager->setStandardOutputFile(QProcess::nullDevice());
        m_windowManager->setStandardErrorFile(QProcess::nullDevice());
        m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_windowManager->waitForStarted(5000);
        // Tests need a managed, activatable window: wait until openbox has
        // announced itself on the root window rather than guessing a delay,
        // which a loaded machine outlasts.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QProcess probe;
            probe.setProcessEnvironment(environment());
            probe.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            probe.waitForFinished(2000);
            if (probe.readAllStandardOutput().contains("window id"))
                break;
            QThread::msleep(20);
        }
    }
}

XvfbSession::~XvfbSession()
{
    for (auto *process : {m_windowManager.get(), m_server.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(1000);
        }
    }
}

QProcessEnvironment XvfbSession::environment() const
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

void XvfbSession::exportDisplay() const
{
    qputenv("DISPLAY", m_display.toUtf8());
    qunsetenv("WAYLAND_DISPLAY");
}

} // namespace quillbox::test
