/*
 * Derives the lock and socket paths for a display. The display name loses its screen number and is
 * hashed into the file names, so programs given ":0" and ":0.0" meet at the same files.
 */
#include "app/instance/InstanceAddress.h"

#include "app/instance/InstanceLog.h"
#include "core/files/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/un.h>

namespace quillbox {

namespace {

// ":0" and ":0.0" are one display: the screen number does not count.
QString displayIdentity(const QString &display)
{
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    // Searching from the colon skips dots in a host name: "my.host:0.1" gives "my.host:0".
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon < 0 ? 0 : colon);
    return colon >= 0 && dot > colon ? display.left(dot) : display;
}

} // namespace

std::optional<InstanceAddress> InstanceAddress::forDisplay(const Paths &paths, const QString &display)
{
    const QString folder = RuntimeFolder::privateFolder(paths.runtimeDir, paths.applicationState());
    if (folder.isEmpty())
        return std::nullopt;
    // A display name may hold a slash or be long; 16 hex digits fit in a file name.
    const QByteArray digest =
        QCryptographicHash::hash(displayIdentity(display).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString base = folder + QStringLiteral("/quillbox-instance-") + QString::fromLatin1(digest);
    InstanceAddress address {base + QStringLiteral(".lock"), base + QStringLiteral(".socket")};
    // Equal length is refused too, as the path needs a closing zero byte.
    if (QFile::encodeName(address.socketPath).size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) {
        qCWarning(lcInstance).noquote() << "the socket path" << address.socketPath << "is too long";
        return std::nullopt;
    }
    return address;
}

} // namespace quillbox
