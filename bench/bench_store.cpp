// Store figures: writing and reading a full set, and start-up to a usable
// store of 100 full sets with the memory it takes.
#include "BenchReport.h"
#include "core/preferences/PreferenceValues.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/Paths.h"
#include "platform/fake/FakeSystemLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

using namespace quillbox;

namespace {

class NullClock final : public Clock
{
public:
    [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    TimerId scheduleAfter(std::chrono::seconds, Callback) override { return 1; }
    void cancel(TimerId) override { }
};

QByteArray pngOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

ClipboardList fullSet()
{
    static const QByteArray thumb = pngOf(160, 80);
    static const QByteArray big = pngOf(1200, 800);
    ClipboardList list;
    for (int i = 0; i < 99; ++i) {
        PasteboardItem item;
        ClipboardEntry entry;
        if (i % 5 == 0) { // 20 images
            entry = ClipboardEntry(thumb);
            item.setData(QStringLiteral("public.png"), big);
        } else {
            const QString text = QStringLiteral("clipboard text number %1 ").arg(i).repeated(20);
            entry = ClipboardEntry(text);
            item.setData(QStringLiteral("public.utf8-plain-text"), text.toUtf8());
        }
        entry.setItems(ClipboardItems(QList<ClipboardItem> {item}));
        entry.setToolTipImagePath(QString());
        list.append(entry);
    }
    return list;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const Paths paths = Paths::fromEnvironment();
    FakeSystemLog log;
    NullClock clock;
    PreferenceValues preferences;
    preferences.saveClipboards = true;

    std::vector<double> writes, reads;
    {
        StoreFiles files;
        ClipboardSetManager manager(paths, files, preferences, log, clock);
        manager.doSaveClipboardsOn();
        const ClipboardList set = fullSet();
        for (int round = 0; round < 5; ++round) {
            ClipboardList copy = set;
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
            QDir(folder).removeRecursively();
        }
        // 100 full sets for the start-up figure.
        SetsInfo info = SetsInfo::fresh();
        for (int i = 1; i < 100; ++i)
            info.sets.append(ClipboardSet::named(QStringLiteral("Set%1").arg(i)));
        info.current = QStringLiteral("Set50");
        for (const ClipboardSet &s : std::as_const(info.sets)) {
            ClipboardList copy = set;
            manager.writeClipboards(copy, manager.filePathForClipboardSet(s.name));
        }
        files.archive(info.toCbor(), manager.setsInfoPath());
    }
    bench::report("store_write_full_set_ms", bench::median(writes), "ms");
    bench::report("store_read_full_set_ms", bench::median(reads), "ms");

    const double before = residentMb();
    QElapsedTimer timer;
    timer.start();
    StoreFiles files;
    ClipboardSetManager manager(paths, files, preferences, log, clock);
    if (manager.openStore() != ClipboardSetManager::OpenResult::Opened || manager.clipboards().size() != 99)
        return 1;
    bench::report("store_startup_100_sets_ms", bench::elapsedMs(timer), "ms");
    bench::report("store_resident_after_open_mb", residentMb(), "MB");
    bench::report("store_resident_growth_on_open_mb", residentMb() - before, "MB");

    // A sets information file of 100,000 empty sets: reading it is linear.
    {
        SetsInfo many = SetsInfo::fresh();
        for (int i = 1; i < 100000; ++i)
            many.sets.append(ClipboardSet::named(QStringLiteral("Many%1").arg(i)));
        many.current = QStringLiteral("Many99999");
        files.archive(many.toCbor(), manager.setsInfoPath());
        StoreFiles manyFiles;
        ClipboardSetManager manyManager(paths, manyFiles, preferences, log, clock);
        timer.restart();
        if (manyManager.openStore() != ClipboardSetManager::OpenResult::Opened ||
            manyManager.gClipboardSets().size() != 100000)
            return 1;
        bench::report("store_open_100000_sets_ms", bench::elapsedMs(timer), "ms");
    }
    return 0;
}
