// An operation on the whole store killed at random moments, again and again
// on the same store: after the next start's recovery the store is always
// wholly in its old form or wholly in its new one, with every clipboard.
#include "StoreCryptFixture.h"
#include "core/encryption/StoreCryptJournal.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <random>

namespace quillbox::test {
namespace {

constexpr int kKills = 120;

/// The store's form: plain, or sealed with one of the passwords.
struct Form
{
    QString password; ///< empty: plain
    bool operator==(const Form &) const = default;
};

TEST(StoreCryptKillTest, AKilledOperationLeavesOneWholeFormThatTheNextStartFinishes)
{
    TemporaryHome home;
    QString root;
    {
        StoreInstance store {home.paths()};
        fillStore(store);
        root = store.manager->storeRoot();
    }
    const std::optional<StoreContents> expected = readStore(home.paths(), nullptr);
    ASSERT_TRUE(expected);

    const QStringList passwords {QStringLiteral("first"), QStringLiteral("second")};
    const QString dash = QStringLiteral("-");
    Form form; // plain
    const auto argumentsFor = [&](int round) -> std::pair<QStringList, Form> {
        if (form.password.isEmpty())
            return {{root, dash, passwords.at(round % 2)}, Form {passwords.at(round % 2)}};
        if (round % 3 == 0)
            return {{root, form.password, dash}, Form {}};
        const QString other = form.password == passwords.at(0) ? passwords.at(1) : passwords.at(0);
        return {{root, form.password, other}, Form {other}};
    };
    // Kills are timed from the moment the operation starts, so that they
    // fall on it rather than on the program's start-up.
    const auto runClient = [](const QStringList &arguments, std::optional<qint64> killAfterMicroseconds) {
        QProcess client;
        client.start(QStringLiteral(QUILLBOX_CRYPT_CLIENT), arguments);
        EXPECT_TRUE(client.waitForStarted(30'000));
        EXPECT_TRUE(client.waitForReadyRead(30'000));
        QElapsedTimer timer;
        timer.start();
        if (killAfterMicroseconds) {
            QThread::usleep(static_cast<unsigned long>(*killAfterMicroseconds));
            ::kill(static_cast<pid_t>(client.processId()), SIGKILL);
        }
        EXPECT_TRUE(client.waitForFinished(60'000));
        const qint64 microseconds = timer.nsecsElapsed() / 1000;
        return std::pair(client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1, microseconds);
    };

    // How long one whole operation takes here: kills are spread over that
    // and a little beyond.
    auto [calibration, encrypted] = argumentsFor(0);
    const auto [exitCode, duration] = runClient(calibration, std::nullopt);
    ASSERT_EQ(exitCode, 0);
    const qint64 span = std::max<qint64>(duration * 5 / 4, 1000);
    form = encrypted;

    std::mt19937 random(20261217);
    std::uniform_int_distribution<qint64> moment(0, span);
    int interrupted = 0;
    int oldForms = 0;
    int newForms = 0;
    for (int round = 1; round <= kKills; ++round) {
        SCOPED_TRACE(round);
        const auto [arguments, next] = argumentsFor(round);
        runClient(arguments, moment(random));

        // What the next start does before it opens the store.
        const StoreCryptJournal::Recovery recovery = StoreCryptJournal(root).recover();
        ASSERT_NE(recovery, StoreCryptJournal::Recovery::Failed);
        interrupted += recovery != StoreCryptJournal::Recovery::Nothing ? 1 : 0;
        const bool sealed = QFileInfo::exists(root + QStringLiteral("/setsInfo.kdx"));
        ASSERT_NE(sealed, QFileInfo::exists(root + QStringLiteral("/setsInfo")));
        const auto opensAs = [&](const Form &candidate) {
            if (candidate.password.isEmpty() == sealed)
                return false;
            const TestCipher cipher(candidate.password.isEmpty() ? dash : candidate.password);
            return readStore(home.paths(), candidate.password.isEmpty() ? nullptr : &cipher.crypt) == expected;
        };
        if (opensAs(next)) {
            form = next;
            ++newForms;
        } else {
            ASSERT_TRUE(opensAs(form)) << "the store is in neither form, or lost clipboards";
            ++oldForms;
        }
        // Whichever form: no file of the other one is left in the store.
        for (const QString &file : filesBelow(root)) {
            const bool plainData =
                !file.endsWith(StoreFiles::EncryptedSuffix) && QFileInfo(root + QLatin1Char('/') + file).size() > 0;
            ASSERT_TRUE(sealed ? !plainData : !file.endsWith(StoreFiles::EncryptedSuffix)) << qPrintable(file);
        }
    }
    // The moments must have fallen before, during and after operations.
    EXPECT_GT(oldForms, 0);
    EXPECT_GT(newForms, 0);
    EXPECT_GT(interrupted, 0);
    std::printf("killed %d times: %d in the old form, %d in the new, %d recovered by the next start\n", kKills,
        oldForms, newForms, interrupted);
}

} // namespace
} // namespace quillbox::test
