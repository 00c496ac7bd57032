#include "app/instance/InstanceAddress.h"

#include "app/instance/InstanceLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbox {

namespace {

// ":0" and ":0.0" are one display: the screen number does not count.
QString displayIdentity(const QString &display)
{
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon < 0 ? 0 : colon);
    return colon >= 0 && dot > colon ? display.left(dot) : display;
}

QString privateTemporaryFolder()
{
    QString folder =
        QDir::tempPath() + QStringLiteral("/quillbox-") + QString::number(static_cast<qulonglong>(::getuid()));
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcInstance, "cannot create %s: %s", encoded.constData(), std::strerror(errno));
        return {};
    }
    return folder;
}

} // namespace

bool InstanceAddress::isPrivateFolder(const QString &folder)
{
    struct stat info = {};
    const QByteArray encoded = QFile::encodeName(folder);
    return !folder.isEmpty() && ::lstat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

std::optional<InstanceAddress> InstanceAddress::forDisplay(const Paths &paths, const QString &display)
{
    QString folder = paths.runtimeDir;
    if (!folder.isEmpty() && !isPrivateFolder(folder)) {
        qCWarning(lcInstance).noquote() << "the runtime folder" << folder
                                        << "is not private to this user: using a folder of the temporary folder";
        folder.clear();
    }
    if (folder.isEmpty()) {
        folder = privateTemporaryFolder();
        if (!isPrivateFolder(folder)) {
            qCWarning(lcInstance).noquote() << folder << "is not a private folder of this user";
            return std::nullopt;
        }
    }
    const QByteArray digest =
        QCryptographicHash::hash(displayIdentity(display).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString base = folder + QStringLiteral("/quillbox-instance-") + QString::fromLatin1(digest);
    InstanceAddress address {base + QStringLiteral(".lock"), base + QStringLiteral(".socket")};
    if (QFile::encodeName(address.socketPath).size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) {
        qCWarning(lcInstance).noquote() << "the socket path" << address.socketPath << "is too long";
        return std::nullopt;
    }
    return address;
}

} // namespace quillbox
