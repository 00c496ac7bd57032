/*
 * Protects files just made in a set folder from the cleanup of a write based on an older list, by
 * comparing snapshot numbers under one mutex.
 */
#include "core/store/FileClaims.h"

#include "core/store/StoreFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace quillbox {

QString FileClaims::key(const QString &folder, const QString &name)
{
    return QDir::cleanPath(folder) + QLatin1Char('/') + name;
}

FileClaims::Snapshot FileClaims::takeSnapshot()
{
    QMutexLocker lock(&m_mutex);
    // Counting starts at 1, so a file made before the first snapshot carries 0 and is older than
    // it.
    return ++m_snapshots;
}

std::optional<QString> FileClaims::makeFile(const QString &folder)
{
    QMutexLocker lock(&m_mutex);
    std::optional<QString> path = StoreFiles::randomPathinDir(folder);
    if (path)
        m_claims.insert(key(folder, QFileInfo(*path).fileName()), m_snapshots);
    return path;
}

void FileClaims::removeLeftover(const QString &folder, const QString &name, Snapshot snapshot)
{
    QString plain = name;
    if (plain.endsWith(StoreFiles::EncryptedSuffix))
        plain.chop(StoreFiles::EncryptedSuffix.size());
    QMutexLocker lock(&m_mutex);
    const auto claim = m_claims.constFind(key(folder, plain));
    // A file made after snapshot 3 carries 3: the write from 3 spares it, the one from 4 may
    // remove it.
    if (claim != m_claims.cend() && *claim >= snapshot)
        return;
    QDir(folder).remove(name);
}

void FileClaims::settle(const QString &folder, Snapshot snapshot)
{
    // The closing slash keeps "clipboards" from also settling claims in "clipboardsWork".
    const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
    QMutexLocker lock(&m_mutex);
    m_claims.removeIf(
        [&](const QHash<QString, Snapshot>::iterator it) { return *it < snapshot && it.key().startsWith(prefix); });
}

} // namespace quillbox
