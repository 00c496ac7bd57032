// Store figures: writing and reading a full set, and start-up to a usable
// store of 100 full sets with the memory it takes.
#include "BenchReport.h"
#include "BenchStore.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

using namespace quillbox;

namespace {

// One flat colour compresses well, so the encoded bytes are far fewer than the raw pixels (1200 x
// 800 x 4 = 3.84 MB).
QByteArray pngOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return bench::pngBytes(image);
}

// The two images are encoded once and reused on later calls; the callback ignores its index, so
// each image clipboard it supplies has the same bytes.
ClipboardList fullSet()
{
    static const QByteArray thumb = pngOf(160, 80);
    static const QByteArray big = pngOf(1200, 800);
    return bench::fullSetWith([](int) { return std::pair {ClipboardEntry(thumb), big}; });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const Paths paths = bench::pathsUnder(home);

    std::vector<double> writes, reads;
    {
        // This store lives only in this block, so the start-up measured later begins with a new
        // one that has to load from the files.
        bench::BenchStore store(paths);
        ClipboardSetManager &manager = store.manager;
        manager.doSaveClipboardsOn();
        const ClipboardList set = fullSet();
        for (int round = 0; round < 5; ++round) {
            ClipboardList copy = set;
            // The write takes this path and the read below takes the bare name; both must lead to
            // the same folder for the 99 clipboards to come back.
            const QString folder = manager.filePathForClipboardSet(QStringLiteral("bench%1").arg(round));
            QElapsedTimer timer;
            timer.start();
            manager.writeClipboards(copy, folder);
            writes.push_back(bench::elapsedMs(timer));
            timer.restart();
            const ClipboardList read = manager.savedClipboardsForName(QStringLiteral("bench%1").arg(round));
            reads.push_back(bench::elapsedMs(timer));
            if (read.size() != 99)
                return 1;
            // Done outside both timings, and before the 100 sets are written for the start-up
            // figure.
            QDir(folder).removeRecursively();
        }
        // 100 full sets for the start-up figure.
        bench::writeSets(
            store, 100, [&set](int) { return set; }, QStringLiteral("Set50"));
    }
    bench::report("store_write_full_set_ms", bench::median(writes), "ms");
    bench::report("store_read_full_set_ms", bench::median(reads), "ms");

    // The encoded images are still held at this point, so the growth figure leaves them out.
    const double before = bench::residentMb();
    QElapsedTimer timer;
    timer.start();
    // Built with the timer already running: the start-up figure covers constructing the store as
    // well as opening it.
    bench::BenchStore opened(paths);
    ClipboardSetManager &manager = opened.manager;
    if (manager.openStore() != ClipboardSetManager::OpenResult::Opened || manager.clipboards().size() != 99)
        return 1;
    bench::report("store_startup_100_sets_ms", bench::elapsedMs(timer), "ms");
    bench::report("store_resident_after_open_mb", bench::residentMb(), "MB");
    bench::report("store_resident_growth_on_open_mb", bench::residentMb() - before, "MB");

    // A sets information file of 100,000 empty sets: reading it is linear.
    {
        SetsInfo many = SetsInfo::fresh();
        // Adds Many1 to Many99999, which is 99,999 sets; with the one that fresh() brings, that
        // makes the 100,000 checked below.
        for (int i = 1; i < 100000; ++i)
            many.sets.append(ClipboardSet::named(QStringLiteral("Many%1").arg(i)));
        // The last set in the list is the current one, so a search for it from the front passes
        // all the others.
        many.current = QStringLiteral("Many99999");
        // Replaces the information file of the 100 sets in the same home, so the figures that need
        // those sets have to be taken before this.
        opened.files.archive(many.toCbor(), manager.setsInfoPath());
        bench::BenchStore manyStore(paths);
        // Restarted after the store is constructed, so unlike the start-up figure this one times
        // openStore() and the size check alone.
        timer.restart();
        if (manyStore.manager.openStore() != ClipboardSetManager::OpenResult::Opened ||
            manyStore.manager.gClipboardSets().size() != 100000)
            return 1;
        bench::report("store_open_100000_sets_ms", bench::elapsedMs(timer), "ms");
    }
    return 0;
}
