// Time to classify clipboard text, from a short text to a 5 MB clipboard.
#include "BenchReport.h"
#include "core/recognition/ContentRecognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <vector>

using namespace quillbox;

namespace {

QString repeatedTo(const QString &unit, qsizetype bytes)
{
    QString text;
    text.reserve(bytes + unit.size());
    while (text.toUtf8().size() < bytes) // cheap enough: doubles, then trims
        text += text.isEmpty() ? unit : text;
    return text.left(bytes);
}

double medianMs(const ContentRecognizer &recognizer, const QString &text, int samples, int repeats = 1)
{
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < repeats; ++r)
            static_cast<void>(recognizer.matchTypeForString(text));
        times.push_back(bench::elapsedMs(timer) / repeats);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char **argv)
{
    // The application's locale (UTF-8 on any desktop), which recognition must not slow down in.
    QCoreApplication app(argc, argv);

    QElapsedTimer build;
    build.start();
    const ContentRecognizer recognizer;
    bench::report("recognition_compile_ms", bench::elapsedMs(build), "ms");

    bench::report(
        "recognition_short_us", medianMs(recognizer, QStringLiteral("hello big world"), 15, 2000) * 1000, "us");
    bench::report("recognition_short_address_us",
        medianMs(recognizer, QStringLiteral("John Smith\n1 Main St\nSpringfield, IL 62701"), 15, 2000) * 1000, "us");

    // One long line of prose matches nothing, so every pattern runs to the end: the worst case.
    const QString prose =
        QStringLiteral("The quick brown fox jumps over the lazy dog; gr\u00FC\u00DFe, \u65E5\u672C. ");
    const QString lines = QStringLiteral("The quick brown fox, jumps 42\tover\n");
    bench::report("recognition_100kb_line_ms", medianMs(recognizer, repeatedTo(prose, 100 * 1024), 21), "ms");
    bench::report("recognition_100kb_lines_ms", medianMs(recognizer, repeatedTo(lines, 100 * 1024), 21), "ms");
    bench::report("recognition_5mb_line_ms", medianMs(recognizer, repeatedTo(prose, 5 * 1024 * 1024), 5), "ms");
    bench::report("recognition_5mb_lines_ms", medianMs(recognizer, repeatedTo(lines, 5 * 1024 * 1024), 5), "ms");
    return 0;
}
