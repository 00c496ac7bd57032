#include "core/capture/IgnoredClipboardLog.h"

#include "core/capture/CaptureLog.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace quillbox {

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

bool writeAtomically(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toLatin1());
    return file.commit();
}

} // namespace

IgnoredClipboardLog::IgnoredClipboardLog(QString folder, const Clock &clock)
    : m_folder(std::move(folder))
    , m_clock(clock)
{ }

QString IgnoredClipboardLog::ignoreFilePath(int index) const
{
    return m_folder + QStringLiteral("/Ignore%1").arg(index);
}

QString IgnoredClipboardLog::indexFilePath() const
{
    return m_folder + QStringLiteral("/IgnoreIndex");
}

QString IgnoredClipboardLog::dateDescription(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

bool IgnoredClipboardLog::ignoring(const QString &reason)
{
    const QString line = QStringLiteral("%1: %2").arg(dateDescription(m_clock.now()), reason);
    if (!isAscii(line)) {
        qCDebug(lcCapture) << "not logging a non-ASCII ignore reason";
        return false;
    }
    int index = 0;
    QFile indexFile(indexFilePath());
    if (indexFile.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int last = QString::fromLatin1(indexFile.readAll()).trimmed().toInt(&ok);
        // A damaged index restarts the ring rather than writing outside it.
        index = ok && last >= 0 ? (last + 1) % RingSize : 0;
    }
    QDir().mkpath(m_folder);
    if (!writeAtomically(ignoreFilePath(index), line) || !writeAtomically(indexFilePath(), QString::number(index))) {
        qCDebug(lcCapture) << "cannot write the ignored-clipboards log in" << m_folder;
        return false;
    }
    return true;
}

} // namespace quillbox
