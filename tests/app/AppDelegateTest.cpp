#include "app/AppDelegate.h"

#include "FakeClock.h"
#include "PipeWriter.h"
#include "TemporaryHome.h"
#include "core/capture/ClipboardCapture.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"

#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;

/// Keeps each message until the test answers it.
class FakeStartupDialogs final : public StartupDialogs
{
public:
    void inform(const QString &title, const QString &message, std::function<void()> accepted) override
    {
        shown.append({title, message});
        pending = std::move(accepted);
    }
    void accept()
    {
        ASSERT_TRUE(pending);
        std::exchange(pending, {})();
    }
    QList<std::pair<QString, QString>> shown;
    std::function<void()> pending;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

/// The process's file-creation mask for one test: what a desktop session
/// usually has, so that permissions left to it show.
class UsualUmask
{
public:
    UsualUmask()
        : m_saved(::umask(022))
    { }
    ~UsualUmask() { ::umask(m_saved); }
    UsualUmask(const UsualUmask &) = delete;
    UsualUmask &operator=(const UsualUmask &) = delete;

private:
    mode_t m_saved;
};

class AppDelegateTest : public ::testing::Test
{
protected:
    QString prefsPath() const { return home.paths().preferencesFile(QString(AppDelegate::applicationId)); }
    QString storeRoot() const { return home.paths().applicationSupport() + QStringLiteral("/Converted"); }

    void seedPreferences(bool saveClipboards, const QString &dropbox = {})
    {
        VXPrefs prefs(home.paths(), {}, QString(AppDelegate::applicationId));
        prefs.setBool(saveClipboards, QString(Keys::saveClipboards));
        if (!dropbox.isEmpty())
            prefs.setObject(dropbox, QString(Keys::dropboxClipboards));
        ASSERT_TRUE(prefs.synchronize());
    }
    void seedStore()
    {
        StoreFiles files;
        PreferenceValues values;
        values.saveClipboards = true;
        FakeSystemLog log;
        FakeClock storeClock;
        ClipboardSetManager manager(home.paths(), files, values, log, storeClock);
        manager.doSaveClipboardsOn();
    }
    /// The "Main" set as the store on disk holds it.
    QStringList savedTexts()
    {
        StoreFiles files;
        PreferenceValues values;
        values.saveClipboards = true;
        FakeSystemLog log;
        FakeClock storeClock;
        ClipboardSetManager manager(home.paths(), files, values, log, storeClock);
        EXPECT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
        QStringList out;
        for (const ClipboardEntry &entry : manager.savedClipboardsForName(QStringLiteral("Main")))
            out.append(entry.displayText());
        return out;
    }
    void launch()
    {
        delegate = std::make_unique<AppDelegate>(fake.platform(), dialogs, clock);
        delegate->applicationDidFinishLaunching();
    }

    TemporaryHome home;
    FakePlatform fake {home.paths()};
    FakeStartupDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<AppDelegate> delegate;
};

// The hotkeys a first run turns on, named as the fake's US layout names them.
QStringList firstRunHotKeys()
{
    return {QStringLiteral("Ctrl+/: show or hide the grid"),
        QStringLiteral("Ctrl+': paste the current clipboard and move it to the end of the set"),
        QStringLiteral("Ctrl+;: open the note dialog")};
}

TEST_F(AppDelegateTest, FirstRunWaitsForTheMessageThenStoresDefaultsAndStarts)
{
    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().first, QStringLiteral("Quillbox First Run"));
    EXPECT_EQ(dialogs.shown.first().second, AppDelegate::firstRunMessage(false, firstRunHotKeys()));
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_FALSE(QFileInfo::exists(storeRoot()));

    dialogs.accept();
    EXPECT_TRUE(delegate->isRunning());
    EXPECT_TRUE(QFileInfo::exists(prefsPath()));
    EXPECT_TRUE(delegate->prefs()->boolForKey(QString(Keys::saveClipboards)));
    EXPECT_TRUE(QFileInfo::exists(storeRoot() + QStringLiteral("/setsInfo")));
    EXPECT_TRUE(delegate->finishedLaunching());
}

TEST_F(AppDelegateTest, FirstRunTakesOverTheLegacyPreferencesAndStore)
{
    VXPrefs legacy(home.paths(), {}, QString(AppDelegate::legacyApplicationId));
    legacy.setInteger(42, QString(Keys::saveCount));
    ASSERT_TRUE(legacy.synchronize());
    writeFile(home.paths().dataHome + QStringLiteral("/Ravelin/Converted/clipboards/metadata"), "legacy");
    writeFile(home.paths().applicationSupport() + QStringLiteral("/stale"), "ours");
    // Leftovers of the legacy product go, whatever happens next.
    writeFile(home.paths().configHome + QLatin1Char('/') + QString(AppDelegate::legacyApplicationId) +
            QStringLiteral(".plist.lock"),
        "x");

    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().second, AppDelegate::firstRunMessage(true, firstRunHotKeys()));
    EXPECT_EQ(delegate->prefs()->integerForKey(QString(Keys::saveCount)), 42);
    EXPECT_EQ(readBytes(storeRoot() + QStringLiteral("/clipboards/metadata")), QByteArray("legacy"));
    EXPECT_FALSE(QFileInfo::exists(home.paths().applicationSupport() + QStringLiteral("/stale")));
    EXPECT_TRUE(QDir(home.paths().configHome).entryList({QStringLiteral("*.plist.*")}).isEmpty());
}

// A named pipe in place of the preferences file once held start-up for good
// (and with it the signal that should end the program); it is refused
// unopened, and start-up goes on as for any unreadable file.
TEST_F(AppDelegateTest, APipeInPlaceOfThePreferencesIsNotReadAndStartUpGoesOn)
{
    VXPrefs valid(home.paths(), {}, QString(AppDelegate::applicationId));
    valid.setBool(true, QString(Keys::saveClipboards));
    const QByteArray bytes = QCborValue(valid.dictionary()).toCbor();
    seedStore();
    QDir().mkpath(QFileInfo(prefsPath()).absolutePath());
    test::PipeWriter pipe(prefsPath(), bytes);
    ASSERT_TRUE(pipe.ok());

    launch();
    pipe.release(prefsPath() + QStringLiteral(".corrupt"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().second, AppDelegate::corruptPreferencesMessage());
    dialogs.accept();
    EXPECT_TRUE(delegate->isRunning());
    EXPECT_TRUE(QFileInfo(prefsPath()).isFile());
}

// A link in place of the current set's "metadata" once had the save that
// follows a copy overwrite the file it named, outside the store.
TEST_F(AppDelegateTest, ALinkInTheStoreIsReplacedNeverWrittenThrough)
{
    seedPreferences(true);
    seedStore();
    const QString outside = home.filePath(QStringLiteral("Documents/letter.txt"));
    writeFile(outside, "Dear reader");
    const QString metadata = storeRoot() + QStringLiteral("/clipboards/metadata");
    QFile::remove(metadata);
    ASSERT_TRUE(QFile::link(outside, metadata));

    launch();
    ASSERT_TRUE(delegate->isRunning());
    fake.pasteboards.general().simulateCopyText(QStringLiteral("copied"));
    delegate->save();
    delegate->setManager().waitForSaves();
    EXPECT_EQ(readBytes(outside), QByteArray("Dear reader"));
    EXPECT_FALSE(QFileInfo(metadata).isSymLink());
    EXPECT_EQ(savedTexts(), QStringList {QStringLiteral("copied")});
}

// The folder of the store and the logs, and the ignored-clipboards log that
// records what was copied, are for the user only, as the store is; a folder
// an earlier version left open is closed at start.
TEST_F(AppDelegateTest, TheProgramsFolderAndItsLogsArePrivate)
{
    const UsualUmask umask;
    const QString ours = home.paths().applicationSupport();
    ASSERT_TRUE(QDir().mkpath(ours));
    ASSERT_TRUE(QFile::setPermissions(ours,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
            QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    seedPreferences(true);
    seedStore();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_EQ(modeOf(ours), 0700u);

    fake.pasteboards.general().simulateCopy({}); // an empty clipboard is logged as ignored
    ASSERT_TRUE(QFileInfo::exists(ours + QStringLiteral("/IgnoreIndex")));
    for (const QString &name : QDir(ours).entryList({QStringLiteral("Ignore*")}, QDir::Files))
        EXPECT_EQ(modeOf(ours + QLatin1Char('/') + name), 0600u) << qPrintable(name);

    // A first run creates the folder private.
    QDir(ours).removeRecursively();
    QFile::remove(prefsPath());
    launch();
    dialogs.accept();
    EXPECT_EQ(modeOf(ours), 0700u);
}

// The legacy store may have been readable by all; its copy is the store and
// private like it. A link in it is not followed into the store.
TEST_F(AppDelegateTest, TheTakenOverStoreIsPrivateAndLeavesLinksBehind)
{
    const UsualUmask umask;
    VXPrefs legacy(home.paths(), {}, QString(AppDelegate::legacyApplicationId));
    ASSERT_TRUE(legacy.synchronize());
    const QString legacyStore = home.paths().dataHome + QStringLiteral("/Ravelin");
    writeFile(legacyStore + QStringLiteral("/Converted/clipboards/metadata"), "legacy");
    writeFile(legacyStore + QStringLiteral("/Converted/clipboardsWork/ABCDEF"), "items");
    writeFile(home.filePath(QStringLiteral("Documents/secret.txt")), "not the store's");
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("Documents/secret.txt")),
        legacyStore + QStringLiteral("/Converted/clipboards/GHIJKL")));
    const auto open =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto openFolder = open | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(legacy.prefsPath(), open);
    QFile::setPermissions(legacyStore + QStringLiteral("/Converted/clipboards/metadata"), open);
    QFile::setPermissions(legacyStore + QStringLiteral("/Converted/clipboardsWork/ABCDEF"), open);
    for (const char *folder : {"", "/Converted", "/Converted/clipboards", "/Converted/clipboardsWork"})
        QFile::setPermissions(legacyStore + QLatin1StringView(folder), openFolder);

    launch();
    const QString ours = home.paths().applicationSupport();
    EXPECT_EQ(readBytes(storeRoot() + QStringLiteral("/clipboards/metadata")), QByteArray("legacy"));
    EXPECT_EQ(modeOf(prefsPath()), 0600u);
    for (const char *folder : {"", "/Converted", "/Converted/clipboards", "/Converted/clipboardsWork"})
        EXPECT_EQ(modeOf(ours + QLatin1StringView(folder)), 0700u) << folder;
    for (const char *file : {"/Converted/clipboards/metadata", "/Converted/clipboardsWork/ABCDEF"})
        EXPECT_EQ(modeOf(ours + QLatin1StringView(file)), 0600u) << file;
    EXPECT_FALSE(QFileInfo(storeRoot() + QStringLiteral("/clipboards/GHIJKL")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(storeRoot() + QStringLiteral("/clipboards/GHIJKL")));
}

TEST_F(AppDelegateTest, RebuiltPreferencesAreAnnouncedThenTheProgramStarts)
{
    writeFile(prefsPath(), "not a preferences file");
    seedStore();
    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().second, AppDelegate::corruptPreferencesMessage());
    EXPECT_FALSE(delegate->isRunning());

    dialogs.accept();
    EXPECT_FALSE(delegate->prefs()->contains(QString(Keys::reconstructedAfterCorruption)));
    // A local store exists, so saving stays on.
    EXPECT_TRUE(delegate->prefs()->boolForKey(QString(Keys::saveClipboards)));
    EXPECT_TRUE(delegate->isRunning());
}

struct StoreProblem
{
    const char *name;
    bool dropboxGone;
    QString logLine;
};

class StoreProblemTest : public AppDelegateTest, public ::testing::WithParamInterface<StoreProblem>
{
};

TEST_P(StoreProblemTest, IsLoggedAndStopsAtThePreferences)
{
    seedPreferences(true, GetParam().dropboxGone ? home.filePath(QStringLiteral("Dropbox/gone")) : QString());
    delegate = std::make_unique<AppDelegate>(fake.platform(), dialogs, clock);
    QSignalSpy preferences(delegate.get(), &AppDelegate::preferencesRequested);
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(fake.systemLog.contains(GetParam().logLine)) << qPrintable(fake.systemLog.lines().join(u'|'));
    EXPECT_EQ(preferences.count(), 1);
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreProblemTest,
    ::testing::Values(StoreProblem {"storeMissing", false, QStringLiteral("----> Clipboards Gone <----")},
        StoreProblem {"dropboxFolderMissing", true, QStringLiteral("missing clipboards")}),
    [](const ::testing::TestParamInfo<StoreProblem> &p) { return std::string(p.param.name); });

TEST_F(AppDelegateTest, CorruptSetsInformationIsLogged)
{
    seedPreferences(true);
    writeFile(storeRoot() + QStringLiteral("/setsInfo"), "\xff\xfe not cbor");
    launch();
    EXPECT_TRUE(fake.systemLog.contains(QStringLiteral("----> setsInfo corrupted <----")));
    EXPECT_FALSE(delegate->isRunning());
}

TEST_F(AppDelegateTest, WakePollsAtOnceAndLeavesExactlyOnePollTimer)
{
    seedPreferences(true);
    seedStore();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    const QPointer<QTimer> before = delegate->checkClipboardsTimer();
    fake.pasteboards.general().blockSignals(true); // only the wake may notice this copy
    fake.pasteboards.general().simulateCopyText(QStringLiteral("copied while asleep"));
    fake.pasteboards.general().blockSignals(false);
    fake.workspace.simulateWake();
    EXPECT_EQ(delegate->setManager().clipboards().size(), 1);
    const QList<QTimer *> pollTimers =
        delegate->findChildren<QTimer *>(QStringLiteral("checkClipboardsTimer"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(pollTimers.size(), 1);
    EXPECT_TRUE(before.isNull()); // the old timer is gone, not restarted
    EXPECT_EQ(pollTimers.first()->interval(), 250);
    EXPECT_FALSE(pollTimers.first()->isActive()); // the wake's tick left nothing to look at
}

// Between ticks, only an announced change, a change of the current list or
// the end of a suspension gives a tick something to find; the poll runs
// exactly while there is.
TEST_F(AppDelegateTest, PollRunsOnlyWhileATickHasSomethingToCheck)
{
    seedPreferences(true);
    seedStore();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    QTimer *poll = delegate->checkClipboardsTimer();
    auto &pasteboard = fake.pasteboards.general();
    ClipboardSetManager &sets = delegate->setManager();
    const auto texts = [&sets] {
        QStringList list;
        for (const ClipboardEntry &record : sets.clipboards())
            list.append(record.displayText());
        return list;
    };

    pasteboard.simulateCopyText(QStringLiteral("first"));
    EXPECT_EQ(texts(), QStringList {QStringLiteral("first")});
    EXPECT_FALSE(poll->isActive()) << "idle after a capture";

    sets.toggleSuspendSaving();
    pasteboard.simulateCopyText(QStringLiteral("while suspended"));
    EXPECT_FALSE(poll->isActive()) << "suspended: nothing to look at";
    sets.toggleSuspendSaving();
    EXPECT_TRUE(poll->isActive()) << "resumed with a change not yet looked at";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poll->isActive(); }, 5000));
    EXPECT_EQ(texts(), QStringList {QStringLiteral("first")}) << "what was copied while suspended is dropped";

    sets.deleteAllClipboards();
    EXPECT_TRUE(poll->isActive()) << "an emptied set takes the clipboard again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poll->isActive(); }, 5000));
    EXPECT_EQ(texts(), QStringList {QStringLiteral("while suspended")});
}

TEST_F(AppDelegateTest, AnnouncedChangeIsCapturedWithoutWaitingForThePoll)
{
    seedPreferences(false);
    launch();
    ASSERT_TRUE(delegate->isRunning());
    fake.pasteboards.general().simulateCopyText(QStringLiteral("right away"));
    ASSERT_EQ(delegate->setManager().clipboards().size(), 1);
    EXPECT_EQ(delegate->setManager().clipboards().first().displayText(), QStringLiteral("right away"));
}

TEST_F(AppDelegateTest, QuitSavesTheCurrentSet)
{
    seedPreferences(true);
    seedStore();
    launch();
    fake.pasteboards.general().simulateCopyText(QStringLiteral("keep me"));
    delegate->quit();
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_EQ(savedTexts(), QStringList {QStringLiteral("keep me")});
}

TEST_F(AppDelegateTest, WithoutThePasswordNothingIsSaved)
{
    seedPreferences(true);
    const QString sealed = storeRoot() + QStringLiteral("/setsInfo.kdx");
    writeFile(sealed, "sealed bytes we cannot open");
    launch();
    const QByteArray prefsBefore = readBytes(prefsPath());
    EXPECT_TRUE(delegate->badPassword());
    EXPECT_FALSE(delegate->isRunning());
    fake.pasteboards.general().simulateCopyText(QStringLiteral("not captured"));
    delegate->quit();
    EXPECT_EQ(readBytes(sealed), QByteArray("sealed bytes we cannot open"));
    EXPECT_EQ(QDir(storeRoot()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("setsInfo.kdx")});
    EXPECT_EQ(readBytes(prefsPath()), prefsBefore);
}

} // namespace
} // namespace quillbox::test
