#include "core/store/UnreadableMetadata.h"

#include "core/files/PrivateFiles.h"
#include "core/store/StoreFiles.h"
#include "core/store/StoreLog.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace quillbox {

namespace {

// Copies kept of one file: enough for every damage a user meets, few enough
// that names planted by another program cannot keep us looking.
constexpr int kMaxCopies = 100;

// The sets information sits in the store's root, which the user may have
// placed through a link; a set's metadata in a folder of our own.
bool isSetsInfo(const QString &onDiskPath)
{
    QString name = QFileInfo(onDiskPath).fileName();
    if (name.endsWith(StoreFiles::EncryptedSuffix))
        name.chop(StoreFiles::EncryptedSuffix.size());
    return name == QLatin1StringView("setsInfo");
}

// The most a file of this kind may hold, as the store reads it.
qint64 sizeLimitOf(const QString &onDiskPath)
{
    const qint64 plain = isSetsInfo(onDiskPath) ? StoreFiles::kMaxSetsInfoSize : StoreFiles::kMaxFileSize;
    return onDiskPath.endsWith(StoreFiles::EncryptedSuffix) ? plain + StoreFiles::kSealingMargin : plain;
}

} // namespace

UnreadableMetadata::Outcome UnreadableMetadata::setAside(const QString &onDiskPath)
{
    const PrivateFiles::Folder folder =
        isSetsInfo(onDiskPath) ? PrivateFiles::Folder::MayBeLink : PrivateFiles::Folder::NoLink;
    const qint64 limit = sizeLimitOf(onDiskPath);
    const QFileInfo info(onDiskPath);
    if (info.isSymLink() || !info.isFile()) {
        qCWarning(lcStore) << "unreadable" << onDiskPath << "is not a plain file; nothing kept";
        return {};
    }
    // A set that is read again before it is written would pile up copies.
    QString target = onDiskPath + QStringLiteral(".corrupt");
    for (int n = 1; PrivateFiles::nameTaken(target); ++n) {
        if (PrivateFiles::sameContent(onDiskPath, target, limit, folder))
            return {Outcome::Kept::Earlier, target};
        if (n > kMaxCopies) {
            qCWarning(lcStore) << "too many copies of" << onDiskPath << "kept already; not keeping another";
            return {};
        }
        target = onDiskPath + QStringLiteral(".corrupt.") + QString::number(n);
    }
    switch (PrivateFiles::copyAside(onDiskPath, target, limit, folder)) {
    case FileRead::Outcome::Read:
        qCWarning(lcStore) << "kept the unreadable" << onDiskPath << "as" << target
                           << "; nothing is removed from its folder while it is there";
        return {Outcome::Kept::Now, target};
    case FileRead::Outcome::TooLarge:
        // Not ours, and too large to copy: out of the way, whole.
        if (PrivateFiles::moveAside(onDiskPath, target, folder)) {
            qCWarning(lcStore) << onDiskPath << "is larger than a file of its kind may be; moved aside as" << target;
            return {Outcome::Kept::Now, target};
        }
        break;
    default:
        break;
    }
    qCWarning(lcStore) << "cannot keep the unreadable" << onDiskPath << "as" << target;
    return {};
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
