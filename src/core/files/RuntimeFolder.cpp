#include "core/files/RuntimeFolder.h"

#include "core/files/FilesLog.h"
#include "core/files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbox::RuntimeFolder {

namespace {

// A home shared between computers (NFS) holds one such folder per computer:
// sockets and the locks of displays are this computer's own.
QString inStateFolder(const QString &stateFolder)
{
    if (stateFolder.isEmpty())
        return {};
    // Short: a socket's whole path must fit in 107 bytes.
    QString host = QSysInfo::machineHostName().left(20);
    host.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (host.isEmpty() || host.startsWith(QLatin1Char('.')))
        host.prepend(QStringLiteral("host"));
    const QString folder = stateFolder + QLatin1Char('/') + host;
    // The state folder is the user's to place; the folder inside it is ours.
    if (!PrivateFiles::makeFolder(stateFolder, PrivateFiles::Folder::MayBeLink) ||
        !PrivateFiles::makeFolder(folder, PrivateFiles::Folder::NoLink) || !isPrivate(folder)) {
        qCWarning(lcFiles).noquote() << "cannot make the private folder" << folder;
        return {};
    }
    return folder;
}

QString inTemporaryFolder()
{
    const QString folder =
        QDir::tempPath() + QStringLiteral("/quillbox-") + QString::number(static_cast<qulonglong>(::getuid()));
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcFiles, "cannot create %s: %s", encoded.constData(), std::strerror(errno));
        return {};
    }
    if (!isPrivate(folder)) {
        qCWarning(lcFiles).noquote() << folder << "is not a private folder of this user";
        return {};
    }
    return folder;
}

} // namespace

bool isPrivate(const QString &folder)
{
    struct stat info = {};
    const QByteArray encoded = QFile::encodeName(folder);
    return !folder.isEmpty() && ::lstat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

QString privateFolder(const QString &runtimeDir, const QString &stateFolder)
{
    if (isPrivate(runtimeDir))
        return runtimeDir;
    if (!runtimeDir.isEmpty())
        qCWarning(lcFiles).noquote() << "the runtime folder" << runtimeDir << "is not private to this user";
    // Not the temporary folder first: anyone may take its name there, and a
    // second start must find the same folder as the first, whatever others do.
    QString folder = inStateFolder(stateFolder);
    if (folder.isEmpty())
        folder = inTemporaryFolder();
    if (folder.isEmpty())
        qCWarning(lcFiles) << "no private folder for the locks";
    return folder;
}

} // namespace quillbox::RuntimeFolder
