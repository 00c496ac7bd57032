// Capture costs on a real X server: from a copy by another application
// (xclip) to the record in the current set, the CPU one capture costs, and
// the time to capture a large text, large HTML and a large picture. Capture runs
// in-process on the X11 pasteboard, driven by its changed() signal with the
// 0.25-second poll behind it, as the program runs it. What the idle program
// costs is bench_idle's.
// Needs $DISPLAY (bench/run.sh provides one).

#include "BenchFixtures.h"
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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace quillbox;

namespace {

double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// The capture machinery on a throw-away store, as the program wires it.
struct Rig
{
    explicit Rig(const QString &home)
        : paths {home, home + QStringLiteral("/data"), home + QStringLiteral("/config"), home + QStringLiteral("/docs"),
              {}, home + QStringLiteral("/state")}
        , prefs(paths)
        , log(paths.applicationSupport(), clock)
    {
        values.saveClipboards = true;
        values.saveCount = 99;
        sets = std::make_unique<ClipboardSetManager>(paths, files, values, systemLog, clock);
        sets->doSaveClipboardsOn();
        sets->openStore();
        capture = std::make_unique<ClipboardCapture>(pasteboard, workspace, *sets, values, prefs, recognizer, log);
        QObject::connect(&pasteboard, &Pasteboard::changed, [this] { tick(); });
        poll.setInterval(250);
        QObject::connect(&poll, &QTimer::timeout, [this] { tick(); });
    }
    /// Writes what is pending and waits for it, so that the next capture
    /// does not share the machine with the writer.
    void settle()
    {
        sets->saveCurrentClipboardSet();
        sets->waitForSaves();
    }
    void tick()
    {
        QElapsedTimer timer;
        timer.start();
        const qsizetype before = sets->clipboards().size();
        const double cpuBefore = cpuMs();
        capture->actuallyCheckClipboard();
        if (sets->clipboards().size() != before) {
            lastTickMs = bench::elapsedMs(timer);
            lastTickCpuMs = cpuMs() - cpuBefore;
        }
        // As the program does: the poll runs while a tick has something to look at.
        if (capture->hasClipboardToCheck())
            poll.start();
        else
            poll.stop();
    }

    Paths paths;
    SystemClock clock;
    FakeSystemLog systemLog;
    FakeWorkspace workspace;
    X11Pasteboard pasteboard;
    StoreFiles files;
    PreferenceValues values;
    VXPrefs prefs;
    ContentRecognizer recognizer;
    IgnoredClipboardLog log;
    std::unique_ptr<ClipboardSetManager> sets;
    std::unique_ptr<ClipboardCapture> capture;
    QTimer poll;
    double lastTickMs = 0;
    double lastTickCpuMs = 0;
};

/// Starts xclip owning CLIPBOARD with \a data; it stays until the next copy.
std::unique_ptr<QProcess> copyWithXclip(const QString &mime, const QByteArray &data)
{
    auto xclip = std::make_unique<QProcess>();
    xclip->setStandardOutputFile(QProcess::nullDevice());
    xclip->setStandardErrorFile(QProcess::nullDevice());
    xclip->start(QStringLiteral("xclip"),
        {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            mime, QStringLiteral("-i")});
    xclip->waitForStarted();
    xclip->write(data);
    xclip->closeWriteChannel();
    return xclip;
}

/// Milliseconds from the start of an xclip copy until its record is in the
/// set; negative when it never arrived. The previous owner is ended once
/// the new copy has landed.
double copyToRecord(Rig &rig, const QString &mime, const QByteArray &data, std::unique_ptr<QProcess> &owner)
{
    const qsizetype before = rig.sets->clipboards().size();
    const qint64 changeCount = rig.pasteboard.changeCount();
    QEventLoop loop;
    const QMetaObject::Connection done =
        QObject::connect(rig.capture.get(), &ClipboardCapture::clipboardCaptured, &loop, [&] {
            if (rig.sets->clipboards().size() > before && rig.pasteboard.changeCount() > changeCount)
                loop.quit();
        });
    QTimer::singleShot(20000, &loop, [&loop] { loop.exit(1); });
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QProcess> next = copyWithXclip(mime, data);
    const bool arrived = loop.exec() == 0;
    const double ms = bench::elapsedMs(timer);
    QObject::disconnect(done);
    if (owner) {
        owner->kill();
        owner->waitForFinished(5000);
    }
    owner = std::move(next);
    return arrived ? ms : -1;
}

QByteArray bigPng(quint32 seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    // Smooth gradients with some noise: photograph-like, not a flat fill
    // that compresses to nothing.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = static_cast<int>(random.bounded(16));
            line[x] = qRgb((x / 16 + noise) & 0xff, (y / 12 + noise) & 0xff, ((x + y) / 28) & 0xff);
        }
    }
    return bench::pngBytes(image);
}

struct LargeCopies
{
    qsizetype bytes = 0; ///< of the first payload
    std::vector<double> copyMs;
    std::vector<double> tickMs;
    std::vector<double> tickCpuMs;
};

/// Copies \a count payloads made by \a payload as \a mime, each with the
/// writer idle before it; std::nullopt when one never arrived.
template<typename Payload>
std::optional<LargeCopies> copyLarge(
    Rig &rig, const QString &mime, int count, std::unique_ptr<QProcess> &owner, Payload payload)
{
    LargeCopies copies;
    for (int i = 0; i < count; ++i) {
        const QByteArray data = payload(i);
        if (i == 0)
            copies.bytes = data.size();
        rig.settle();
        const double ms = copyToRecord(rig, mime, data, owner);
        if (ms < 0)
            return std::nullopt;
        copies.copyMs.push_back(ms);
        copies.tickMs.push_back(rig.lastTickMs);
        copies.tickCpuMs.push_back(rig.lastTickCpuMs);
    }
    return copies;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    Rig rig(home.path());
    if (!rig.pasteboard.isConnected()) {
        std::fprintf(stderr, "bench_capture: no X server ($DISPLAY)\n");
        return 1;
    }
    std::unique_ptr<QProcess> owner;

    // Copy to record, and the CPU this process spends per capture.
    std::vector<double> latencies;
    std::vector<double> cpuPerCapture;
    for (int i = 0; i < 50; ++i) {
        const double cpuBefore = cpuMs();
        const double ms = copyToRecord(rig, QStringLiteral("UTF8_STRING"),
            QByteArray("copy number ") + QByteArray::number(i) + " of the latency run", owner);
        if (ms < 0) {
            std::fprintf(stderr, "bench_capture: copy %d never arrived\n", i);
            return 1;
        }
        cpuPerCapture.push_back(cpuMs() - cpuBefore);
        latencies.push_back(ms);
    }
    bench::report("capture_copy_to_record_median", bench::median(latencies), "ms");
    bench::report("capture_copy_to_record_p95", bench::percentile(latencies, 95), "ms");
    bench::report("capture_cpu_per_capture_median", bench::median(cpuPerCapture), "ms");

    // Large clipboards: whole copy-to-record time and the capture tick alone,
    // over a few copies (each different, so that none is a duplicate).
    const std::optional<LargeCopies> texts = copyLarge(rig, QStringLiteral("UTF8_STRING"), 7, owner, [](int i) {
        QByteArray text(5 * 1024 * 1024, 'q');
        text[0] = static_cast<char>('a' + i);
        return text;
    });
    const std::optional<LargeCopies> pictures = copyLarge(
        rig, QStringLiteral("image/png"), 3, owner, [](int i) { return bigPng(static_cast<quint32>(i + 1)); });
    // 2 MB of ordinary HTML (text/html alone, so its text is read from it).
    const std::optional<LargeCopies> html = copyLarge(rig, QStringLiteral("text/html"), 5, owner, [](int i) {
        QByteArray page = "<html><body>";
        page += QByteArray::number(i);
        while (page.size() < 2 * 1024 * 1024)
            page += "<p>Some <b>bold</b> and <a href=\"https://example.com/\">linked</a> words &amp; more.</p>\n";
        page += "</body></html>";
        return page;
    });
    if (!texts || !pictures || !html) {
        std::fprintf(stderr, "bench_capture: a large copy never arrived\n");
        return 1;
    }
    bench::report("capture_5mb_text_copy_to_record_median", bench::median(texts->copyMs), "ms");
    bench::report("capture_5mb_text_tick_median", bench::median(texts->tickMs), "ms");
    bench::report("capture_5mb_text_tick_max", bench::percentile(texts->tickMs, 100), "ms");
    bench::report("capture_2mb_html_tick_median", bench::median(html->tickMs), "ms");
    bench::report("capture_2mb_html_tick_max", bench::percentile(html->tickMs, 100), "ms");
    bench::report("capture_png_4000x3000_bytes", static_cast<double>(pictures->bytes) / 1e6, "MB");
    bench::report("capture_png_4000x3000_copy_to_record_median", bench::median(pictures->copyMs), "ms");
    bench::report("capture_png_4000x3000_tick_median", bench::median(pictures->tickMs), "ms");
    bench::report("capture_png_4000x3000_tick_max", bench::percentile(pictures->tickMs, 100), "ms");
    bench::report("capture_png_4000x3000_tick_cpu_median", bench::median(pictures->tickCpuMs), "ms");
    owner->kill();
    owner->waitForFinished(5000);
    return 0;
}
