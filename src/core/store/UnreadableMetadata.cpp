#include "core/store/UnreadableMetadata.h"

#include "core/store/StoreLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quillbox {

namespace {

bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    return first.readAll() == second.readAll();
}

} // namespace

bool UnreadableMetadata::setAside(const QString &onDiskPath)
{
    const QFileInfo info(onDiskPath);
    if (info.isSymLink() || !info.isFile()) {
        qCWarning(lcStore) << "unreadable" << onDiskPath << "is not a plain file; nothing kept";
        return false;
    }
    // A set that is read again before it is written would pile up copies.
    QString target = onDiskPath + QStringLiteral(".corrupt");
    for (int n = 1; QFileInfo::exists(target); ++n) {
        if (sameBytes(onDiskPath, target))
            return true;
        target = onDiskPath + QStringLiteral(".corrupt.") + QString::number(n);
    }
    if (!QFile::copy(onDiskPath, target)) {
        qCWarning(lcStore) << "cannot keep the unreadable" << onDiskPath << "as" << target;
        return false;
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qCWarning(lcStore) << "kept the unreadable" << onDiskPath << "as" << target
                       << "; nothing is removed from its folder while it is there";
    return true;
}

bool UnreadableMetadata::isSetAside(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^metadata(\\.kdx)?\\.corrupt(\\.[0-9]+)?$"));
    return pattern.match(fileName).hasMatch();
}

bool UnreadableMetadata::takeSetAside(QStringList &names)
{
    return names.removeIf([](const QString &name) { return isSetAside(name); }) > 0;
}

} // namespace quillbox
