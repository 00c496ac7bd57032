// Costs of the store cipher: one key derivation at the shipped iteration
// count, and sealing and opening a large items file.
#include "BenchReport.h"
#include "core/crypto/VXCrypt.h"
#include "platform/fake/FakeKeychain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <vector>

using namespace quillbox;

// Times five key derivations and reports their median, then seals and opens one 10 MiB buffer
// twenty times and turns each median into a throughput. One cipher object does both halves, so
// each opening reads what the sealing just before it produced. A null key, a failed key setup, or
// an opened result that is absent or of the wrong size ends the run with exit code 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    std::vector<double> derivations;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const SecureBytes key =
            VXCrypt::deriveKey("a typical passphrase", QByteArray(16, 's'), VXCrypt::kDefaultIterations);
        derivations.push_back(bench::elapsedMs(timer));
        if (key.isNull())
            return 1;
    }
    bench::report("pbkdf2_sha256_600k_derivation", bench::median(derivations), "ms");

    FakeKeychain keychain;
    VXCrypt crypt(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain);
    if (!crypt.setKeyFrom(QStringLiteral("pw"), true) || !crypt.setKeyFrom(QStringLiteral("pw"), false))
        return 1;
    constexpr qsizetype kSize = 10 * 1024 * 1024;
    QByteArray plain(kSize, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, and 10485760 / 4 = 2621440 words fill the
    // buffer exactly.
    QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(plain.data()), kSize / 4);
    (void)crypt.decrypt(*crypt.encrypt(plain)); // derives the opening key outside the timings

    std::vector<double> seal, open;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<QByteArray> sealed = crypt.encrypt(plain);
        seal.push_back(bench::elapsedMs(timer));
        timer.restart();
        const std::optional<QByteArray> opened = crypt.decrypt(*sealed);
        open.push_back(bench::elapsedMs(timer));
        // Checked after both readings are taken, so it adds nothing to them.
        if (!opened || opened->size() != kSize)
            return 1;
    }
    const double megabytes = static_cast<double>(kSize) / (1024.0 * 1024.0);
    // The median is in milliseconds, hence the division: 20 ms gives 10 / 0.02 = 500 MB/s.
    bench::report("aes256gcm_encrypt_10MB", megabytes / (bench::median(seal) / 1000.0), "MB/s");
    bench::report("aes256gcm_decrypt_10MB", megabytes / (bench::median(open) / 1000.0), "MB/s");
    return 0;
}
