// Encrypting and decrypting a whole store of 100 sets of 99 clipboards (20
// of each set pictures): time and throughput of each operation, beside the
// same files only copied (what the disk allows) and only sealed in memory
// (what the cipher allows).
#include "BenchReport.h"
#include "BenchStore.h"
#include "core/crypto/VXCrypt.h"
#include "core/encryption/StoreCrypter.h"
#include "core/files/PrivateFiles.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/Paths.h"
#include "platform/fake/FakeKeychain.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <unistd.h>

using namespace quillbox;

namespace {

// A photograph compresses badly: noise stands in for one, about 100 KB.
QByteArray picture(int seed)
{
    QImage image(200, 150, QImage::Format_RGB32);
    // Seeding from the argument gives the same pixels on each run.
    QRandomGenerator random(static_cast<quint32>(seed));
    // An RGB32 pixel is one quint32, so a row takes 200 random values straight into its scan line.
    for (int y = 0; y < image.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), image.width());
    return bench::pngBytes(image);
}

ClipboardList fullSet(int set)
{
    return bench::fullSetWith([set](int i) {
        // Seeds are spaced by 100 per set, so with i below 100 no two pictures share one: picture
        // 7 gets seed 307 in set 3 and 407 in set 4.
        return std::pair {ClipboardEntry(QStringLiteral("picture %1").arg(i)), picture(set * 100 + i)};
    });
}

// Walks the tree in no particular order; without QDir::Hidden the iterator passes over hidden
// files.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

double sizeMb(const QStringList &files)
{
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(file).size();
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const Paths paths = bench::pathsUnder(home);
    QString root;
    {
        // The store object lives only in this block. Its root is copied out, as the later steps
        // reach the files by path.
        bench::BenchStore store(paths);
        store.manager.doSaveClipboardsOn();
        bench::writeSets(store, 100, fullSet);
        root = store.manager.storeRoot();
    }
    const QStringList plainFiles = filesBelow(root);
    // Measured while the files are plain and used for each throughput below, so all the figures
    // refer to the same amount of data.
    const double storeMb = sizeMb(plainFiles);
    bench::report("store_crypt_files", static_cast<double>(plainFiles.size()), "files");
    bench::report("store_crypt_store_size", storeMb, "MB");

    // What the disk allows: every file read and written again, synced, as the
    // operation writes them.
    {
        const QString copy = home.filePath(QStringLiteral("copy"));
        QElapsedTimer timer;
        timer.start();
        for (const QString &file : plainFiles) {
            // The path relative to the root keeps the store's subfolders in the copy, and each
            // folder must exist before its file is written.
            const QString target = copy + QLatin1Char('/') + QDir(root).relativeFilePath(file);
            PrivateFiles::makeFolder(QFileInfo(target).path());
            const FileRead read = PrivateFiles::read(file, StoreFiles::kMaxFileSize);
            if (!read.ok() || !PrivateFiles::write(target, read.data))
                return 1;
        }
        const double seconds = bench::elapsedMs(timer) / 1000.0;
        bench::report("store_copy_s", seconds, "s");
        bench::report("store_copy_throughput", storeMb / seconds, "MB/s");
        QDir(copy).removeRecursively();
    }

    FakeKeychain keychain;
    VXCrypt crypt(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain);
    // What the cipher allows: every file sealed and opened in memory.
    {
        // Sets the key for both directions, since the loop below seals and opens.
        if (!crypt.setKeyFrom(QStringLiteral("bench password"), true) ||
            !crypt.setKeyFrom(QStringLiteral("bench password"), false))
            return 1;
        // Read into memory before the timer starts, so no disk time counts.
        std::vector<QByteArray> contents;
        for (const QString &file : plainFiles)
            contents.push_back(PrivateFiles::read(file, StoreFiles::kMaxFileSize).data);
        (void)crypt.decrypt(*crypt.encrypt(contents.front())); // derives the opening key outside the timing
        QElapsedTimer timer;
        timer.start();
        // Each content is sealed and opened but its size counts once: 100 MB taking 2 s for both
        // reports 50 MB/s.
        for (const QByteArray &content : contents) {
            if (!crypt.decrypt(*crypt.encrypt(content)))
                return 1;
        }
        bench::report("store_cipher_only_throughput", storeMb / (bench::elapsedMs(timer) / 1000.0), "MB/s");
    }

    ::sync();
    // The sync before the timer writes out pending data, which would otherwise compete with the
    // timed operation for the disk.
    QElapsedTimer timer;
    timer.start();
    // The flag tells whether the store is sealed now: false here, true for the decryption below,
    // which depends on this step having succeeded.
    if (!StoreCrypter(crypt, root).decryptThenEncryptWith(false, QStringLiteral("bench password")))
        return 1;
    double seconds = bench::elapsedMs(timer) / 1000.0;
    bench::report("store_encrypt_s", seconds, "s");
    bench::report("store_encrypt_throughput", storeMb / seconds, "MB/s");

    ::sync();
    timer.restart();
    if (!StoreCrypter(crypt, root).decryptThenEncryptWith(true, QString()))
        return 1;
    seconds = bench::elapsedMs(timer) / 1000.0;
    bench::report("store_decrypt_s", seconds, "s");
    bench::report("store_decrypt_throughput", storeMb / seconds, "MB/s");
    // The round trip must leave as many files as it found; a different count ends the run with
    // status 1.
    return filesBelow(root).size() == plainFiles.size() ? 0 : 1;
}
