#pragma once

#include <QDateTime>
#include <QString>

namespace quillbox {

class Clock;

/// The ring of the last ten clipboards capture did not take, one line per
/// file ("Ignore0" to "Ignore9"), with "IgnoreIndex" naming the file written
/// last. The debugging report reads them. Every file is replaced atomically;
/// a failed write is ignored, because a lost log line must never stop capture.
class IgnoredClipboardLog
{
public:
    static constexpr int RingSize = 10;

    /// Keeps its files in \a folder (the application-support folder, whether
    /// or not the store lives elsewhere).
    IgnoredClipboardLog(QString folder, const Clock &clock);

    /// Writes "<date>: <reason>" to the next file of the ring. Answers false
    /// when nothing could be written (the folder is not writable, or the
    /// reason is not ASCII).
    bool ignoring(const QString &reason);

    [[nodiscard]] QString ignoreFilePath(int index) const;
    [[nodiscard]] QString indexFilePath() const;
    /// The date as every line of the log shows it ("2024-05-01 09:30:00 +0000").
    [[nodiscard]] static QString dateDescription(const QDateTime &date);

private:
    QString m_folder;
    const Clock &m_clock;
};

} // namespace quillbox
