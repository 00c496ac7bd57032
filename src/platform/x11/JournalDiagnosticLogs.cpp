/*
 * Gathers log lines and crash reports of one program by running the system's own tools. run()
 * starts a tool and waits for it, so both public methods block their caller. Log lines come from
 * journalctl or, when that gives no result, from a syslog file; crash reports take one coredumpctl
 * call to list the dumps and one more for each report. Failures show as an empty or shorter list.
 */
#include "platform/x11/JournalDiagnosticLogs.h"

#include "platform/x11/X11Log.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>
#include <optional>

namespace quillbox {

namespace {

// Applies to each run, not to a whole request: crashReports() may wait this long for the list and
// again for each report.
constexpr int DeadlineMs = 5000;
constexpr qint64 MaxOutput = qint64 {1} << 20;
constexpr qint64 MaxSyslogTail = qint64 {4} << 20;

// The output of \a program, or nothing when it is missing, fails or is slow.
std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    // Keeps what the tool writes to standard error out of the returned text.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A tool that tries to read input gets end of file at once instead of waiting for it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(path, arguments);
    if (!process.waitForFinished(DeadlineMs)) {
        qCWarning(lcX11) << program << "did not answer in time";
        process.kill();
        // Gives the killed process a moment to end before the QProcess is destroyed.
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput().left(MaxOutput));
}

} // namespace

JournalDiagnosticLogs::JournalDiagnosticLogs(QString identifier, QString executable)
    : m_identifier(std::move(identifier))
    , m_executable(std::move(executable))
{ }

QStringList JournalDiagnosticLogs::programLogLines() const
{
    const std::optional<QString> journal = run(QStringLiteral("journalctl"),
        {QStringLiteral("--no-pager"), QStringLiteral("--quiet"), QStringLiteral("--output=short-iso"),
            QStringLiteral("--lines=%1").arg(MaxLogLines), QStringLiteral("_UID=%1").arg(getuid()),
            QStringLiteral("SYSLOG_IDENTIFIER=%1").arg(m_identifier)});
    // A run that succeeds without output also ends here with an empty list; the syslog files are
    // tried only when the tool is missing, fails or is slow.
    if (journal)
        return journal->split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // No journal: the tail of the syslog file, when the user may read it.
    for (const QString &path : {QStringLiteral("/var/log/syslog"), QStringLiteral("/var/log/messages")}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Reads only the end of a large file, where the newest lines are.
        if (file.size() > MaxSyslogTail)
            file.seek(file.size() - MaxSyslogTail);
        QStringList lines;
        // Syslog lines carry the name followed by the PID in brackets, as in name[123]; the
        // bracket keeps out longer names that merely begin the same way.
        const QString tag = m_identifier + QLatin1Char('[');
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.contains(tag))
                lines.append(line);
        }
        // Keeps the newest lines; the maximum with 0 covers a file with fewer than MaxLogLines.
        // The first file that opens decides, even when none of its lines match.
        return lines.mid(std::max<qsizetype>(0, lines.size() - MaxLogLines));
    }
    return {};
}

QStringList JournalDiagnosticLogs::crashReports() const
{
    // "list" names the dumps oldest first, the PID in the second column.
    const std::optional<QString> list = run(QStringLiteral("coredumpctl"),
        {QStringLiteral("--no-pager"), QStringLiteral("--no-legend"), QStringLiteral("list"),
            QStringLiteral("COREDUMP_UID=%1").arg(getuid()), QStringLiteral("COREDUMP_COMM=%1").arg(m_executable)});
    if (!list)
        return {};
    QStringList pids;
    for (const QString &line : list->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // simplified() folds the padding between columns into single spaces, so the split gives no
        // empty fields.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // The first bare number after the date and time is the PID.
        for (qsizetype i = 3; i < fields.size(); ++i) {
            bool number = false;
            // With the fields day, date, time, CEST, 4242, 1000 the search starts at CEST, which
            // is no number, takes 4242 and stops before the user id 1000.
            fields.at(i).toUInt(&number);
            if (number) {
                // Prepending turns the order round, so the cut to MaxCrashReports below keeps the
                // newest dumps.
                pids.prepend(fields.at(i));
                break;
            }
        }
    }
    QStringList reports;
    for (const QString &pid : pids.mid(0, MaxCrashReports)) {
        // A dump whose details cannot be had is left out, and the others are still reported.
        if (const std::optional<QString> info = run(QStringLiteral("coredumpctl"),
                {QStringLiteral("--no-pager"), QStringLiteral("info"), QStringLiteral("COREDUMP_PID=%1").arg(pid)}))
            reports.append(*info);
    }
    return reports;
}

} // namespace quillbox
