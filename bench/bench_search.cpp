// Searching 100 sets of 99 clipboards (five of each set 100 KB of text) for a
// word as the user types it: the time from each keystroke to its answer, and
// the longest the main thread was kept from its event loop meanwhile.
#include "BenchReport.h"
#include "BenchStore.h"
#include "core/search/ClipboardSearch.h"
#include "core/search/SearchCorpus.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

using namespace quillbox;

namespace {

constexpr int kSets = 100;
constexpr int kClipboards = 99;
// Typed at a quick typist's pace.
constexpr int kKeystrokeIntervalMs = 120;
const QString kWord = QStringLiteral("quokka");

/// Filler without the letters of the word's first keystroke, so every
/// prefix has to be looked for through all sets.
QString filler(int seed, qsizetype length)
{
    static const QStringList words {QStringLiteral("lorem"), QStringLiteral("ipsum"), QStringLiteral("dolor"),
        QStringLiteral("sit"), QStringLiteral("amet"), QStringLiteral("consectetur"), QStringLiteral("adipiscing"),
        QStringLiteral("elit"), QStringLiteral("sed"), QStringLiteral("do"), QStringLiteral("eiusmod")};
    QString text;
    text.reserve(length + 16);
    for (int i = seed; text.size() < length; ++i)
        text += words.at(i % words.size()) + QLatin1Char(i % 13 == 0 ? '\n' : ' ');
    return text;
}

ClipboardList setOf(int set)
{
    ClipboardList list;
    for (int i = 0; i < kClipboards; ++i) {
        QString text = filler(set * kClipboards + i, i % 20 == 0 ? 100 * 1024 : 300);
        // The one clipboard holding the word: near the end of a big text in
        // the set the search reaches last.
        if (set == kSets / 2 - 1 && i == 80)
            text.insert(text.size() - 50, QLatin1Char(' ') + kWord + QLatin1Char(' '));
        ClipboardEntry entry(text);
        entry.setToolTipImagePath(QString());
        list.append(entry);
    }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const Paths paths = bench::pathsUnder(home);
    bench::BenchStore store(paths);
    ClipboardSetManager &manager = store.manager;
    manager.doSaveClipboardsOn();
    bench::writeSets(store, kSets, setOf, QStringLiteral("Set50"));
    if (manager.openStore() != ClipboardSetManager::OpenResult::Opened)
        return 1;

    // The main thread's longest time away from its event loop, seen by a
    // timer that wants to run every millisecond.
    double longestBlock = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestBlock = std::max(longestBlock, bench::elapsedMs(sinceTick));
        sinceTick.restart();
    });

    ClipboardSearch search;
    QEventLoop loop;
    bool answered = false;
    bool found = false;
    QObject::connect(&search, &ClipboardSearch::found, [&](const SearchMatch &) {
        answered = found = true;
        loop.quit();
    });
    QObject::connect(&search, &ClipboardSearch::notFound, [&] {
        answered = true;
        found = false;
        loop.quit();
    });

    sinceTick.start();
    ticker.start();
    QElapsedTimer call;
    call.start();
    search.begin(SearchCorpus::fromSets(manager));
    double longestCall = bench::elapsedMs(call);
    // The dialog is on screen a moment before the first key.
    QTimer::singleShot(kKeystrokeIntervalMs, &loop, &QEventLoop::quit);
    loop.exec();

    std::vector<double> steps;
    for (qsizetype typed = 1; typed <= kWord.size(); ++typed) {
        QElapsedTimer step;
        step.start();
        answered = false;
        call.restart();
        search.searchAsTyped(SearchOptions {kWord.left(typed), true, true, false});
        longestCall = std::max(longestCall, bench::elapsedMs(call));
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(60000);
        while (!answered && guard.isActive())
            loop.exec();
        const double ms = bench::elapsedMs(step);
        if (!answered || !found)
            return 2;
        steps.push_back(ms);
        bench::report(qPrintable(QStringLiteral("search_keystroke_%1_ms").arg(typed)), ms, "ms");
        // The rest of the pause before the next key.
        if (ms < kKeystrokeIntervalMs) {
            QTimer::singleShot(kKeystrokeIntervalMs - static_cast<int>(ms), &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    ticker.stop();
    bench::report("search_keystroke_max_ms", *std::max_element(steps.begin(), steps.end()), "ms");
    bench::report("search_keystroke_median_ms", bench::median(steps), "ms");
    bench::report("search_longest_call_on_main_thread_ms", longestCall, "ms");
    bench::report("search_longest_main_thread_block_ms", longestBlock, "ms");

    // A step with every set already read: the scan alone.
    QElapsedTimer scan;
    scan.start();
    answered = false;
    search.searchAsTyped(SearchOptions {QStringLiteral("quokkas"), true, true, false});
    search.searchAsTyped(SearchOptions {QStringLiteral("zzz-not-there"), true, true, false});
    while (!answered)
        loop.exec();
    bench::report("search_full_scan_not_found_ms", bench::elapsedMs(scan), "ms");
    return 0;
}
