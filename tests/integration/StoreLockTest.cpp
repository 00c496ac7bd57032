// The lock that keeps a store to one program, on real files.
#include "core/store/StoreLock.h"

#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

TEST_F(StoreLockTest, WithoutARuntimeFolderOnlyAPrivateTemporaryFolderIsUsed)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray savedTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    paths.runtimeDir.clear();
    const QString folder = temporary.path() + QStringLiteral("/quillbox-") + QString::number(::getuid());

    {
        StoreLock lock(paths);
        EXPECT_EQ(lock.acquire(), StoreLock::Result::Acquired);
        EXPECT_TRUE(lock.lockFilePath().startsWith(folder + QLatin1Char('/')));
        EXPECT_EQ(QFile::permissions(folder) &
                (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                    QFile::ExeOther),
            QFile::Permissions());
    }

    // Anyone may create that name first: a link planted there is refused.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(runtime.path(), folder));
    StoreLock planted(paths);
    EXPECT_EQ(planted.acquire(), StoreLock::Result::Failed);
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());

    // A folder others may write to is refused too.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOther | QFile::ExeOther));
    EXPECT_EQ(StoreLock(paths).acquire(), StoreLock::Result::Failed);

    if (savedTmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmpdir);
}

} // namespace
} // namespace quillbox::test
