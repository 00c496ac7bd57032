#pragma once

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <functional>

namespace quillbox::test {

/// Two copies of one synced folder, kept in step only when told to, the way
/// a file-syncing service does it: a file changed on one side is copied to
/// the other with its modification time, a file removed on one side is
/// removed on the other, and a file changed on both sides since the last
/// run keeps the later version while the other is kept beside it as a
/// Syncthing-style ".sync-conflict-" copy on both sides. A filter syncs only
/// some files, so that items can arrive before or after the list naming them.
class SimulatedSyncTool
{
public:
    using Filter = std::function<bool(const QString &relativePath)>;

    SimulatedSyncTool(QString a, QString b)
        : m_a(std::move(a))
        , m_b(std::move(b))
    { }

    void sync(const Filter &filter = {})
    {
        const QHash<QString, QByteArray> a = contents(m_a);
        const QHash<QString, QByteArray> b = contents(m_b);
        QSet<QString> paths;
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            paths.insert(it.key());
        for (auto it = b.cbegin(); it != b.cend(); ++it)
            paths.insert(it.key());
        paths.unite(QSet<QString>(m_synced.keyBegin(), m_synced.keyEnd()));
        for (const QString &path : std::as_const(paths)) {
            if (filter && !filter(path))
                continue;
            const std::optional<QByteArray> last =
                m_synced.contains(path) ? std::optional<QByteArray>(m_synced.value(path)) : std::nullopt;
            const std::optional<QByteArray> inA =
                a.contains(path) ? std::optional<QByteArray>(a.value(path)) : std::nullopt;
            const std::optional<QByteArray> inB =
                b.contains(path) ? std::optional<QByteArray>(b.value(path)) : std::nullopt;
            const bool changedA = inA != last;
            const bool changedB = inB != last;
            if (changedA && changedB && inA != inB) {
                if (inA && inB) {
                    conflict(path);
                    continue;
                }
                // Removed on one side and changed on the other: the change wins.
                propagate(path, inA ? m_a : m_b, inA ? m_b : m_a);
            } else if (changedA) {
                propagate(path, m_a, m_b);
            } else if (changedB) {
                propagate(path, m_b, m_a);
            }
            const QHash<QString, QByteArray> now = contents(m_a);
            if (now.contains(path))
                m_synced.insert(path, now.value(path));
            else
                m_synced.remove(path);
        }
    }

private:
    static QHash<QString, QByteArray> contents(const QString &root)
    {
        QHash<QString, QByteArray> out;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                out.insert(QDir(root).relativeFilePath(path),
                    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
        }
        return out;
    }

    static void propagate(const QString &path, const QString &from, const QString &to)
    {
        const QString source = QDir(from).filePath(path);
        const QString target = QDir(to).filePath(path);
        if (!QFileInfo::exists(source)) {
            QFile::remove(target);
            return;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        QFile::copy(source, target);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile copy(target);
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    }

    void conflict(const QString &path)
    {
        const QString inA = QDir(m_a).filePath(path);
        const QString inB = QDir(m_b).filePath(path);
        const bool aWins = QFileInfo(inA).lastModified() >= QFileInfo(inB).lastModified();
        const QString winner = aWins ? m_a : m_b;
        const QString loser = aWins ? m_b : m_a;
        QString copyName = path;
        const qsizetype dot = copyName.lastIndexOf(QLatin1StringView(".kdx"));
        const QString marker = QStringLiteral(".sync-conflict-20261217-120000-TEST%1").arg(++m_conflicts);
        if (dot > 0)
            copyName = copyName.left(dot) + marker + QStringLiteral(".kdx");
        else
            copyName += marker;
        QFile::copy(QDir(loser).filePath(path), QDir(loser).filePath(copyName));
        propagate(copyName, loser, winner);
        propagate(path, winner, loser);
        QFile file(QDir(m_a).filePath(path));
        if (file.open(QIODevice::ReadOnly))
            m_synced.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
        QFile copy(QDir(m_a).filePath(copyName));
        if (copy.open(QIODevice::ReadOnly))
            m_synced.insert(copyName, QCryptographicHash::hash(copy.readAll(), QCryptographicHash::Sha1));
    }

    QString m_a;
    QString m_b;
    QHash<QString, QByteArray> m_synced; ///< path -> hash both sides had after the last run
    int m_conflicts = 0;
};

} // namespace quillbox::test
