// Typing speed of the X11 key-event backend: characters per second that
// typeText() hands to the server, into a GTK entry on the current display.
#include "BenchReport.h"
#include "platform/x11/X11KeyEvents.h"

#include <QGuiApplication>
#include <QProcess>
#include <QThread>

using namespace quillbox;

namespace {

// Waits up to ten seconds for a visible window of the process, brings it to the front so that it
// gets the typed keys, and returns its id, or an empty string if none was printed.
QString activeWindowOf(qint64 pid)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(pid)});
    xdotool.waitForFinished(10000);
    // The search prints one id per line; the first is taken.
    const QString window = QString::fromUtf8(xdotool.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Mostly what the layout types, with accents, CJK and emoji that need a spare keycode.
    const QString unit = QStringLiteral("The quick brown fox, 42 jumps! café ñ 日本 😀 ");
    QString text;
    // Counted in code points, not QString units: the emoji is one code point but two UTF-16 units,
    // and cutting at 200 code points cannot split it.
    while (text.toUcs4().size() < 200)
        text += unit;
    const QList<uint> codePoints = text.toUcs4().first(200);
    text.clear();
    for (const uint codePoint : codePoints)
        text += QStringView(QChar::fromUcs4(static_cast<char32_t>(codePoint)));

    X11KeyEvents events;
    if (!events.canPostEvents()) {
        std::fprintf(stderr, "bench_typing: no X display with XTEST\n");
        return 1;
    }
    QProcess dialog;
    dialog.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--text=bench")});
    if (!dialog.waitForStarted(5000) || activeWindowOf(dialog.processId()).isEmpty()) {
        std::fprintf(stderr, "bench_typing: zenity did not come up\n");
        return 1;
    }
    QThread::msleep(300);

    QElapsedTimer timer;
    timer.start();
    const bool ok = events.typeText(text);
    const double ms = bench::elapsedMs(timer);
    // Outside the timing: Return accepts the entry, so zenity prints its text and exits.
    events.typeText(QStringLiteral("\n"));
    dialog.waitForFinished(10000);
    // Drops the newline that zenity prints after the text, which would make the comparison below
    // fail.
    const QString received = QString::fromUtf8(dialog.readAllStandardOutput()).chopped(1);

    // For example, 400 ms for the 200 characters gives 500 characters per second.
    bench::report("typing_chars_per_second", 200.0 / (ms / 1000.0), "chars/s");
    bench::report("typing_200_chars_ms", ms, "ms");
    bench::report("typing_received_intact", ok && received == text ? 1.0 : 0.0, "bool");
    return 0;
}
