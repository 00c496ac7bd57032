#include "KeyringSession.h"

#include "EndToEndSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace quillbox::test {

KeyringSession::KeyringSession()
    : m_savedAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
{
    m_bus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(kDeadlineMs) || !waitFor([this] { return m_bus.canReadLine(); }))
        return;
    const QByteArray address = m_bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // --unlock reads the login keyring's password from standard input and
    // creates that keyring, the default one, unlocked (not with an empty one).
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(kDeadlineMs))
        return;
    m_keyring.write("test keyring");
    m_keyring.closeWriteChannel();
    const QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("keyring-probe"));
    m_valid = waitFor([&bus] {
        return bus.interface() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
    });
    QDBusConnection::disconnectFromBus(QStringLiteral("keyring-probe"));
}

KeyringSession::~KeyringSession()
{
    for (QProcess *process : {&m_keyring, &m_bus}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    if (m_savedAddress.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_savedAddress);
}

} // namespace quillbox::test
