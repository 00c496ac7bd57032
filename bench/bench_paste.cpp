// Paste latency and typing rate into another application on the current
// display: the time from the dispatcher's call to the text arriving in a
// receiving Qt process (the pause after Command-V is set to zero, as it only
// waits for the receiver), and the characters per second that typing at speed
// 100 delivers.
//
// The receiver is this program started again with --receiver: a line edit
// that prints "<monotonic ns> <text>" each time its text changes and empties
// itself after each paste.
#include "BenchReport.h"
#include "core/capture/ClipboardCapture.h"
#include "core/capture/IgnoredClipboardLog.h"
#include "core/functions/FunctionNames.h"
#include "core/paste/ClipboardDispatcher.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/ContentRecognizer.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/KeyEvents.h"
#include "platform/PasteboardProvider.h"
#include "platform/PasteboardTypes.h"
#include "platform/SystemClock.h"
#include "platform/Workspace.h"
#include "platform/x11/X11Platform.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace quillbox;

namespace {

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int runReceiver(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("bench-paste-receiver"));
    QObject::connect(&edit, &QLineEdit::textChanged, [&edit](const QString &text) {
        if (text.isEmpty())
            return;
        std::printf("%lld %s\n", static_cast<long long>(monotonicNs()), qUtf8Printable(text));
        std::fflush(stdout);
        // A paste ends with the mark and is cleared for the next one; typed
        // text grows character by character and stays.
        if (text.endsWith(QChar(0x00b6)))
            QTimer::singleShot(0, &edit, &QLineEdit::clear);
    });
    edit.show();
    return QApplication::exec();
}

/// Reads the receiver's lines until one shows \a text; its time, or -1.
qint64 arrivalOf(QProcess &receiver, const QString &text, int timeoutMs = 10000)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        while (receiver.canReadLine()) {
            const QString line = QString::fromUtf8(receiver.readLine()).chopped(1);
            if (qEnvironmentVariableIsSet("BENCH_PASTE_TRACE"))
                std::fprintf(stderr, "receiver: %s\n", qUtf8Printable(line));
            if (line.section(u' ', 1).endsWith(text))
                return line.section(u' ', 0, 0).toLongLong();
        }
        receiver.waitForReadyRead(50);
    }
    return -1;
}

ClipboardEntry textRecord(const QString &text)
{
    ClipboardEntry entry {text};
    entry.setItems(
        ClipboardItems(QList<ClipboardItem> {ClipboardItem {{QString(PasteboardTypes::PlainText), text.toUtf8()}}}));
    entry.setMatchType(4);
    return entry;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--receiver") == 0)
        return runReceiver(argc, argv);

    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    X11Platform x11;
    if (!x11.isConnected()) {
        std::fprintf(stderr, "bench_paste: no X display\n");
        return 1;
    }
    const Platform platform = x11.platform();

    QProcess receiver;
    receiver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--receiver")});
    QProcess search;
    search.start(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(receiver.processId())});
    search.waitForFinished(15000);
    const QString window = QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    if (window.isEmpty()) {
        std::fprintf(stderr, "bench_paste: the receiver did not come up\n");
        return 1;
    }
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);

    PreferenceValues values;
    values.theTypeSpeed = 100;
    SystemClock clock;
    StoreFiles files;
    ClipboardSetManager sets(platform.paths, files, values, platform.systemLog, clock);
    VXPrefs prefs(platform.paths);
    ContentRecognizer recognizer;
    IgnoredClipboardLog ignoredLog(platform.paths.applicationSupport(), clock);
    ClipboardCapture capture(
        platform.pasteboards.general(), platform.workspace, sets, values, prefs, recognizer, ignoredLog);
    PasteEngine engine(platform.pasteboards, platform.keyEvents, platform.workspace, capture, files, values);
    engine.findPasteAndCopyCodes();
    engine.setKeystrokePause(std::chrono::microseconds {0});
    engine.setFrontApplication(platform.workspace.frontmostApplication());
    ClipboardDispatcher dispatcher(sets, capture, engine, values);

    std::vector<double> latencies;
    int missed = 0;
    for (int i = 0; i < 20; ++i) {
        const QString text = QStringLiteral("paste %1 café 日本 ¶").arg(i);
        sets.clipboards() = {textRecord(text)};
        const qint64 start = monotonicNs();
        dispatcher.clipboardChosenAtIndex(0, QString(FunctionNames::PasteAsUnformattedText));
        const qint64 arrived = arrivalOf(receiver, text, 3000);
        if (arrived < 0)
            ++missed;
        else
            latencies.push_back(static_cast<double>(arrived - start) / 1e6);
        QThread::msleep(700);
    }
    bench::report("paste_to_arrival_median_ms", bench::median(latencies), "ms");
    bench::report("paste_to_arrival_p90_ms", bench::percentile(latencies, 90), "ms");
    // Pastes the receiver never showed within 3 s, out of 20.
    bench::report("paste_missed", missed, "pastes");

    QString typed;
    while (typed.size() < 200)
        typed += QStringLiteral("The quick brown fox, 42 jumps! café ñ ");
    typed.truncate(200);
    typed = typed.trimmed();
    const qint64 start = monotonicNs();
    engine.typeString(typed);
    const qint64 arrived = arrivalOf(receiver, typed, 30000);
    if (arrived < 0) {
        std::fprintf(stderr, "bench_paste: the typed text never arrived whole\n");
        return 1;
    }
    bench::report("typed_chars_per_second_at_speed_100",
        static_cast<double>(typed.size()) / (static_cast<double>(arrived - start) / 1e9), "chars/s");

    receiver.kill();
    receiver.waitForFinished(5000);
    return 0;
}
