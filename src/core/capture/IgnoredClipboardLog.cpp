#include "core/capture/IgnoredClipboardLog.h"

#include "core/capture/CaptureLog.h"
#include "core/files/PrivateFiles.h"
#include "platform/Clock.h"

#include <algorithm>

namespace quillbox {

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// The index is a number of one digit; anything longer is not ours.
constexpr qint64 kMaxIndexFileSize = 64;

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
    // A damaged index, or anything but a small regular file in its place,
    // restarts the ring rather than writing outside it.
    if (const FileRead read = PrivateFiles::read(indexFilePath(), kMaxIndexFileSize); read.ok()) {
        bool ok = false;
        const int last = QString::fromLatin1(read.data).trimmed().toInt(&ok);
        index = ok && last >= 0 ? (last + 1) % RingSize : 0;
    }
    // What was copied is private: the folder 0700, the files 0600, as the store.
    if (!PrivateFiles::makeFolder(m_folder) || !PrivateFiles::write(ignoreFilePath(index), line.toLatin1()) ||
        !PrivateFiles::write(indexFilePath(), QString::number(index).toLatin1())) {
        qCDebug(lcCapture) << "cannot write the ignored-clipboards log in" << m_folder;
        return false;
    }
    return true;
}

} // namespace quillbox
