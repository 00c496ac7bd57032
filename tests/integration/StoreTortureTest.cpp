#include "StoreFixture.h"
#include "TortureSeed.h"

#include <QCborArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <random>

namespace quillbox::test {
namespace {

constexpr int kKills = 200;
// Small, so that most saves also trim and delete files.
constexpr int kSaveCount = 20;

QStringList journalLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeLast(); // empty, or a line cut short by the kill
    return lines;
}

QString nameOf(const ClipboardEntry &record)
{
    return record.hasLabel() ? record.label() : record.displayText();
}

/// What a killed writer may leave behind must still be a whole store: every
/// file decodes, and every file a record names exists.
void expectWholeStore(const Paths &paths, const QStringList &journal, int saveCount)
{
    StoreInstance reader {paths};
    ASSERT_EQ(reader.manager->openStore(), ClipboardSetManager::OpenResult::Opened);
    ASSERT_NE(reader.manager->setsInfo(), nullptr);

    // savedClipboardsForName() reads a broken metadata file as an empty set;
    // a torn write must not pass for that.
    const QString folder = reader.manager->filePathForClipboardSet(QStringLiteral("Main"));
    const std::optional<QCborValue> metadata = reader.files.unarchive(folder + QStringLiteral("/metadata"));
    ASSERT_TRUE(metadata && metadata->isArray()) << "metadata does not decode";
    ASSERT_EQ(metadata->toArray().size(), reader.manager->clipboards().size());

    QSet<QString> loaded;
    for (ClipboardEntry &record : reader.manager->clipboards()) {
        const QString name = nameOf(record);
        loaded.insert(name);
        ASSERT_TRUE(record.itemsPath()) << qPrintable(name) << " was saved without its items file";
        EXPECT_TRUE(QFileInfo::exists(*reader.files.fileInCurrentSet(*record.itemsPath())))
            << qPrintable(name) << " names a missing items file";
        EXPECT_TRUE(reader.files.getItemsFromPathIfNeeded(record)) << qPrintable(name);
        if (record.toolTipImagePath() && !record.toolTipImagePath()->isEmpty()) {
            const std::optional<QString> preview = reader.files.fileInCurrentSet(*record.toolTipImagePath());
            ASSERT_TRUE(preview);
            EXPECT_TRUE(reader.files.unarchive(*preview)) << qPrintable(name) << " names a missing preview";
        }
    }
    // Older clipboards were trimmed away; the newest must all be there, less
    // the slots taken by clipboards saved just before a kill cut their journal line.
    const QSet<QString> journaled(journal.cbegin(), journal.cend());
    const qsizetype unjournaled =
        std::count_if(loaded.cbegin(), loaded.cend(), [&](const QString &name) { return !journaled.contains(name); });
    const qsizetype required = std::max<qsizetype>(0, saveCount - unjournaled);
    for (qsizetype i = std::max<qsizetype>(0, journal.size() - required); i < journal.size(); ++i)
        EXPECT_TRUE(loaded.contains(journal.at(i))) << qPrintable(journal.at(i)) << " was saved but is gone";
}

// A client writes clipboards through the background writer and is killed at
// random moments, again and again on the same store, so damage would add up.
TEST(StoreTortureTest, SurvivesBeingKilledWhileSaving)
{
    TemporaryHome home;
    {
        StoreInstance creator {home.paths()};
        creator.createAndOpen();
    }
    const QString journal = home.filePath(QStringLiteral("journal"));
    const int saveCount = kSaveCount;

    const unsigned seed = tortureSeed();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(5, 60);

    QElapsedTimer elapsed;
    elapsed.start();
    int next = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess client;
        client.start(
            QStringLiteral(QUILLBOX_TORTURE_CLIENT), {journal, QString::number(next), QString::number(saveCount)});
        ASSERT_TRUE(client.waitForStarted(10000));
        // The delay counts from the open store, not from process start-up.
        ASSERT_TRUE(client.waitForReadyRead(10000)) << "client did not open the store after kill " << kill;
        ASSERT_EQ(client.readLine().trimmed(), QByteArray("open"));
        // On a loaded or sanitized build a save can outlast every random
        // delay; every fifth run first lets one save finish, so trimming
        // and deleting files always take part.
        if (kill % 5 == 0) {
            const qsizetype before = journalLines(journal).size();
            QElapsedTimer grown;
            grown.start();
            while (journalLines(journal).size() == before && grown.elapsed() < 10000)
                QThread::msleep(2);
        }
        QThread::msleep(static_cast<unsigned long>(delay(random)));
        client.kill();
        ASSERT_TRUE(client.waitForFinished(10000));
        ASSERT_EQ(client.exitStatus(), QProcess::CrashExit) << "client stopped by itself: " << client.exitCode();

        const QStringList lines = journalLines(journal);
        expectWholeStore(home.paths(), lines, saveCount);
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "after kill " << kill << " (seed " << seed << ")";
            return;
        }
        // Numbers stay unique even for a record saved but not yet journaled.
        next += 100000;
    }
    const QStringList lines = journalLines(journal);
    std::printf("%d kills, %lld clipboards saved, %lld ms\n", kKills, static_cast<long long>(lines.size()),
        static_cast<long long>(elapsed.elapsed()));
    // Enough saves completed that trimming took part.
    EXPECT_GT(lines.size(), saveCount);
}

} // namespace
} // namespace quillbox::test
