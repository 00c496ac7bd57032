// The lock that keeps a store to one program, on real files.
#include "core/store/StoreLock.h"

#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace quillbox::test {
namespace {

class StoreLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && runtime.isValid());
        paths.runtimeDir = runtime.path();
    }

    TemporaryHome home;
    QTemporaryDir runtime;
    Paths paths = home.paths();
};

TEST_F(StoreLockTest, OneHolderPerStoreUntilItLetsGo)
{
    auto first = std::make_unique<StoreLock>(paths);
    ASSERT_EQ(first->acquire(), StoreLock::Result::Acquired);
    // Outside the store, so a synced store never carries it.
    EXPECT_TRUE(first->lockFilePath().startsWith(runtime.path() + QLatin1Char('/')));

    StoreLock second(paths);
    EXPECT_EQ(second.acquire(), StoreLock::Result::HeldByAnother);
    EXPECT_EQ(second.holder(), QCoreApplication::applicationPid());

    // The same folder reached through a symbolic link is the same store.
    ASSERT_TRUE(QDir().mkpath(paths.applicationSupport()));
    const QString link = home.filePath(QStringLiteral("linked-data"));
    ASSERT_TRUE(QFile::link(paths.dataHome, link));
    Paths viaLink = paths;
    viaLink.dataHome = link;
    EXPECT_EQ(StoreLock(viaLink).acquire(), StoreLock::Result::HeldByAnother);

    // Another store is another lock.
    Paths other = paths;
    other.dataHome = home.filePath(QStringLiteral("other-data"));
    EXPECT_EQ(StoreLock(other).acquire(), StoreLock::Result::Acquired);

    first.reset();
    EXPECT_EQ(StoreLock(paths).acquire(), StoreLock::Result::Acquired);
}

// Without a private runtime folder (su, ssh, cron) the locks go to a folder
// of the user's own home: a name in the temporary folder is anyone's to take
// first, and a program without its locks would share its store with another.
TEST_F(StoreLockTest, WithoutAPrivateRuntimeFolderTheLocksStayPrivateWhateverOthersPlant)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray savedTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QString planted = temporary.path() + QStringLiteral("/quillbox-") + QString::number(::getuid());
    const auto groupOrOthers =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

    // Taken by someone else: here a folder everyone may write to, then a link.
    ASSERT_TRUE(QDir().mkdir(planted));
    ASSERT_TRUE(QFile::setPermissions(planted, QFile::permissions(planted) | QFile::WriteOther | QFile::ExeOther));
    for (const QString &runtimeDir : {QString(), home.filePath(QStringLiteral("open-runtime"))}) {
        paths.runtimeDir = runtimeDir;
        if (!runtimeDir.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(runtimeDir));
            ASSERT_TRUE(QFile::setPermissions(runtimeDir, QFile::permissions(runtimeDir) | QFile::ReadOther));
        }
        auto lock = std::make_unique<StoreLock>(paths);
        ASSERT_EQ(lock->acquire(), StoreLock::Result::Acquired) << qPrintable(runtimeDir);
        EXPECT_TRUE(lock->lockFilePath().startsWith(paths.applicationState() + QLatin1Char('/')))
            << qPrintable(lock->lockFilePath());
        const QString folder = QFileInfo(lock->lockFilePath()).path();
        EXPECT_EQ(QFile::permissions(folder) & groupOrOthers, QFile::Permissions());
        // The same folder for every start, so a second start finds the first's lock.
        EXPECT_EQ(StoreLock(paths).acquire(), StoreLock::Result::HeldByAnother);
    }
    EXPECT_TRUE(QDir(planted).isEmpty());
    ASSERT_TRUE(QDir().rmdir(planted));
    ASSERT_TRUE(QFile::link(runtime.path(), planted));
    paths.runtimeDir.clear();
    EXPECT_EQ(StoreLock(paths).acquire(), StoreLock::Result::Acquired);
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());

    // A home where nothing can be made leaves the temporary folder, only when it is private.
    ASSERT_TRUE(QFile::remove(planted));
    Paths noState = paths;
    noState.stateHome = home.filePath(QStringLiteral("a-file"));
    {
        QFile file(noState.stateHome);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        StoreLock lock(noState);
        EXPECT_EQ(lock.acquire(), StoreLock::Result::Acquired);
        EXPECT_TRUE(lock.lockFilePath().startsWith(planted + QLatin1Char('/')));
    }
    ASSERT_TRUE(QFile::setPermissions(planted, QFile::permissions(planted) | QFile::WriteOther | QFile::ExeOther));
    StoreLock refused(noState);
    EXPECT_EQ(refused.acquire(), StoreLock::Result::Failed);
    EXPECT_TRUE(refused.lockFilePath().isEmpty());

    if (savedTmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmpdir);
}

} // namespace
} // namespace quillbox::test
