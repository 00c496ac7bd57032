/*
 * Gives tests a private session bus with an unlocked secret service, keeping its files in a
 * temporary home away from the user's keyring. The constructor must start the bus first, because
 * the address it prints goes into this process's environment and the keyring daemon's. A failed
 * step returns before m_valid is assigned. The destructor stops both daemons and restores the
 * former address.
 */
#include "KeyringSession.h"

#include "EndToEndSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace quillbox::test {

KeyringSession::KeyringSession()
    : m_savedAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
{
    if (!m_home.isValid())
        return;
    const QString runtime = m_home.filePath(QStringLiteral("runtime"));
    // The XDG rules require a runtime directory that only its owner can access.
    if (!QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_bus.setProcessEnvironment(environment);

    // --nofork keeps the daemon a direct child, so the destructor can stop it through m_bus.
    m_bus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(kDeadlineMs) || !waitFor([this] { return m_bus.canReadLine(); }))
        return;
    const QByteArray address = m_bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // The environment object is a copy taken earlier, so qputenv() does not reach it.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
    m_keyring.setProcessEnvironment(environment);

    // --unlock reads the login keyring's password from standard input and
    // creates that keyring, the default one, unlocked (not with an empty one).
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(kDeadlineMs))
        return;
    m_keyring.write("test keyring");
    // End of input tells the daemon that the password is complete.
    m_keyring.closeWriteChannel();
    const QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("keyring-probe"));
    m_valid = waitFor([&bus] {
        // interface() is null when the connection failed.
        return bus.interface() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
    });
    QDBusConnection::disconnectFromBus(QStringLiteral("keyring-probe"));
}

KeyringSession::~KeyringSession()
{
    // The keyring goes first, while its bus still runs.
    for (QProcess *process : {&m_keyring, &m_bus}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    // Null means the variable was not set, which differs from set but empty.
    if (m_savedAddress.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_savedAddress);
}

} // namespace quillbox::test
