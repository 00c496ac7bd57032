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
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace quillbox;

namespace {

/// What one thread has used so far.
struct ThreadUse
{
    double cpuMs = 0;
    qint64 wakeUps = 0;
};

/// CPU time and voluntary context switches of every thread of \a pid alive
/// now, by thread id.
QHash<QString, ThreadUse> threadsOf(qint64 pid)
{
    QHash<QString, ThreadUse> threads;
    const QString taskDir = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList tasks = QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        ThreadUse use;
        QFile schedstat(taskDir + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            use.cpuMs = static_cast<double>(schedstat.readAll().split(' ').value(0).toLongLong()) / 1e6;
        QFile status(taskDir + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("voluntary_ctxt_switches:"))
                    use.wakeUps = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        threads.insert(task, use);
    }
    return threads;
}

/// The use between two readings, thread by thread: a thread that began
/// meanwhile counts whole; one that ended meanwhile (an idle pool thread
/// retires after 30 s) is not seen, where a difference of sums counted its
/// whole life negative.
ThreadUse useBetween(const QHash<QString, ThreadUse> &before, const QHash<QString, ThreadUse> &after)
{
    ThreadUse sum;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const ThreadUse earlier = before.value(it.key());
        sum.cpuMs += it.value().cpuMs - earlier.cpuMs;
        sum.wakeUps += it.value().wakeUps - earlier.wakeUps;
    }
    return sum;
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
    const QHash<QString, ThreadUse> before = threadsOf(program.processId());
    QThread::sleep(30);
    const ThreadUse use = useBetween(before, threadsOf(program.processId()));
    if (program.state() != QProcess::Running) {
        std::fprintf(stderr, "bench_idle: the program ended while measured\n");
        return 1;
    }
    bench::report("idle_program_cpu_30s", use.cpuMs, "ms");
    bench::report("idle_program_cpu_share", use.cpuMs / 30000.0 * 100.0, "%");
    bench::report("idle_program_wakeups_30s", static_cast<double>(use.wakeUps), "");
    program.terminate();
    program.waitForFinished(15000);
    return 0;
}
