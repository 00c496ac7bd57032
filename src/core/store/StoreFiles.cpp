/*
 * Turns CBOR values into files on disk and back, and keeps the settings and read times this needs.
 * A write encodes, seals when the store is encrypted, and hands the bytes to PrivateFiles; a read
 * goes the other way through readStored(), then decodes strictly or as far as a list holds.
 * Callers pass the plain path throughout, and the sealed suffix is added just before the disk is
 * touched. Settings are copied out under the mutex, so no file or cipher work runs while it is
 * held.
 */
#include "core/store/StoreFiles.h"

#include "core/crypto/DataCipher.h"
#include "core/files/PrivateFiles.h"
#include "core/records/ClipboardEntry.h"
#include "core/store/StoreLog.h"

#include <QCborStreamReader>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace quillbox {

namespace {

const QDateTime &distantPast()
{
    // The year 1 in UTC lies before any real modification time, so a file compared with it counts
    // as changed.
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

// The sets information sits in the store's root, which the user may have
// placed through a link; every other file is in a set folder, the program's
// own, where a link is never followed.
// The plan of an edit of the sets ("setsInfoEdit") sits beside it.
bool isInStoreRoot(const QString &path)
{
    // The name alone decides, and it must be the plain one: "setsInfo.kdx" would not match and
    // would be treated as a file of a set folder.
    const QString name = QFileInfo(path).fileName();
    return name == QLatin1StringView("setsInfo") || name == QLatin1StringView("setsInfoEdit");
}

PrivateFiles::Folder folderKindOf(const QString &path)
{
    return isInStoreRoot(path) ? PrivateFiles::Folder::MayBeLink : PrivateFiles::Folder::NoLink;
}

qint64 sizeLimitOf(const QString &path)
{
    return isInStoreRoot(path) ? StoreFiles::kMaxSetsInfoSize : StoreFiles::kMaxFileSize;
}

bool isSameFolder(const QString &a, const QString &b)
{
    // Compares text after making both paths absolute: "/a/set/" and "/a/./set" are the same
    // folder, but links are not resolved. An empty b means no current set is chosen and matches
    // nothing.
    return !b.isEmpty() &&
        QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

StoreFiles::StoreFiles(const DataCipher *cipher)
    : m_lastReadTimeCurrentClipboards(distantPast())
    , m_lastReadTimeSetsInfo(distantPast())
{
    m_settings.cipher = cipher;
}

bool StoreFiles::encrypted() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.encrypted;
}

void StoreFiles::setEncrypted(bool encrypted)
{
    std::lock_guard lock(m_mutex);
    m_settings.encrypted = encrypted;
}

void StoreFiles::setCipher(const DataCipher *cipher)
{
    std::lock_guard lock(m_mutex);
    m_settings.cipher = cipher;
}

QString StoreFiles::gCurrentClipboardSetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.currentSetPath;
}

void StoreFiles::setCurrentClipboardSetPath(const QString &folder)
{
    std::lock_guard lock(m_mutex);
    m_settings.currentSetPath = folder;
}

QDateTime StoreFiles::lastReadTimeCurrentClipboards() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReadTimeCurrentClipboards;
}

QDateTime StoreFiles::lastReadTimeSetsInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReadTimeSetsInfo;
}

void StoreFiles::resetLastReadTimes()
{
    std::lock_guard lock(m_mutex);
    m_lastReadTimeCurrentClipboards = distantPast();
    m_lastReadTimeSetsInfo = distantPast();
}

StoreFiles::Settings StoreFiles::settings() const
{
    // Returned by value, so the caller works on a consistent copy while another thread changes the
    // settings.
    std::lock_guard lock(m_mutex);
    return m_settings;
}

QString StoreFiles::onDiskPath(const QString &path, bool encrypted)
{
    return encrypted ? path + EncryptedSuffix : path;
}

std::optional<QCborValue> StoreFiles::decode(const QByteArray &data)
{
    // The reader's error state has to be checked before the value is used, because fromCbor()
    // returns something even for broken input. The offset is then compared with the size: a value
    // ending at byte 9 of 10 is refused.
    QCborStreamReader reader(data);
    QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        return std::nullopt;
    // One root value per file: trailing bytes mean the file is not what we wrote.
    if (reader.currentOffset() != data.size())
        return std::nullopt;
    return value;
}

bool StoreFiles::archive(const QCborValue &value, const QString &path)
{
    return archiveEncoded(value.toCbor(), path);
}

bool StoreFiles::archiveEncoded(const QByteArray &cbor, const QString &path)
{
    // One copy decides both whether the bytes are sealed and which name they get, so a switch of
    // the setting midway cannot put sealed bytes under the plain name.
    const Settings current = settings();
    QByteArray data = cbor;
    if (current.encrypted) {
        // Without a cipher the write fails rather than leaving an encrypted store's data in the
        // clear.
        if (!current.cipher) {
            qCWarning(lcStore) << "no cipher to seal" << path;
            return false;
        }
        std::optional<QByteArray> sealed = current.cipher->encrypt(data);
        if (!sealed) {
            qCWarning(lcStore) << "cannot seal" << path;
            return false;
        }
        data = std::move(*sealed);
    }
    // The file is for the user's eyes only: the user's clipboard history.
    const QString filePath = onDiskPath(path, current.encrypted);
    // The folder kind comes from the plain path, since the suffixed name would hide that this is
    // the sets information.
    if (!PrivateFiles::write(filePath, data, folderKindOf(path))) {
        qCWarning(lcStore) << "cannot write" << filePath;
        return false;
    }
    updateLastReadTime(path);
    return true;
}

std::optional<QCborValue> StoreFiles::unarchive(const QString &path)
{
    return unarchive(path, sizeLimitOf(path));
}

std::optional<QByteArray> StoreFiles::readStored(const QString &path, qint64 maxSize)
{
    const Settings current = settings();
    const QString filePath = onDiskPath(path, current.encrypted);
    // The limit counts plain bytes, so a sealed file gets the margin on top: sealed sets
    // information may take 67108864 + 4096 = 67112960 bytes.
    FileRead read =
        PrivateFiles::read(filePath, current.encrypted ? maxSize + kSealingMargin : maxSize, folderKindOf(path));
    // A missing file is logged as information and other failures as warnings, though the caller
    // gets std::nullopt for both.
    if (read.outcome == FileRead::Outcome::Missing) {
        qCInfo(lcStore) << "cannot read" << filePath << read.problem;
        return std::nullopt;
    }
    if (!read.ok()) {
        qCWarning(lcStore) << "not reading" << filePath << ":" << read.problem;
        return std::nullopt;
    }
    QByteArray data = std::move(read.data);
    if (current.encrypted) {
        // A missing cipher takes the same way out as a failed decryption, so sealed bytes are
        // never passed on as if they were plain.
        std::optional<QByteArray> opened = current.cipher ? current.cipher->decrypt(data) : std::nullopt;
        if (!opened) {
            qCWarning(lcStore) << "cannot decrypt" << filePath;
            return std::nullopt;
        }
        data = std::move(*opened);
    }
    return data;
}

std::optional<QCborValue> StoreFiles::unarchive(const QString &path, qint64 maxSize)
{
    const std::optional<QByteArray> data = readStored(path, maxSize);
    if (!data)
        return std::nullopt;
    std::optional<QCborValue> value = decode(*data);
    if (!value) {
        qCWarning(lcStore) << "not a store file:" << onDiskPath(path, encrypted());
        return std::nullopt;
    }
    // Reached only once the value has decoded; a file that fails leaves the earlier recorded time
    // standing.
    updateLastReadTime(path);
    return value;
}

std::optional<StoreFiles::List> StoreFiles::unarchiveList(const QString &path)
{
    const std::optional<QByteArray> data = readStored(path, sizeLimitOf(path));
    if (!data)
        return std::nullopt;
    QCborStreamReader reader(*data);
    if (!reader.isArray() || !reader.enterContainer()) {
        qCWarning(lcStore) << "not a list:" << onDiskPath(path, encrypted());
        return std::nullopt;
    }
    List list;
    // Each fromCbor() moves the reader past one element, and hasNext() turns false at the array's
    // end. With the third of five values damaged, the list keeps two and is not whole.
    while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
        // A value that ends in an error is half built: never kept.
        QCborValue value = QCborValue::fromCbor(reader);
        if (reader.lastError() != QCborError::NoError)
            break;
        list.values.append(std::move(value));
    }
    // The order matters: leaveContainer() may be called only when no error is pending and the
    // elements are used up, and it can raise an error itself, hence the second check. The offset
    // then rules out bytes after the array.
    list.whole = reader.lastError() == QCborError::NoError && reader.leaveContainer() &&
        reader.lastError() == QCborError::NoError && reader.currentOffset() == data->size();
    if (!list.whole)
        qCWarning(lcStore) << "only the first" << list.values.size() << "values of" << onDiskPath(path, encrypted())
                           << "read whole";
    // Recorded for a partly read list too, unlike in unarchive(), which needs a complete value.
    updateLastReadTime(path);
    return list;
}

void StoreFiles::updateLastReadTime(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const bool isSetsInfo = name == QLatin1StringView("setsInfo");
    const bool isMetadata = name == QLatin1StringView("metadata");
    if (!isSetsInfo && !isMetadata)
        return;
    const Settings current = settings();
    // Metadata of another set may be read or written as well; its time must not replace that of
    // the current set.
    if (isMetadata && !isSameFolder(info.absolutePath(), current.currentSetPath))
        return;
    // The file is looked up before the lock is taken, and when that fails the earlier time stays.
    const std::optional<QDateTime> modified = modificationTime(onDiskPath(path, current.encrypted));
    if (!modified)
        return;
    std::lock_guard lock(m_mutex);
    (isSetsInfo ? m_lastReadTimeSetsInfo : m_lastReadTimeCurrentClipboards) = *modified;
}

std::optional<QDateTime> StoreFiles::modificationTime(const QString &path)
{
    // QFileInfo converts to local time, which takes the C library's time-zone
    // lock on every call; the writer thread and the main thread both get here.
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Nanoseconds are cut down to whole milliseconds: 12 s and 345678901 ns become 12345.
    const qint64 msecs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

std::optional<QString> StoreFiles::randomPathinDir(const QString &folder)
{
    std::optional<QString> path = PrivateFiles::createUniqueFile(QDir::cleanPath(folder));
    if (!path)
        qCWarning(lcStore) << "cannot create a file in" << folder;
    return path;
}

std::optional<QString> StoreFiles::fileInCurrentSet(const QString &recordedPath) const
{
    return fileInFolder(gCurrentClipboardSetPath(), recordedPath);
}

std::optional<QString> StoreFiles::fileInFolder(const QString &folder, const QString &recordedPath)
{
    // Records carry full paths from whichever computer wrote them; only the
    // name is meaningful here.
    const QString name = QFileInfo(recordedPath).fileName();
    // With the folder "/data/set", a recorded "/home/x/old/Ab12Cd" becomes "/data/set/Ab12Cd". A
    // recorded path ending in a slash has an empty name, and ".." would lead out of the folder, so
    // both are refused.
    if (name.isEmpty() || name == QLatin1StringView(".") || name == QLatin1StringView(".."))
        return std::nullopt;
    return QDir(folder).filePath(name);
}

bool StoreFiles::getItemsFromPathIfNeeded(ClipboardEntry &entry)
{
    return getItemsFromPathIfNeeded(entry, gCurrentClipboardSetPath());
}

bool StoreFiles::getItemsFromPathIfNeeded(ClipboardEntry &entry, const QString &folder)
{
    // Items already in memory win, and the file is not looked at.
    if (entry.items())
        return true;
    if (!entry.itemsPath())
        return false;
    const std::optional<QString> path = fileInFolder(folder, *entry.itemsPath());
    if (!path)
        return false;
    const std::optional<QCborValue> value = unarchive(*path);
    if (!value)
        return false;
    std::optional<ClipboardItems> items = ClipboardItems::fromCbor(*value);
    if (!items) {
        qCWarning(lcStore) << "not an items file:" << *path;
        return false;
    }
    // The entry changes only here, after reading and conversion have both succeeded, so a failure
    // leaves it without items and a later call can try again.
    entry.setItems(std::move(*items));
    return true;
}

void StoreFiles::deleteClipboardItemsFileForClipboard(const ClipboardEntry &entry)
{
    // Both files are looked for in the current set's folder, so the entry must belong to that set.
    // Just the form that matches the encryption setting is removed, sealed or plain.
    const bool isEncrypted = encrypted();
    const auto remove = [&](const std::optional<QString> &recorded) {
        if (!recorded || recorded->isEmpty())
            return;
        if (const std::optional<QString> path = fileInCurrentSet(*recorded))
            QFile::remove(onDiskPath(*path, isEncrypted));
    };
    remove(entry.itemsPath());
    remove(entry.toolTipImagePath());
}

void StoreFiles::deleteAllClipboardItems(const QList<ClipboardEntry> &clipboards)
{
    for (const ClipboardEntry &entry : clipboards)
        deleteClipboardItemsFileForClipboard(entry);
}

} // namespace quillbox
