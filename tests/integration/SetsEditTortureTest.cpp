/*
 * Builds a store with "Main" and four more sets, then lets a client process rename and reorder
 * them without pause and kills it 120 times. After each kill the store is opened afresh and the
 * clipboards are compared set by set. Names and order may differ after a kill, but the clipboards
 * of one set must stay together. The same store is used throughout, so each client starts from
 * what the last kill left.
 */
#include "StoreFixture.h"
#include "TortureSeed.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <random>

namespace quillbox::test {
namespace {

constexpr int kKills = 120;
constexpr int kSets = 4;

// Each set's clipboards, sorted, as a program opening the store finds them.
QSet<QString> groups(const Paths &paths, QStringList *names)
{
    StoreInstance reader {paths};
    EXPECT_EQ(reader.manager->openStore(), ClipboardSetManager::OpenResult::Opened);
    QSet<QString> found;
    for (const ClipboardSet &set : reader.manager->gClipboardSets()) {
        names->append(set.name);
        QStringList clipboards = texts(reader.manager->savedClipboardsForName(set.name));
        clipboards.sort();
        // One string stands for one set, such as "0-0,0-1,0-2" for the first one added. The set's
        // name is left out because the client keeps moving names between sets.
        found.insert(clipboards.join(QLatin1Char(',')));
    }
    return found;
}

// A program renaming and reordering the sets is killed at random moments,
// again and again on the same store: every set must keep its clipboards.
TEST(SetsEditTortureTest, SurvivesBeingKilledWhileRenamingAndReordering)
{
    TemporaryHome home;
    QSet<QString> expected;
    {
        StoreInstance creator {home.paths()};
        creator.preferences.saveCount = 50;
        creator.createAndOpen();
        creator.capture(QStringLiteral("main"));
        creator.saveNow();
        expected.insert(QStringLiteral("main"));
        for (int s = 0; s < kSets; ++s) {
            const QString name = QStringLiteral("Set %1").arg(s);
            creator.addSet(name);
            creator.manager->ClipboardsSetsMakeCurrent(name, false);
            QStringList clipboards;
            for (int c = 0; c < 3; ++c) {
                clipboards.append(QStringLiteral("%1-%2").arg(s).arg(c));
                creator.capture(clipboards.last());
            }
            creator.saveNow();
            clipboards.sort();
            expected.insert(clipboards.join(QLatin1Char(',')));
        }
    }

    const unsigned seed = tortureSeed();
    std::mt19937 random(seed);
    // Microseconds, so a kill falls up to 40 ms after the client reports its store open.
    std::uniform_int_distribution<int> delay(0, 40000);

    QSet<QString> orders;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess client;
        client.start(QStringLiteral(QUILLBOX_SETS_EDIT_CLIENT), {});
        ASSERT_TRUE(client.waitForStarted(10000));
        ASSERT_TRUE(client.waitForReadyRead(10000)) << "client did not open the store after kill " << kill;
        ASSERT_EQ(client.readLine().trimmed(), QByteArray("open"));
        QThread::usleep(static_cast<unsigned long>(delay(random)));
        client.kill();
        ASSERT_TRUE(client.waitForFinished(10000));
        // A client that gives up by itself returns 1 and counts as a normal exit; only the kill
        // gives CrashExit.
        ASSERT_EQ(client.exitStatus(), QProcess::CrashExit) << "client stopped by itself: " << client.exitCode();

        QStringList names;
        EXPECT_EQ(groups(home.paths(), &names), expected) << "after kill " << kill << " (seed " << seed << ")";
        // The QSet merges equal groups, so the number of names is what reveals a duplicated set.
        ASSERT_EQ(names.size(), kSets + 1);
        orders.insert(names.join(QLatin1Char(',')));
        if (::testing::Test::HasFailure())
            return;
    }
    // The kills fell at different points of the edits.
    EXPECT_GT(orders.size(), 1);
}

} // namespace
} // namespace quillbox::test
