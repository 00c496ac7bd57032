/*
 * Polls for conditions and runs command-line tools for the end-to-end tests. xdotool() and
 * visibleWindow() both go through output(), and pointAnswer() leaves its waiting to waitFor(), so
 * a failed tool or a late answer comes back as a value and not as an error.
 */
#include "EndToEndSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace quillbox::test {

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // Checked only after done() has failed, so a timeout of 0 still gets one look, and a
        // condition that turns true during the last pause still counts.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(30);
    }
    return true;
}

std::optional<QString> output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot be started also ends here, as waitForFinished() is then false.
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool xdotool(const QStringList &arguments)
{
    return output(QStringLiteral("xdotool"), arguments).has_value();
}

QString visibleWindow(const QString &title)
{
    return output(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QLatin1Char('^') + title + QLatin1Char('$')})
        .value_or(QString())
        .section(QLatin1Char('\n'), 0, 0);
}

std::optional<QPoint> pointAnswer(const QString &answerPath)
{
    QFile answer(answerPath);
    if (!waitFor([&] { return answer.exists(); }) || !answer.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> words = answer.readAll().trimmed().split(' ');
    // "none" is a single word and fails here, while "12 34" becomes QPoint(12, 34).
    if (words.size() != 2)
        return std::nullopt;
    return QPoint(words.at(0).toInt(), words.at(1).toInt());
}

} // namespace quillbox::test
