// Clipboard read costs on a real X server: how fast a copy by another
// application (xclip) can be read back through X11Pasteboard.
// Needs $DISPLAY (bench/run.sh provides one).

#include "BenchReport.h"
#include "platform/PasteboardTypes.h"
#include "platform/x11/X11Pasteboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <vector>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// Runs xclip to copy the data and returns only once the board's own change count has moved, so a
// read that follows meets the new copy and not the one before. False means xclip did not start,
// ran past 30 s, or the change went unseen for 5 s.
bool copyWithXclip(X11Pasteboard &board, const QString &mime, const QByteArray &data)
{
    // Taken before xclip starts: a count read later could already include the copy, and the loop
    // below would then wait its 5 s in vain.
    const qint64 before = board.changeCount();
    QProcess xclip;
    // xclip leaves a background process serving the selection, which inherits these handles; on
    // the null device it holds no pipe to this process open.
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), mime, QStringLiteral("-i")});
    if (!xclip.waitForStarted())
        return false;
    xclip.write(data);
    // xclip reads its input up to the end before it serves it, so without this the wait below
    // would run into its timeout.
    xclip.closeWriteChannel();
    if (!xclip.waitForFinished(30000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (board.changeCount() == before) {
        if (timer.elapsed() > 5000)
            return false;
        QThread::usleep(200);
    }
    return true;
}

// Median milliseconds of reading what xclip copied, over \a rounds copies.
std::optional<double> readMedian(X11Pasteboard &board, const QString &mime, const QByteArray &data, int rounds)
{
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        // A new copy each round gives every sample a newly started owner; the copying itself stays
        // outside the timer.
        if (!copyWithXclip(board, mime, data))
            return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        const auto items = board.readItems(30s);
        const double ms = bench::elapsedMs(timer);
        // A read cut short would look fast, so the size must match; the bytes themselves are not
        // compared.
        if (!items || items->isEmpty() || items->first().representations().first().second.size() != data.size())
            return std::nullopt;
        samples.push_back(ms);
    }
    return bench::median(samples);
}

// Median milliseconds of reading the same small copy again and again: the
// cost of our own round trips once the owner is warm.
std::optional<double> warmMedian(X11Pasteboard &board, int rounds)
{
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!board.readItems(30s))
            return std::nullopt;
        samples.push_back(bench::elapsedMs(timer));
    }
    return bench::median(samples);
}

// Lowercase ASCII, so also valid UTF-8. The i / 97 term shifts the pattern by one letter every 97
// bytes: byte 0 is 'a', byte 1 is 'f' (31 % 26 = 5), byte 97 is 's' (3008 % 26 = 18).
QByteArray payload(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = static_cast<char>('a' + (i * 31 + i / 97) % 26);
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    X11Pasteboard board;
    if (!board.isConnected()) {
        std::fprintf(stderr, "bench_pasteboard: no X display\n");
        return 1;
    }
    const QString text = QStringLiteral("UTF8_STRING");
    const auto small = readMedian(board, text, QByteArrayLiteral("a small copied text, naïve ✓"), 41);
    // Must follow the small copy directly, as it reads whatever the last round left on the
    // clipboard.
    const auto warm = warmMedian(board, 101);
    const auto fiveMb = readMedian(board, text, payload(5 * 1024 * 1024), 5);
    // Only the type name says PNG; the payload is the same letter pattern, which is enough for
    // timing a transfer.
    const auto tenMb = readMedian(board, QStringLiteral("image/png"), payload(10 * 1024 * 1024), 5);
    if (!small || !warm || !fiveMb || !tenMb) {
        std::fprintf(stderr, "bench_pasteboard: a read failed\n");
        return 1;
    }
    bench::report("pasteboard_read_small_text_median", *small, "ms");
    bench::report("pasteboard_read_small_text_repeat_median", *warm, "ms");
    bench::report("pasteboard_read_5mb_text_median", *fiveMb, "ms");
    bench::report("pasteboard_read_10mb_png_median", *tenMb, "ms");
    return 0;
}
