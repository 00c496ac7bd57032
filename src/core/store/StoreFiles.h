#pragma once

#include <QCborArray>
#include <QCborValue>
#include <QDateTime>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace quillbox {

class ClipboardEntry;
class DataCipher;

/// Reads and writes the store's files: one CBOR value per file, written whole
/// and atomically with mode 0600, sealed by the cipher into "<name>.kdx" when
/// the store is encrypted. Decrypted bytes stay in memory. Files go through
/// PrivateFiles: "setsInfo" in the store's root, every other file in a set
/// folder that must not be a link.
///
/// It also remembers the modification times of the sets information file and
/// of the current set's metadata as this program last read or wrote them, so
/// that changes made by another computer can be told from its own.
///
/// Threads: every member is safe to call from any thread. The background set
/// writer calls archive() while the main thread calls unarchive() and the
/// accessors; the settings and times sit behind one small mutex, and each call
/// works with the settings as they were when it started. The cipher must
/// outlive this object and, as DataCipher promises, be callable concurrently.
class StoreFiles
{
public:
    static constexpr QLatin1StringView EncryptedSuffix {".kdx"};
    /// The largest file of each kind that is read (before sealing); anything
    /// larger was not written by this program and is refused unread.
    static constexpr qint64 kMaxSetsInfoSize = qint64(64) << 20;
    /// A set's metadata or a record's items: a clipboard can be large.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;
    /// A preview image, at most 600 by 600.
    static constexpr qint64 kMaxPreviewSize = qint64(16) << 20;
    /// What sealing adds to a file: the cipher's header and tag, and room.
    static constexpr qint64 kSealingMargin = 4096;

    explicit StoreFiles(const DataCipher *cipher = nullptr);

    StoreFiles(const StoreFiles &) = delete;
    StoreFiles &operator=(const StoreFiles &) = delete;

    /// Whether every store file is read and written in its sealed ".kdx" form.
    [[nodiscard]] bool encrypted() const;
    void setEncrypted(bool encrypted);
    void setCipher(const DataCipher *cipher);

    /// The folder of the current set: where items and preview files are found.
    [[nodiscard]] QString gCurrentClipboardSetPath() const;
    void setCurrentClipboardSetPath(const QString &folder);

    /// The times recorded by updateLastReadTime(); the distant past until then.
    [[nodiscard]] QDateTime lastReadTimeCurrentClipboards() const;
    [[nodiscard]] QDateTime lastReadTimeSetsInfo() const;
    /// Back to the distant past, so that the next check reloads both files.
    void resetLastReadTimes();

    /// Writes \a value to \a path, or sealed to path + ".kdx" (and nothing at
    /// \a path) when encrypted. False when encoding, sealing or writing fails;
    /// a failed write leaves any earlier file in place.
    bool archive(const QCborValue &value, const QString &path);
    /// archive() of what is already CBOR: \a cbor goes to the file as it is.
    bool archiveEncoded(const QByteArray &cbor, const QString &path);
    /// The value stored at \a path (or sealed in path + ".kdx"), or std::nullopt
    /// when the file is missing, unreadable, cannot be opened by the cipher or
    /// is not exactly one well-formed CBOR value. Failures are logged.
    /// Only a regular file is read, never through a link, and only when it is
    /// no larger than its kind allows (\a maxSize, or by its name).
    [[nodiscard]] std::optional<QCborValue> unarchive(const QString &path);
    [[nodiscard]] std::optional<QCborValue> unarchive(const QString &path, qint64 maxSize);

    /// A list stored at \a path as far as it reads: the values of its array up
    /// to the first that does not decode whole. A file cut short, or damaged
    /// in one record, still gives the records before; \a whole says whether
    /// that was all of it. std::nullopt when there is no array to read at all
    /// (as unarchive()).
    struct List
    {
        QCborArray values;
        bool whole = false;
    };
    [[nodiscard]] std::optional<List> unarchiveList(const QString &path);

    /// Exactly one well-formed CBOR value in \a data, or std::nullopt. Every
    /// reader of outside bytes goes through this: on bad input Qt's decoder
    /// reports an error but still hands back a half-built value, whose maps can
    /// crash on lookup.
    [[nodiscard]] static std::optional<QCborValue> decode(const QByteArray &data);

    /// The modification time of \a path in UTC, or std::nullopt when there is
    /// no such file. Read straight from the file system, without any time-zone
    /// lookup, so it is cheap and safe on any thread.
    [[nodiscard]] static std::optional<QDateTime> modificationTime(const QString &path);

    /// Records the modification time of \a path (its ".kdx" form when encrypted)
    /// when it is the current set's "metadata" or a "setsInfo" file.
    void updateLastReadTime(const QString &path);

    /// Creates a new empty file with a unique six-character name in \a folder
    /// (mode 0600) and returns its path; std::nullopt when it cannot.
    [[nodiscard]] static std::optional<QString> randomPathinDir(const QString &folder);

    /// The file named by the last component of \a recordedPath in the current
    /// set's folder; std::nullopt when that component names no file (empty, "." or "..").
    [[nodiscard]] std::optional<QString> fileInCurrentSet(const QString &recordedPath) const;
    /// The same in \a folder.
    [[nodiscard]] static std::optional<QString> fileInFolder(const QString &folder, const QString &recordedPath);

    /// Makes sure the record holds its items, reading its items file if needed.
    /// False when it has neither, or the file cannot be read as an items array.
    bool getItemsFromPathIfNeeded(ClipboardEntry &entry);
    /// The same for a record of the set whose folder is \a folder.
    bool getItemsFromPathIfNeeded(ClipboardEntry &entry, const QString &folder);
    /// Removes the record's items file and preview file; errors are ignored and
    /// the record is left as it is.
    void deleteClipboardItemsFileForClipboard(const ClipboardEntry &entry);
    /// deleteClipboardItemsFileForClipboard() for every record, first to last.
    void deleteAllClipboardItems(const QList<ClipboardEntry> &clipboards);

private:
    struct Settings
    {
        bool encrypted = false;
        const DataCipher *cipher = nullptr;
        QString currentSetPath;
    };
    [[nodiscard]] Settings settings() const;
    [[nodiscard]] static QString onDiskPath(const QString &path, bool encrypted);
    /// The bytes stored at \a path, read and opened by the cipher; failures are logged.
    [[nodiscard]] std::optional<QByteArray> readStored(const QString &path, qint64 maxSize);

    mutable std::mutex m_mutex;
    Settings m_settings;
    QDateTime m_lastReadTimeCurrentClipboards;
    QDateTime m_lastReadTimeSetsInfo;
};

} // namespace quillbox
