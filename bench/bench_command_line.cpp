// A command's round trip from a script: `quillbox list` against the real
// program holding a full set of 99 clipboards, from the start of the command's
// process to the end of its output. Needs $DISPLAY (bench/run.sh provides one).
#include "BenchProgram.h"
#include "BenchReport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

using namespace quillbox;

namespace {

constexpr int kRounds = 50;

/// Runs `quillbox <arguments>` and answers its wall time in ms, or a negative
/// value when it failed.
double timed(const QProcessEnvironment &env, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess command;
    command.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    command.start(QStringLiteral(QUILLBOX_BINARY), arguments);
    if (!command.waitForFinished(10000) || command.exitCode() != 0)
        return -1;
    const double ms = bench::elapsedMs(timer);
    if (output)
        *output = command.readAllStandardOutput();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::displayAvailable("bench_command_line"))
        return 1;
    QTemporaryDir home;
    QProcessEnvironment env = bench::programEnvironment(home);
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    bench::seedProgramHome(Paths::fromEnvironment(env));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUILLBOX_BINARY), {QStringLiteral("--no-first-run-dialog")});
    if (!program.waitForStarted(10000)) {
        std::fprintf(stderr, "bench_command_line: the program did not start\n");
        return 1;
    }
    QByteArray listed;
    const QDeadlineTimer deadline(30000);
    while (timed(env, {QStringLiteral("list")}, &listed) < 0 && !deadline.hasExpired())
        QThread::msleep(100);
    if (listed.count('\n') < 99) {
        std::fprintf(
            stderr, "bench_command_line: list showed %lld lines, not 99\n", static_cast<long long>(listed.count('\n')));
        return 1;
    }

    std::vector<double> plain;
    std::vector<double> json;
    for (int round = 0; round < kRounds; ++round) {
        plain.push_back(timed(env, {QStringLiteral("list")}));
        json.push_back(timed(env, {QStringLiteral("--json"), QStringLiteral("list")}));
    }
    bench::report("command_list_99_median", bench::median(plain), "ms");
    bench::report("command_list_99_p90", bench::percentile(plain, 90), "ms");
    bench::report("command_list_99_json_median", bench::median(json), "ms");
    program.terminate();
    program.waitForFinished(15000);
    return 0;
}
