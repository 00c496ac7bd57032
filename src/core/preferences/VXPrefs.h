#pragma once

#include "core/files/FileRead.h"
#include "platform/Paths.h"

#include <QCborMap>
#include <QCborValue>
#include <QString>

#include <functional>

namespace quillbox {

/// The preferences store: one map of settings in memory, kept in one CBOR
/// file of the application's own and written only when asked.
///
/// The store knows no key and applies no default: a missing value reads as
/// false, 0 or 0.0 through the typed getters and as undefined through
/// objectForKey(). A number stored by one typed setter is readable by every
/// typed getter, and integerForKey() parses a decimal string.
///
/// Values are QCborValue because that is what the file holds: an integer, a
/// double and a boolean stay what they were, nested arrays and maps keep
/// their shape, and nothing is lost converting to and from QVariant. Values
/// are implicitly shared, so a value stored and later changed by the caller
/// leaves the stored setting as it was.
///
/// An unreadable file never stops the program: the store starts empty with
/// "reconstructedAfterCorruption" set (the preferences window tells the
/// user), the unreadable file is copied aside as "<file>.corrupt" so the
/// next write cannot destroy it, and a warning is logged. A link, a pipe or
/// an oversized file in the file's place is unreadable too, never opened for
/// reading, and moved aside as it is.
class VXPrefs
{
public:
    /// The settings of the platform's own preferences domain, copied in once
    /// (the one-time import). Linux has no such domain, so the default
    /// source contributes nothing.
    using ImportSource = std::function<QCborMap()>;

    static constexpr QLatin1StringView defaultApplicationId {"org.quillbox.Quillbox"};
    /// The largest preferences file read; a larger one is unreadable.
    static constexpr qint64 kMaxFileSize = qint64(16) << 20;

    /// Loads the preferences file of \a applicationId from \a paths and runs
    /// the one-time import. Never fails; the file is not written here.
    explicit VXPrefs(
        const Paths &paths, const ImportSource &importSource = {}, const QString &applicationId = defaultApplicationId);

    /// Absolute path of the preferences file, fixed at creation.
    [[nodiscard]] const QString &prefsPath() const { return m_prefsPath; }

    /// True when the store holds no key.
    [[nodiscard]] bool empty() const { return m_prefs.isEmpty(); }
    [[nodiscard]] bool contains(const QString &key) const { return m_prefs.contains(key); }

    /// The stored value, or an undefined value when \a key is absent.
    [[nodiscard]] QCborValue objectForKey(const QString &key) const { return m_prefs.value(key); }
    [[nodiscard]] bool boolForKey(const QString &key) const;
    [[nodiscard]] qint64 integerForKey(const QString &key) const;
    [[nodiscard]] double doubleForKey(const QString &key) const;

    /// Stores \a value; a null or undefined value removes \a key.
    void setObject(const QCborValue &value, const QString &key);
    void setBool(bool value, const QString &key);
    void setInteger(qint64 value, const QString &key);
    void removeObjectForKey(const QString &key);

    /// The whole map in CBOR diagnostic notation, for logs.
    [[nodiscard]] QString description() const;

    /// Writes the whole map to the file atomically, readable by the user
    /// only. On failure memory stays authoritative and the next call writes
    /// everything again.
    bool synchronize();

    /// The whole map, for callers that compare or copy it.
    [[nodiscard]] const QCborMap &dictionary() const { return m_prefs; }

private:
    void load();
    void setAsideUnreadableFile(const FileRead &read);

    QString m_prefsPath;
    QCborMap m_prefs;
};

} // namespace quillbox
