#include "core/store/StoreLock.h"

#include "core/files/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace quillbox {

namespace {

// The store's folder as the file system sees it, so that two ways of
// writing one folder name one lock.
QString storeIdentity(const Paths &paths)
{
    QString canonical = QFileInfo(paths.applicationSupport()).canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString dataHome = QFileInfo(paths.dataHome).canonicalFilePath();
    return QDir::cleanPath((dataHome.isEmpty() ? paths.dataHome : dataHome) + QStringLiteral("/Quillbox"));
}

QString lockPathFor(const Paths &paths)
{
    const QString folder = RuntimeFolder::privateFolder(paths.runtimeDir, paths.applicationState());
    if (folder.isEmpty())
        return {};
    const QByteArray digest =
        QCryptographicHash::hash(storeIdentity(paths).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return folder + QStringLiteral("/quillbox-store-") + QString::fromLatin1(digest) + QStringLiteral(".lock");
}

} // namespace

StoreLock::StoreLock(const Paths &paths)
    : m_lock(lockPathFor(paths))
{ }

} // namespace quillbox
