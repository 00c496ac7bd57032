/*
 * Turns a set's name into the name of its folder under the store root, and moves folders that lie
 * nested by a "/" in the name to that place. forSet() asks isUsableAsIs() whether the name can
 * follow the prefix and hashes it if not. The moves take their target from forSet() too, so a
 * moved folder lands where the set is looked up.
 */
#include "core/store/SetFolderName.h"

#include "core/store/SetsInfo.h"
#include "core/store/StoreLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>

namespace quillbox {

namespace {

const QString kPrefix = QStringLiteral("clipboards");
constexpr qsizetype kNameMax = 255; // bytes in one file name on Linux file systems

// lstat() does not follow a final link, so a link to a folder answers false.
bool isRealFolder(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Counts a dangling link as present as well: the name is taken either way.
bool exists(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

bool SetFolderName::isUsableAsIs(const QString &name)
{
    static const QRegularExpression mappedForm(QStringLiteral("^%[0-9a-f]{64}$"));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    // A name the file system would store as other bytes (a lone surrogate)
    // could share its folder with another name.
    const QByteArray encoded = QFile::encodeName(kPrefix + name);
    // The limit is in encoded bytes with the 10 of the prefix: 245 ASCII letters fit, 246 do not.
    if (encoded.size() > kNameMax || QFile::decodeName(encoded) != kPrefix + name)
        return false;
    return !mappedForm.match(name).hasMatch();
}

QString SetFolderName::forSet(const QString &name)
{
    if (name == SetsInfo::kMainSetName)
        return kPrefix;
    if (isUsableAsIs(name))
        return kPrefix + name;
    // The UTF-16 code units, not UTF-8: every distinct name hashes apart.
    const QByteArray units(reinterpret_cast<const char *>(name.utf16()), name.size() * qsizetype(sizeof(char16_t)));
    return kPrefix + QLatin1Char('%') +
        QString::fromLatin1(QCryptographicHash::hash(units, QCryptographicHash::Sha256).toHex());
}

void SetFolderName::moveNestedFolders(const QString &root, const QStringList &names)
{
    QStringList nested;
    for (const QString &name : names) {
        if (name.contains(QLatin1Char('/')))
            nested.append(name);
    }
    // "A/B/C" sits inside the folder of "A/B" and goes first.
    std::stable_sort(nested.begin(), nested.end(),
        [](const QString &a, const QString &b) { return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/')); });
    // Had "A/B" moved first, "A/B/C" would have gone along with it, and its old path would lead
    // nowhere.
    for (const QString &name : std::as_const(nested))
        moveNestedFolder(root, name);
}

bool SetFolderName::moveNestedFolder(const QString &root, const QString &name)
{
    const QString target = root + QLatin1Char('/') + forSet(name);
    // A folder already at the target wins, which also makes a second run harmless.
    if (exists(target))
        return false;
    QString nested = root;
    // "Work/Home" is walked as "clipboardsWork", then "Home". Each step is checked before the next
    // is added, so the walk ends at the first link or missing folder. Just the innermost folder is
    // moved.
    for (const QString &component : QString(kPrefix + name).split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1StringView(".") || component == QLatin1StringView("..") ||
            component.contains(QChar(0)))
            return false;
        nested += QLatin1Char('/') + component;
        if (!isRealFolder(nested))
            return false;
    }
    if (!QDir().rename(nested, target)) {
        qCWarning(lcStore) << "cannot move the folder of set" << name << "from" << nested << "to" << target;
        return false;
    }
    qCInfo(lcStore) << "moved the folder of set" << name << "from" << nested << "to" << target;
    return true;
}

} // namespace quillbox
