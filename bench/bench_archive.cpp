// Store file throughput: a set's metadata of 1,000 text records, and one
// 10 MB image items file, written and read through StoreFiles.
#include "BenchReport.h"
#include "core/records/ClipboardEntry.h"
#include "core/store/StoreFiles.h"
#include "platform/PasteboardTypes.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace quillbox;

namespace {

// Each payload is built once in memory as a CBOR value, then written and read back at one path for
// fifteen rounds by the same measuring function. The caller supplies the decoding step, which runs
// inside the read timing, so read figures cover turning the CBOR back into records or items.
// Results are medians, which a single slow round barely moves.
constexpr int kRounds = 15;

QCborValue textRecords(int count)
{
    QCborArray records;
    for (int i = 0; i < count; ++i) {
        ClipboardEntry entry(
            QStringLiteral("Clipboard text number %1, a line of ordinary length to show in the grid").arg(i));
        // The number is padded to four digits, so record 7 gets a path ending in Ab0007 and the
        // paths stay equally long up to 9999.
        entry.setItemsPath(QStringLiteral("/home/user/.local/share/Quillbox/Converted/clipboards/Ab%1")
                               .arg(i, 4, 10, QLatin1Char('0')));
        entry.setToolTipImagePath(QString());
        entry.setNoSave(false);
        entry.setMatchType(4);
        if (i % 10 == 0)
            entry.setLocked(true);
        records.append(entry.toCbor());
    }
    return records;
}

QCborValue imageItems(qsizetype bytes)
{
    // The buffer starts uninitialized and is filled as 32-bit words, so the size must be a
    // multiple of 4: 10 MB is 10,485,760 bytes, or 2,621,440 words. The fixed seed gives the same
    // bytes on every run.
    QByteArray image(bytes, Qt::Uninitialized);
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32 *>(image.data()), bytes / 4);
    return ClipboardItems(QList<ClipboardItem> {ClipboardItem {{PasteboardTypes::Png, image}}}).toCbor();
}

void measure(const char *name, StoreFiles &files, const QCborValue &value, const QString &path,
    const std::function<bool(const QCborValue &)> &consume)
{
    // Encoded once, outside the timers, only to learn the payload's size.
    const double megabytes = static_cast<double>(value.toCbor().size()) / (1024.0 * 1024.0);
    std::vector<double> writes, reads;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (!files.archive(value, path)) {
            std::fprintf(stderr, "%s: write failed\n", name);
            return;
        }
        writes.push_back(bench::elapsedMs(timer));

        // The file has just been written, so this read is normally served from the system's page
        // cache rather than the disk.
        timer.restart();
        const std::optional<QCborValue> read = files.unarchive(path);
        if (!read || !consume(*read)) {
            std::fprintf(stderr, "%s: read failed\n", name);
            return;
        }
        reads.push_back(bench::elapsedMs(timer));
    }
    const double writeMs = bench::median(writes);
    const double readMs = bench::median(reads);
    const std::string prefix(name);
    bench::report((prefix + "_size").c_str(), megabytes, "MB");
    bench::report((prefix + "_write").c_str(), writeMs, "ms");
    // Milliseconds become seconds first: 10 MB in 20 ms is 10 / 0.02 = 500 MB/s.
    bench::report((prefix + "_write_throughput").c_str(), megabytes / (writeMs / 1000.0), "MB/s");
    bench::report((prefix + "_read").c_str(), readMs, "ms");
    bench::report((prefix + "_read_throughput").c_str(), megabytes / (readMs / 1000.0), "MB/s");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    StoreFiles files;
    files.setCurrentClipboardSetPath(dir.path());

    // Reading a set means decoding every record too, as the set manager will.
    measure("archive_metadata_1000_text_records", files, textRecords(1000), dir.filePath(QStringLiteral("metadata")),
        [](const QCborValue &value) {
            // Decoding stops at the first bad record, which ends the measurement without a report.
            for (const QCborValue &record : value.toArray()) {
                if (!ClipboardEntry::fromCbor(record))
                    return false;
            }
            return true;
        });
    measure("archive_items_10mb_image", files, imageItems(10 * 1024 * 1024), dir.filePath(QStringLiteral("Img123")),
        [](const QCborValue &value) { return ClipboardItems::fromCbor(value).has_value(); });
    return 0;
}
