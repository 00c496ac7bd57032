// The memory one large capture takes: another application (xclip) copies a
// large text, the capture takes it into the current set and the writer
// saves it, with no size limit set. Reports the process's peak resident size
// before the copy and after the save, and what the capture added as a
// multiple of the clipboard's size. One capture per run: the peak is the
// process's high-water mark.
// Usage: bench_capture_memory [megabytes, 200 by default]. Needs $DISPLAY.

#include "BenchReport.h"
#include "core/capture/ClipboardCapture.h"
#include "core/capture/IgnoredClipboardLog.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/ContentRecognizer.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/Paths.h"
#include "platform/SystemClock.h"
#include "platform/fake/FakeSystemLog.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/x11/X11Pasteboard.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace quillbox;

namespace {

double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

/// Lines of ordinary words, written in pieces: the bench itself never holds them.
bool writeText(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray line = "The quick brown fox jumps over the lazy dog, again and again; 0123456789.\n";
    QByteArray chunk;
    while (chunk.size() < 1024 * 1024)
        chunk += line;
    for (qint64 written = 0; written < bytes; written += chunk.size())
        file.write(chunk.left(static_cast<qsizetype>(std::min<qint64>(chunk.size(), bytes - written))));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;
    QTemporaryDir home;
    const QString payload = home.filePath(QStringLiteral("payload.txt"));
    if (!writeText(payload, qint64(megabytes) * 1024 * 1024)) {
        std::fprintf(stderr, "bench_capture_memory: cannot write the payload\n");
        return 1;
    }

    const Paths paths {home.path(), home.path() + QStringLiteral("/data"), home.path() + QStringLiteral("/config"),
        home.path() + QStringLiteral("/docs"), {}, home.path() + QStringLiteral("/state")};
    SystemClock clock;
    FakeSystemLog systemLog;
    FakeWorkspace workspace;
    X11Pasteboard pasteboard;
    if (!pasteboard.isConnected()) {
        std::fprintf(stderr, "bench_capture_memory: no X server ($DISPLAY)\n");
        return 1;
    }
    StoreFiles files;
    PreferenceValues values;
    values.saveClipboards = true;
    values.saveCount = 99;
    values.dontSaveLargerThan = false;
    VXPrefs prefs(paths);
    ContentRecognizer recognizer;
    IgnoredClipboardLog log(paths.applicationSupport(), clock);
    ClipboardSetManager sets(paths, files, values, systemLog, clock);
    sets.doSaveClipboardsOn();
    sets.openStore();
    ClipboardCapture capture(pasteboard, workspace, sets, values, prefs, recognizer, log);
    // A loaded machine may take longer than the usual second to hand over this much.
    capture.setReadTimeout(std::chrono::seconds(60));
    capture.actuallyCheckClipboard(); // whatever the clipboard held before
    sets.saveCurrentClipboardSet();
    sets.waitForSaves();
    const qsizetype before = sets.clipboards().size();

    const double baseline = peakRssMb();
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            QStringLiteral("UTF8_STRING"), QStringLiteral("-i"), payload});
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        capture.checkClipboard();
        if (sets.clipboards().size() > before)
            loop.quit();
    });
    poll.start(250);
    QTimer::singleShot(120000, &loop, [&loop] { loop.exit(1); });
    const bool captured = loop.exec() == 0;
    const double capturePeak = peakRssMb();
    sets.saveCurrentClipboardSet();
    sets.waitForSaves();
    const double peak = peakRssMb();
    xclip.kill();
    xclip.waitForFinished(5000);
    if (!captured) {
        std::fprintf(stderr, "bench_capture_memory: the copy was never captured\n");
        return 1;
    }
    const QByteArray name = "capture_memory_" + QByteArray::number(megabytes) + "mb_text";
    bench::report(QByteArray(name + "_baseline_peak_rss").constData(), baseline, "MB");
    bench::report(QByteArray(name + "_peak_rss_before_the_save").constData(), capturePeak, "MB");
    bench::report(QByteArray(name + "_peak_rss").constData(), peak, "MB");
    bench::report(QByteArray(name + "_added_over_size").constData(), (peak - baseline) / megabytes, "x");
    return 0;
}
