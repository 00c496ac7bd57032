#include "core/preferences/VXPrefs.h"

#include "core/files/PrivateFiles.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferencesLog.h"

#include <QCborStreamReader>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace quillbox {

namespace {

// A decimal integer with optional sign and surrounding blanks; anything else
// is not a number.
std::optional<qint64> parseInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> parseDouble(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

qint64 saturatingInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or above it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

double doubleOf(const QCborValue &value)
{
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (value.isInteger())
        return static_cast<double>(value.toInteger());
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return parseDouble(value.toString()).value_or(0.0);
    return 0.0;
}

// The root must be a map with text keys; anything else is not our file.
std::optional<QCborMap> parsePreferences(const QByteArray &data)
{
    QCborStreamReader reader(data);
    const QCborValue root = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError || reader.currentOffset() != data.size() || !root.isMap())
        return std::nullopt;
    QCborMap map = root.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!it.key().isString())
            return std::nullopt;
    }
    return map;
}

} // namespace

VXPrefs::VXPrefs(const Paths &paths, const ImportSource &importSource, const QString &applicationId)
    : m_prefsPath(paths.preferencesFile(applicationId))
{
    load();
    if (!m_prefs.contains(PreferenceKeys::convertedFromPlist)) {
        if (importSource) {
            const QCborMap domain = importSource();
            for (auto it = domain.constBegin(); it != domain.constEnd(); ++it) {
                if (it.key().isString())
                    setObject(it.value(), it.key().toString());
            }
        }
        setBool(true, PreferenceKeys::convertedFromPlist);
    }
}

void VXPrefs::load()
{
    // Only a regular file of a preferences file's size is read: a link, a
    // pipe or a device in its place would be followed, block or never end.
    const FileRead read = PrivateFiles::read(m_prefsPath, kMaxFileSize);
    if (read.outcome == FileRead::Outcome::Missing)
        return;
    std::optional<QCborMap> map = read.ok() ? parsePreferences(read.data) : std::nullopt;
    if (map) {
        m_prefs = *map;
        return;
    }
    qCWarning(lcPreferences) << "The preferences file" << m_prefsPath << "could not be read"
                             << (read.ok() ? QStringLiteral("(not a preferences file)") : read.problem)
                             << "; starting from empty preferences";
    setAsideUnreadableFile(read);
    m_prefs = QCborMap();
    setBool(true, PreferenceKeys::reconstructedAfterCorruption);
}

// The next synchronize() replaces the file, so keep the unreadable one where
// the user (or a bug report) can still reach it. Earlier copies are kept too.
// What was read is copied; what was not read (a link, a pipe, a file too
// large) is moved aside as it is, without opening it.
void VXPrefs::setAsideUnreadableFile(const FileRead &read)
{
    QString target = m_prefsPath + QStringLiteral(".corrupt");
    for (int n = 1; QFileInfo::exists(target) || PrivateFiles::isLink(target); ++n)
        target = m_prefsPath + QStringLiteral(".corrupt.") + QString::number(n);
    const bool kept = read.ok()
        ? PrivateFiles::write(target, read.data)
        : std::rename(QFile::encodeName(m_prefsPath).constData(), QFile::encodeName(target).constData()) == 0;
    if (kept)
        qCWarning(lcPreferences) << "The unreadable preferences file was kept as" << target;
    else
        qCWarning(lcPreferences) << "The unreadable preferences file could not be kept as" << target;
}

bool VXPrefs::boolForKey(const QString &key) const
{
    const QCborValue value = m_prefs.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1StringView("yes"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return doubleOf(value) != 0.0;
}

qint64 VXPrefs::integerForKey(const QString &key) const
{
    const QCborValue value = m_prefs.value(key);
    if (value.isInteger())
        return value.toInteger();
    if (value.isString()) {
        if (const auto parsed = parseInteger(value.toString()))
            return *parsed;
    }
    return saturatingInteger(doubleOf(value));
}

double VXPrefs::doubleForKey(const QString &key) const
{
    return doubleOf(m_prefs.value(key));
}

void VXPrefs::setObject(const QCborValue &value, const QString &key)
{
    if (value.isNull() || value.isUndefined()) {
        m_prefs.remove(key);
        return;
    }
    m_prefs.insert(key, value);
}

void VXPrefs::setBool(bool value, const QString &key)
{
    m_prefs.insert(key, value);
}

void VXPrefs::setInteger(qint64 value, const QString &key)
{
    m_prefs.insert(key, value);
}

void VXPrefs::removeObjectForKey(const QString &key)
{
    m_prefs.remove(key);
}

QString VXPrefs::description() const
{
    return QCborValue(m_prefs).toDiagnosticNotation(QCborValue::LineWrapped);
}

bool VXPrefs::synchronize()
{
    const QString folder = QFileInfo(m_prefsPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcPreferences) << "Cannot create the folder of the preferences file" << folder;
        return false;
    }
    // Private from the first byte on, and a link in the file's place is
    // replaced, never written through.
    if (!PrivateFiles::write(m_prefsPath, QCborValue(m_prefs).toCbor())) {
        qCWarning(lcPreferences) << "Cannot write the preferences file" << m_prefsPath;
        return false;
    }
    return true;
}

} // namespace quillbox
