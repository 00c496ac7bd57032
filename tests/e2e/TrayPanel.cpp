/*
 * Brings up a session bus and then a trayer panel for a test, and takes both down when the object
 * goes. start() works in a fixed order: the daemon, its printed address, the environment variable,
 * then trayer; the first step that fails ends it, with the reason in problem. The variable is set
 * in the test process itself, so a program finds this bus only if it is started after that.
 */
#include "TrayPanel.h"

#include "EndToEndSupport.h"

namespace quillbox::test {

TrayPanel::~TrayPanel()
{
    for (QProcess *process : {&m_tray, &m_bus}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        // A process that ignores the polite signal for five seconds is killed.
        if (!process->waitForFinished(5000))
            process->kill();
    }
}

bool TrayPanel::start(QString *problem)
{
    m_bus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted()) {
        *problem = QStringLiteral("dbus-daemon is missing");
        return false;
    }
    if (!waitFor([this] { return m_bus.canReadLine() || m_bus.waitForReadyRead(50); })) {
        *problem = QStringLiteral("dbus-daemon gave no address");
        return false;
    }
    const QByteArray address = m_bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    m_tray.start(QStringLiteral("trayer"),
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
            QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
            QStringLiteral("--transparent"), QStringLiteral("false"), QStringLiteral("--tint"),
            QStringLiteral("0x303030")});
    if (!m_tray.waitForStarted()) {
        *problem = QStringLiteral("trayer is missing (scripts/ensure-deps.sh installs it)");
        return false;
    }
    // A started trayer may not have mapped its panel yet, so xdotool is asked again until it lists
    // a visible window; a failed call counts as not yet.
    if (!waitFor([] {
            return !output(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                    QStringLiteral("trayer")})
                        .value_or(QString())
                        .isEmpty();
        })) {
        *problem = QStringLiteral("trayer never showed its panel");
        return false;
    }
    return true;
}

} // namespace quillbox::test
