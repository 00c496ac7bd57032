// What the real program costs while nothing happens: a full set, saving on,
// the clipboard unchanged. Measured from outside over 30 seconds, after it
// has settled: CPU time of all its threads (from the scheduler's own
// accounting, in nanoseconds) and how often its threads woke up.
// Needs $DISPLAY (bench/run.sh provides one).
#include "BenchProgram.h"
#include "BenchReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace quillbox;

namespace {

struct ThreadTotals
{
    double cpuMs = 0;
    qint64 wakeUps = 0;
};

/// CPU time and voluntary context switches summed over every thread of \a pid.
ThreadTotals totalsOf(qint64 pid)
{
    ThreadTotals totals;
    const QString taskDir = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList tasks = QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile schedstat(taskDir + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            totals.cpuMs += static_cast<double>(schedstat.readAll().split(' ').value(0).toLongLong()) / 1e6;
        QFile status(taskDir + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                totals.wakeUps += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return totals;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::displayAvailable("bench_idle"))
        return 1;
    QTemporaryDir home;
    const QProcessEnvironment env = bench::programEnvironment(home);
    bench::seedProgramHome(Paths::fromEnvironment(env));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUILLBOX_BINARY));
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "bench_idle: the program did not start\n");
        return 1;
    }
    QThread::sleep(5); // start-up, the first poll and its first save behind it
    const ThreadTotals before = totalsOf(program.processId());
    QThread::sleep(30);
    const ThreadTotals after = totalsOf(program.processId());
    if (program.state() != QProcess::Running) {
        std::fprintf(stderr, "bench_idle: the program ended while measured\n");
        return 1;
    }
    bench::report("idle_program_cpu_30s", after.cpuMs - before.cpuMs, "ms");
    bench::report("idle_program_cpu_share", (after.cpuMs - before.cpuMs) / 30000.0 * 100.0, "%");
    bench::report("idle_program_wakeups_30s", static_cast<double>(after.wakeUps - before.wakeUps), "");
    program.terminate();
    program.waitForFinished(15000);
    return 0;
}
