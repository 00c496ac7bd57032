/*
 * Runs the application delegate from launch to quit against a fake platform, with real preference
 * and store files in a test home folder. The usual path is to seed those files, launch, act
 * through the fake pasteboard, workspace or commands, and then read the disk again through a set
 * manager of its own. Seeding has to come before the launch, because start-up decides from the
 * files whether this is a first run, a take-over or a damaged store. Messages to the user are
 * collected instead of shown, and start-up stays held at one until the test accepts it.
 */
#include "app/AppDelegate.h"

#include "PipeWriter.h"
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "TestImages.h"
#include "app/InstanceCommands.h"
#include "app/SupportController.h"
#include "app/instance/InstanceProtocol.h"
#include "core/capture/ClipboardCapture.h"
#include "core/functions/FunctionNames.h"
#include "core/preferences/ApplicationRules.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSet.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/SetsInfo.h"
#include "core/store/StoreFiles.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <limits>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;

/// Keeps each message until the test answers it. Unattended by default, as
/// a scripted run: the messages stand in for the preferences window.
class FakeStartupDialogs final : public StartupDialogs
{
public:
    [[nodiscard]] bool attended() const override { return attendedRun; }
    bool attendedRun = false;
    // The list keeps all messages in order, but only the latest callback is kept: a second message
    // replaces the callback of one not yet answered.
    void inform(const QString &title, const QString &message, std::function<void()> accepted) override
    {
        shown.append({title, message});
        pending = std::move(accepted);
    }
    void accept()
    {
        ASSERT_TRUE(pending);
        // The callback is taken out before it runs, because it may show the next message. Clearing
        // it afterwards would wipe the callback that message has just stored.
        std::exchange(pending, {})();
    }
    QList<std::pair<QString, QString>> shown;
    std::function<void()> pending;
};

// Creates missing parent folders and replaces what the file held. A failed assertion leaves only
// this helper; the calling test runs on, marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file reads as empty, so comparing the result with expected content also
// proves that the file is there.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    // lstat() looks at a link itself, not at its target. For a missing path the structure stays
    // zeroed and the mode is 0, which none of the expected modes equals.
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // Keeps the nine permission bits and drops the file type.
    return info.st_mode & 0777;
}

/// The process's file-creation mask for one test: what a desktop session
/// usually has, so that permissions left to it show.
class UsualUmask
{
public:
    // With 022, a file created with 0666 ends as 0644 and a folder created with 0777 as 0755, so
    // code that relies on the mask alone fails the checks for 0600 and 0700.
    UsualUmask()
        : m_saved(::umask(022))
    { }
    ~UsualUmask() { ::umask(m_saved); }
    // A copy would set the saved mask back a second time, perhaps in the middle of another test.
    UsualUmask(const UsualUmask &) = delete;
    UsualUmask &operator=(const UsualUmask &) = delete;

private:
    mode_t m_saved;
};

class AppDelegateTest : public RunningProgramTest<FakeStartupDialogs>
{
protected:
    QString prefsPath() const { return home.paths().preferencesFile(QString(AppDelegate::applicationId)); }
    QString storeRoot() const { return home.paths().applicationSupport() + QStringLiteral("/Converted"); }

    void seedPreferences(bool saveClipboards, const QString &dropbox = {})
    {
        // Having a preferences file is what makes the next launch an ordinary start instead of a
        // first run. The Dropbox key is written only when a path is given.
        writePreferences(home.paths(), [&](VXPrefs &prefs) {
            prefs.setBool(saveClipboards, QString(Keys::saveClipboards));
            if (!dropbox.isEmpty())
                prefs.setObject(dropbox, QString(Keys::dropboxClipboards));
        });
    }
    /// A new empty store; \a fill then works on it through its set manager.
    void seedStore(const std::function<void(ClipboardSetManager &)> &fill = {})
    {
        withNewStore(home.paths(), [&](ClipboardSetManager &manager) {
            if (fill)
                fill(manager);
        });
    }
    QString mainFolder() const { return storeRoot() + QStringLiteral("/clipboards"); }
    /// "Main" with "third", "second" and "first", each in its items file.
    void seedHistory()
    {
        seedStore([](ClipboardSetManager &manager) {
            ASSERT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
            // With the tool tip path emptied, the set's folder holds just the metadata and three
            // items files, the four files that DamagedMetadataTest counts.
            saveTextClipboards(manager, {QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")},
                [](ClipboardEntry &entry) { entry.setToolTipImagePath(QString()); });
        });
    }
    /// The "Main" set as the store on disk holds it; with \a unreadable, the
    /// records whose items file cannot be read.
    QStringList savedTexts(QStringList *unreadable = nullptr)
    {
        // Opens the store with a second manager, so the result is what is on disk and not what the
        // running program has in memory. Writes still queued are not seen: wait for the saves or
        // quit first.
        return withStore(home.paths(), [&](ClipboardSetManager &manager, StoreFiles &files) {
            // EXPECT and not ASSERT, because a lambda that returns a value cannot contain a fatal
            // assertion.
            EXPECT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
            QStringList out;
            for (ClipboardEntry &entry : manager.clipboards()) {
                out.append(entry.displayText());
                // The text shown comes from the metadata, so a record can look whole although its
                // items file is gone; loading the items brings that out.
                if (unreadable && !files.getItemsFromPathIfNeeded(entry))
                    unreadable->append(entry.displayText());
            }
            return out;
        });
    }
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
    // Nothing was seeded, neither preferences nor a store, which makes this a first run.
    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().first, QStringLiteral("Quillbox First Run"));
    EXPECT_EQ(dialogs.shown.first().second, AppDelegate::firstRunMessage(false, firstRunHotKeys()));
    // Before the answer the program must be neither running nor have created a store; the same
    // paths are checked again after accept().
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_FALSE(QFileInfo::exists(storeRoot()));

    dialogs.accept();
    EXPECT_TRUE(delegate->isRunning());
    EXPECT_TRUE(QFileInfo::exists(prefsPath()));
    EXPECT_TRUE(delegate->prefs()->boolForKey(QString(Keys::saveClipboards)));
    EXPECT_TRUE(QFileInfo::exists(storeRoot() + QStringLiteral("/setsInfo")));
    EXPECT_TRUE(delegate->finishedLaunching());
}

// Requests come in before start-up has opened the store: a script's command
// or a second start on the instance socket, the debugging report, a signal's
// quit. Each finds the program starting, and nothing reaches the store.
TEST_F(AppDelegateTest, WhatAsksBeforeStartUpFindsTheProgramStartingAndWritesNothing)
{
    // Two stages are covered: a delegate that was only constructed, and one held up by the
    // first-run message.
    for (const bool firstRunShown : {false, true}) {
        SCOPED_TRACE(firstRunShown ? "the first-run message is open" : "start-up has not run");
        // Built directly and not through launch(), so that the first round sees a program whose
        // start-up has not been called at all.
        delegate = std::make_unique<AppDelegate>(fake.platform(), dialogs, clock);
        if (firstRunShown) {
            delegate->applicationDidFinishLaunching();
            ASSERT_EQ(dialogs.shown.size(), 1);
        }
        EXPECT_TRUE(delegate->setManager().clipboards().isEmpty());
        EXPECT_EQ(delegate->setManager().setsInfo(), nullptr);

        InstanceCommands commands(*delegate, fake.workspace);
        for (const QLatin1StringView command : {InstanceProtocol::list, InstanceProtocol::read, InstanceProtocol::add,
                 InstanceProtocol::paste, InstanceProtocol::sets, InstanceProtocol::selectSet, InstanceProtocol::search,
                 InstanceProtocol::importFile}) {
            // The commands carry no arguments, yet the answer is about start-up: the state of the
            // program is checked before the arguments are.
            const QByteArray answer = commands.answer({QString(command), {}, {}});
            EXPECT_EQ(answer,
                firstRunShown ? QByteArray("error Quillbox is waiting for its first-run message to be answered.\n")
                              : QByteArray("error Quillbox is still starting.\n"));
        }
        EXPECT_EQ(delegate->anotherStartHandedOver(), AppDelegate::HandOver::NotRunning);
        EXPECT_TRUE(delegate->support().debuggingReport().contains(QStringLiteral("Debugging info")));
        // The list is empty, so index 0 names no clipboard; the call has to pass without effect.
        delegate->clipboardChosenAtIndex(0, QString(FunctionNames::Paste));

        // Quitting at this stage must not write either: a preferences file left behind would hide
        // the first-run message at the next start.
        delegate->applicationShouldTerminate();
        EXPECT_FALSE(QFileInfo::exists(storeRoot()));
        EXPECT_EQ(QFileInfo::exists(prefsPath()), false);
        // The next round builds its own delegate and expects exactly one message, so both are
        // cleared here.
        delegate.reset();
        dialogs.shown.clear();
    }
}

// A combination another program holds is named to the user as they press
// it, with what the hotkey would have done; the other hotkeys still work.
TEST_F(AppDelegateTest, AHotKeyAnotherProgramHoldsIsNamedToTheUser)
{
    fake.hotKeys.takeByOtherClient(44, HotKeyModifiers::Command); // Ctrl+/
    launch();
    dialogs.accept();
    ASSERT_TRUE(delegate->isRunning());
    // Message 0 is the first-run message; the one about the hotkey follows from inside accept().
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown.at(1).first, QStringLiteral("The key combination Ctrl+/ can't be used!"));
    EXPECT_EQ(dialogs.shown.at(1).second,
        QStringLiteral("The key combination \"Ctrl+/\" can't be used because it's already used by another program, "
                       "so Quillbox cannot show or hide the grid with it."));
    // The paste-in-turn and note hotkeys.
    EXPECT_EQ(fake.hotKeys.registrations().size(), 2);
}

// A hotkey stored with "no key" (all 32 bits set) is off, whatever its
// switch says: no registration, no message about a key that does not exist.
TEST_F(AppDelegateTest, AHotKeyStoredWithNoKeyIsNotRegistered)
{
    // Two hotkeys are switched on, the first without a key and the second with key 41, so the test
    // can tell "not registered" from "nothing was registered".
    writePreferences(home.paths(), [](VXPrefs &prefs) {
        prefs.setBool(true, QString(Keys::saveClipboards));
        prefs.setBool(true, QString(Keys::hotKeyEnableKey(Keys::HotKey::Main)));
        // This is 2 to the power of 32 minus 1, which does not fit a signed 32-bit integer.
        prefs.setInteger(4294967295LL, QString(Keys::hotKeyCodeKey(Keys::HotKey::Main)));
        prefs.setInteger(HotKeyModifiers::Command, QString(Keys::hotKeyModifierFlagsKey(Keys::HotKey::Main)));
        prefs.setBool(true, QString(Keys::hotKeyEnableKey(Keys::HotKey::N)));
        prefs.setInteger(41, QString(Keys::hotKeyCodeKey(Keys::HotKey::N)));
        prefs.setInteger(HotKeyModifiers::Command, QString(Keys::hotKeyModifierFlagsKey(Keys::HotKey::N)));
    });
    seedStore();
    // The display has no such key: X refuses it, as another client's grab would be.
    fake.hotKeys.takeByOtherClient(std::numeric_limits<int>::max(), HotKeyModifiers::Command);
    launch();
    ASSERT_TRUE(delegate->isRunning());
    // Looks through all messages, since others that have nothing to do with hotkeys may be among
    // them.
    for (const auto &[title, message] : std::as_const(dialogs.shown))
        EXPECT_FALSE(title.contains(QStringLiteral("can't be used"))) << title.toStdString();
    // Comparing the whole list shows that key 41 did get registered and that nothing came with it.
    const QList<FakeHotKeys::Registration> registered = fake.hotKeys.registrations().values();
    EXPECT_EQ(registered, (QList<FakeHotKeys::Registration> {{41, HotKeyModifiers::Command}}));
}

TEST_F(AppDelegateTest, FirstRunTakesOverTheLegacyPreferencesAndStore)
{
    VXPrefs legacy(home.paths(), {}, QString(AppDelegate::legacyApplicationId));
    // The number 42 is a marker: finding it in the new preferences later proves that they were
    // copied from the legacy ones.
    legacy.setInteger(42, QString(Keys::saveCount));
    ASSERT_TRUE(legacy.synchronize());
    writeFile(home.paths().dataHome + QStringLiteral("/Ravelin/Converted/clipboards/metadata"), "legacy");
    // A file in our folder that is not part of a store: the folder existing does not by itself
    // prevent the take-over.
    writeFile(home.paths().applicationSupport() + QStringLiteral("/stale"), "ours");
    // Leftovers of the legacy product go, whatever happens next.
    writeFile(home.paths().configHome + QLatin1Char('/') + QString(AppDelegate::legacyApplicationId) +
            QStringLiteral(".plist.lock"),
        "x");

    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().second, AppDelegate::firstRunMessage(true, firstRunHotKeys()));
    // Checked without accept(): preferences and store are taken over before the message is
    // answered.
    EXPECT_EQ(delegate->prefs()->integerForKey(QString(Keys::saveCount)), 42);
    EXPECT_EQ(readBytes(storeRoot() + QStringLiteral("/clipboards/metadata")), QByteArray("legacy"));
    // A take-over removes nothing of ours.
    EXPECT_EQ(readBytes(home.paths().applicationSupport() + QStringLiteral("/stale")), QByteArray("ours"));
    EXPECT_TRUE(QDir(home.paths().configHome).entryList({QStringLiteral("*.plist.*")}).isEmpty());
}

// The preferences file deleted to reset the preferences, the legacy
// product's files still there: our store is what the first run starts on,
// and the legacy files stay as they are.
TEST_F(AppDelegateTest, NoTakeOverWhereThereIsAStoreOfOurs)
{
    // Only the store is seeded. Without a preferences file the launch counts as a first run,
    // although there are clipboards.
    seedHistory();
    VXPrefs legacy(home.paths(), {}, QString(AppDelegate::legacyApplicationId));
    legacy.setInteger(42, QString(Keys::saveCount));
    ASSERT_TRUE(legacy.synchronize());
    const QString legacyMetadata = home.paths().dataHome + QStringLiteral("/Ravelin/Converted/clipboards/metadata");
    writeFile(legacyMetadata, "legacy");

    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().second, AppDelegate::firstRunMessage(false, firstRunHotKeys()));
    // The legacy marker must not show up, or the preferences would have been taken over on their
    // own.
    EXPECT_NE(delegate->prefs()->integerForKey(QString(Keys::saveCount)), 42);
    // Quitting with the message open leaves no preferences file, so the second launch below is a
    // first run again and can be answered this time.
    delegate->quit(); // before answering: nothing is taken over either
    delegate.reset();
    dialogs.shown.clear();
    EXPECT_EQ(readBytes(legacyMetadata), QByteArray("legacy"));

    launch();
    dialogs.accept();
    ASSERT_TRUE(delegate->isRunning());
    // The three texts show that answering the first-run message opened the existing store and did
    // not put an empty one in its place.
    EXPECT_EQ(savedTexts(), QStringList({QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(readBytes(legacyMetadata), QByteArray("legacy"));
    EXPECT_TRUE(QFileInfo::exists(legacy.prefsPath()));
}

// A named pipe in place of the preferences file once held start-up for good
// (and with it the signal that should end the program); it is refused
// unopened, and start-up goes on as for any unreadable file.
TEST_F(AppDelegateTest, APipeInPlaceOfThePreferencesIsNotReadAndStartUpGoesOn)
{
    VXPrefs valid(home.paths(), {}, QString(AppDelegate::applicationId));
    valid.setBool(true, QString(Keys::saveClipboards));
    // The pipe offers valid preferences. Had start-up read them, it would have found nothing
    // wrong, so the message about corrupt preferences proves that they were not read.
    const QByteArray bytes = QCborValue(valid.dictionary()).toCbor();
    seedStore();
    // The pipe stands at the path of the preferences file, whose folder does not exist yet.
    QDir().mkpath(QFileInfo(prefsPath()).absolutePath());
    test::PipeWriter pipe(prefsPath(), bytes);
    ASSERT_TRUE(pipe.ok());

    launch();
    pipe.release(prefsPath() + QStringLiteral(".corrupt"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().second, AppDelegate::corruptPreferencesMessage());
    dialogs.accept();
    EXPECT_TRUE(delegate->isRunning());
    // A pipe is not a regular file, so this also shows that a newly written file has taken its
    // place.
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
    // QFile::link() does not replace an existing file, so the real metadata has to go first.
    QFile::remove(metadata);
    ASSERT_TRUE(QFile::link(outside, metadata));

    launch();
    ASSERT_TRUE(delegate->isRunning());
    fake.pasteboards.general().simulateCopyText(QStringLiteral("copied"));
    // The write finishes in the background; the files may be examined only after waitForSaves().
    delegate->save();
    delegate->setManager().waitForSaves();
    // Three things have to hold together: the target is untouched, the link is gone, and the new
    // file in its place can be read as the set.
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
    // These bits are 0755, the mode a folder gets under the usual mask.
    ASSERT_TRUE(QFile::setPermissions(ours,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
            QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    seedPreferences(true);
    seedStore();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_EQ(modeOf(ours), 0700u);

    fake.pasteboards.general().simulateCopy({}); // an empty clipboard is logged as ignored
    // Makes sure the loop below has at least one file to look at; with none it would pass without
    // checking anything.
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
    // Set before the legacy files are written and kept until the end, so that the copies are also
    // created under the usual mask.
    const UsualUmask umask;
    VXPrefs legacy(home.paths(), {}, QString(AppDelegate::legacyApplicationId));
    ASSERT_TRUE(legacy.synchronize());
    const QString legacyStore = home.paths().dataHome + QStringLiteral("/Ravelin");
    writeFile(legacyStore + QStringLiteral("/Converted/clipboards/metadata"), "legacy");
    writeFile(legacyStore + QStringLiteral("/Converted/clipboardsWork/ABCDEF"), "items");
    writeFile(home.filePath(QStringLiteral("Documents/secret.txt")), "not the store's");
    // The link sits among the set's files and points outside the legacy store; following it would
    // bring the text of that document into ours.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("Documents/secret.txt")),
        legacyStore + QStringLiteral("/Converted/clipboards/GHIJKL")));
    // As octal modes these are 0644 for files and, with the three execute bits added below, 0755
    // for folders.
    const auto open =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto openFolder = open | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(legacy.prefsPath(), open);
    QFile::setPermissions(legacyStore + QStringLiteral("/Converted/clipboards/metadata"), open);
    QFile::setPermissions(legacyStore + QStringLiteral("/Converted/clipboardsWork/ABCDEF"), open);
    // The modes are set explicitly and not left to the mask, so the source is certain to be open
    // to others.
    for (const char *folder : {"", "/Converted", "/Converted/clipboards", "/Converted/clipboardsWork"})
        QFile::setPermissions(legacyStore + QLatin1StringView(folder), openFolder);

    launch();
    const QString ours = home.paths().applicationSupport();
    EXPECT_EQ(readBytes(storeRoot() + QStringLiteral("/clipboards/metadata")), QByteArray("legacy"));
    // The legacy preferences were 0644; the copy must not inherit that mode.
    EXPECT_EQ(modeOf(prefsPath()), 0600u);
    for (const char *folder : {"", "/Converted", "/Converted/clipboards", "/Converted/clipboardsWork"})
        EXPECT_EQ(modeOf(ours + QLatin1StringView(folder)), 0700u) << folder;
    for (const char *file : {"/Converted/clipboards/metadata", "/Converted/clipboardsWork/ABCDEF"})
        EXPECT_EQ(modeOf(ours + QLatin1StringView(file)), 0600u) << file;
    // Two checks are needed: exists() follows a link and is false for a dangling one, while
    // isSymLink() would miss a copy of the target's content.
    EXPECT_FALSE(QFileInfo(storeRoot() + QStringLiteral("/clipboards/GHIJKL")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(storeRoot() + QStringLiteral("/clipboards/GHIJKL")));
}

TEST_F(AppDelegateTest, RebuiltPreferencesAreAnnouncedThenTheProgramStarts)
{
    writeFile(prefsPath(), "not a preferences file");
    // The store is there, so the damaged preferences are the one thing that can hold up this
    // start.
    seedStore();
    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().second, AppDelegate::corruptPreferencesMessage());
    EXPECT_FALSE(delegate->isRunning());

    dialogs.accept();
    // The marker for rebuilt preferences is removed once the user has answered, so the next start
    // does not announce them again.
    EXPECT_FALSE(delegate->prefs()->contains(QString(Keys::reconstructedAfterCorruption)));
    // A local store exists, so saving stays on.
    EXPECT_TRUE(delegate->prefs()->boolForKey(QString(Keys::saveClipboards)));
    EXPECT_TRUE(delegate->isRunning());
}

// One way in which the store cannot be opened, with the line expected in the system log and a part
// of the message expected for the user. The name becomes part of the test's name, where googletest
// takes only letters, digits and underscores.
struct StoreProblem
{
    const char *name;
    bool dropboxGone;
    QString logLine;
    QString told;
};

class StoreProblemTest : public AppDelegateTest, public ::testing::WithParamInterface<StoreProblem>
{
};

// Until the preferences window exists, the user is told why Quillbox cannot
// start, and it quits without writing anything.
TEST_P(StoreProblemTest, IsLoggedToldAndQuitsWithoutTouchingTheStore)
{
    // No store is seeded in either case. The parameter decides whether the preferences point to a
    // Dropbox folder that does not exist or to no such folder.
    seedPreferences(true, GetParam().dropboxGone ? home.filePath(QStringLiteral("Dropbox/gone")) : QString());
    launch();
    EXPECT_TRUE(fake.systemLog.contains(GetParam().logLine)) << qPrintable(fake.systemLog.lines().join(u'|'));
    EXPECT_FALSE(delegate->isRunning());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().first, QStringLiteral("Quillbox cannot start"));
    EXPECT_TRUE(dialogs.shown.first().second.contains(GetParam().told)) << qPrintable(dialogs.shown.first().second);

    dialogs.accept();
    // Accepting the message must not create the missing folders: an empty store there would look
    // like a good one at the next start.
    EXPECT_FALSE(QFileInfo::exists(storeRoot()));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Dropbox/gone"))));
}

// The last argument names each case after its parameter, so a failing case can be told from the
// test's name.
INSTANTIATE_TEST_SUITE_P(Cases, StoreProblemTest,
    ::testing::Values(StoreProblem {"storeMissing", false, QStringLiteral("----> Clipboards Gone <----"),
                          QStringLiteral("is missing or cannot be read")},
        StoreProblem {
            "dropboxFolderMissing", true, QStringLiteral("missing clipboards"), QStringLiteral("cannot be found")}),
    [](const ::testing::TestParamInfo<StoreProblem> &p) { return std::string(p.param.name); });

TEST_F(AppDelegateTest, CorruptSetsInformationIsLogged)
{
    seedPreferences(true);
    // The byte 0xff is CBOR's break code and cannot begin a value, so parsing fails at the first
    // byte. The space after \xfe ends that escape sequence.
    writeFile(storeRoot() + QStringLiteral("/setsInfo"), "\xff\xfe not cbor");
    launch();
    EXPECT_TRUE(fake.systemLog.contains(QStringLiteral("----> setsInfo corrupted <----")));
    EXPECT_FALSE(delegate->isRunning());
}

// Damage the "Main" set's metadata of a store holding three clipboards.
struct DamagedMetadata
{
    const char *name;
    // Takes the bytes of the intact metadata and returns the damaged ones, so each case can cut or
    // edit a real file.
    std::function<QByteArray(const QByteArray &)> damage;
    QStringList readable; ///< what the set still shows once started

    // googletest finds this function by its name and prints the case by it, instead of dumping the
    // bytes of the structure.
    friend void PrintTo(const DamagedMetadata &damaged, std::ostream *out) { *out << damaged.name; }
};

class DamagedMetadataTest : public AppDelegateTest, public ::testing::WithParamInterface<DamagedMetadata>
{
};

TEST_P(DamagedMetadataTest, IsSetAsideAndNoFileOfTheSetIsRemoved)
{
    seedPreferences(true);
    seedHistory();
    const QString metadata = mainFolder() + QStringLiteral("/metadata");
    // The damaged bytes are kept: the test waits for the file to differ from them, and later
    // compares the file set aside with them.
    const QByteArray damaged = GetParam().damage(readBytes(metadata));
    writeFile(metadata, damaged);
    // The list is taken after the damage and includes "metadata", so a new file of that name has
    // to stand there at the end too.
    const QStringList before = QDir(mainFolder()).entryList(QDir::Files);
    ASSERT_EQ(before.size(), 4); // the metadata and three items files

    launch();
    ASSERT_TRUE(delegate->isRunning());
    fake.pasteboards.general().simulateCopyText(QStringLiteral("copied after start"));
    // The save a capture schedules, as it runs on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readBytes(metadata) != damaged; }, 10000));
    delegate->setManager().waitForSaves();

    QStringList expected = GetParam().readable;
    // The newest clipboard comes first, ahead of the records that could still be read.
    expected.prepend(QStringLiteral("copied after start"));
    EXPECT_EQ(savedTexts(), expected);
    const QStringList after = QDir(mainFolder()).entryList(QDir::Files);
    // Items files of unreadable records have to stay as well, although nothing in the new metadata
    // refers to them any more.
    for (const QString &name : before)
        EXPECT_TRUE(after.contains(name)) << qPrintable(name) << " was removed";
    EXPECT_EQ(readBytes(mainFolder() + QStringLiteral("/metadata.corrupt")), damaged);

    // Told once, with where the rest is; started again, not told again.
    const auto notices = [this] {
        qsizetype count = 0;
        for (const auto &[title, message] : std::as_const(dialogs.shown)) {
            if (title == QStringLiteral("Some clipboards could not be read")) {
                ++count;
                EXPECT_TRUE(message.contains(QStringLiteral("\"Main\""))) << qPrintable(message);
                EXPECT_TRUE(message.contains(mainFolder() + QStringLiteral("/metadata.corrupt")))
                    << qPrintable(message);
            }
        }
        return count;
    };
    EXPECT_EQ(notices(), 1);
    delegate.reset();
    dialogs.shown.clear();
    // Puts the same damage back. The next start meets it again, with the copy set aside earlier
    // still in the folder, and must stay silent.
    writeFile(metadata, damaged);
    launch();
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_EQ(notices(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedMetadataTest,
    ::testing::Values(DamagedMetadata {"lastByteCut", [](const QByteArray &bytes) { return bytes.chopped(1); },
                          {QStringLiteral("third"), QStringLiteral("second")}},
        DamagedMetadata {"oneRecordOutOfRange",
            [](const QByteArray &bytes) {
                // Index 1 is "second". The file remains valid CBOR and only this record's ID is
                // out of range, so the records on both sides of it must survive.
                QCborArray records = QCborValue::fromCbor(bytes).toArray();
                QCborMap second = records.at(1).toMap();
                second.insert(QStringLiteral("ID"), -5);
                records[1] = second;
                return records.toCborValue().toCbor();
            },
            {QStringLiteral("third"), QStringLiteral("first")}}),
    [](const ::testing::TestParamInfo<DamagedMetadata> &p) { return std::string(p.param.name); });

// Set names come from a file anyone who can write the store controls.
class HostileSetNameTest : public AppDelegateTest, public ::testing::WithParamInterface<const char *>
{
protected:
    // A sibling of the store folder. Put straight behind the path of the main folder, the name
    // "/../../outside" would lead from Converted/clipboards two levels up and then to this folder.
    QString outside() const { return home.paths().applicationSupport() + QStringLiteral("/outside"); }
};

TEST_P(HostileSetNameTest, SetFolderStaysOneFolderInsideTheStore)
{
    const QString hostile = QString::fromUtf8(GetParam());
    seedPreferences(true);
    seedHistory();
    {
        StoreFiles files;
        // Replaces the sets information with one whose current set has the name under test, so the
        // launch opens that set without being asked.
        SetsInfo info = SetsInfo::fresh();
        info.sets.append(ClipboardSet::named(hostile));
        info.current = hostile;
        ASSERT_TRUE(files.archive(info.toCbor(), storeRoot() + QStringLiteral("/setsInfo")));
    }
    writeFile(outside() + QStringLiteral("/keep-me"), "someone else's");
    // The folder is given mode 0755, which differs from the 0700 of the store's folders; a change
    // made to the wrong folder would show in the comparison at the end.
    QFile::setPermissions(outside(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
            QFile::ExeOther);
    const QFileDevice::Permissions outsideMode = QFileInfo(outside()).permissions();
    // "Main" must come out unchanged as well: a name that resolved to its folder would add or
    // replace files there.
    const QStringList mainFiles = QDir(mainFolder()).entryList(QDir::Files);

    launch();
    ASSERT_TRUE(delegate->isRunning());
    ClipboardSetManager &sets = delegate->setManager();
    EXPECT_EQ(sets.clipboardSetsCurrentName(), hostile);
    fake.pasteboards.general().simulateCopyText(QStringLiteral("into the hostile set"));
    // Saving is what creates the folder and its files, so the paths are checked only after the
    // writes are done.
    sets.saveCurrentClipboardSet();
    sets.waitForSaves();

    const QString folder = sets.filePathForClipboardSet(hostile);
    // The folder's parent has to be the store itself, which means the name added exactly one level
    // and led nowhere else.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), storeRoot());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/metadata")));
    // The set can also be found again under its unchanged name; only the folder on disk is named
    // differently where it has to be.
    EXPECT_EQ(sets.savedClipboardsForName(hostile).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(storeRoot() + QStringLiteral("/setsInfo")));
    EXPECT_EQ(QDir(mainFolder()).entryList(QDir::Files), mainFiles);
    EXPECT_EQ(QDir(outside()).entryList(QDir::Files), QStringList {QStringLiteral("keep-me")});
    EXPECT_EQ(QFileInfo(outside()).permissions(), outsideMode);
}

// The cases are named by number, because characters such as slashes and dots are not allowed in
// the names of tests.
INSTANTIATE_TEST_SUITE_P(Names, HostileSetNameTest, ::testing::Values("/..", "/../../outside", "", "a/b"),
    [](const ::testing::TestParamInfo<const char *> &p) { return std::to_string(p.index); });

TEST_F(AppDelegateTest, WakePollsAtOnceAndLeavesExactlyOnePollTimer)
{
    seedPreferences(true);
    seedStore();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    // A QPointer turns null when its object is destroyed, so it can tell a replaced timer from one
    // that was merely restarted.
    const QPointer<QTimer> before = delegate->checkClipboardsTimer();
    // Without its signals the fake pasteboard announces nothing, so the capture below can come
    // only from the poll made on waking.
    fake.pasteboards.general().blockSignals(true); // only the wake may notice this copy
    fake.pasteboards.general().simulateCopyText(QStringLiteral("copied while asleep"));
    fake.pasteboards.general().blockSignals(false);
    fake.workspace.simulateWake();
    // No event loop has run since the wake, so the clipboard must have been taken within the wake
    // call itself.
    EXPECT_EQ(delegate->setManager().clipboards().size(), 1);
    // Searching by object name among the direct children would also find a second timer left over
    // from before the wake.
    const QList<QTimer *> pollTimers =
        delegate->findChildren<QTimer *>(QStringLiteral("checkClipboardsTimer"), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(pollTimers.size(), 1);
    EXPECT_TRUE(before.isNull()); // the old timer is gone, not restarted
    // The interval is in milliseconds, so an active poll looks four times a second.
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
    // A plain pointer is enough here: this test causes no wake, which is what replaces the timer.
    QTimer *poll = delegate->checkClipboardsTimer();
    auto &pasteboard = fake.pasteboards.general();
    ClipboardSetManager &sets = delegate->setManager();
    const auto texts = [&sets] {
        QStringList list;
        for (const ClipboardEntry &record : sets.clipboards())
            list.append(record.displayText());
        return list;
    };

    // An announced copy is handled within the call, so the list and the timer can be checked
    // without running the event loop.
    pasteboard.simulateCopyText(QStringLiteral("first"));
    EXPECT_EQ(texts(), QStringList {QStringLiteral("first")});
    EXPECT_FALSE(poll->isActive()) << "idle after a capture";

    // The same call suspends saving and, three lines on, resumes it.
    sets.toggleSuspendSaving();
    pasteboard.simulateCopyText(QStringLiteral("while suspended"));
    EXPECT_FALSE(poll->isActive()) << "suspended: nothing to look at";
    sets.toggleSuspendSaving();
    // Resuming leaves one change to look at. The poll has to run, drop that change and stop by
    // itself within five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poll->isActive(); }, 5000));
    EXPECT_EQ(texts(), QStringList {QStringLiteral("first")}) << "what was copied while suspended is dropped";

    // The pasteboard still holds "while suspended" from above. With the list emptied, that text is
    // no longer passed over and becomes the one clipboard of the set.
    sets.deleteAllClipboards();
    EXPECT_TRUE(poll->isActive()) << "an emptied set takes the clipboard again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poll->isActive(); }, 5000));
    EXPECT_EQ(texts(), QStringList {QStringLiteral("while suspended")});
}

TEST_F(AppDelegateTest, AnnouncedChangeIsCapturedWithoutWaitingForThePoll)
{
    // Saving is off, so the program starts without a store having been seeded.
    seedPreferences(false);
    launch();
    ASSERT_TRUE(delegate->isRunning());
    fake.pasteboards.general().simulateCopyText(QStringLiteral("right away"));
    // There is no wait between the copy and this check; a capture that needed a timer tick would
    // leave the list empty.
    ASSERT_EQ(delegate->setManager().clipboards().size(), 1);
    EXPECT_EQ(delegate->setManager().clipboards().first().displayText(), QStringLiteral("right away"));
}

// A set whose other clipboards are all locked cannot keep a new one; the
// user is told, wherever the locked clipboards are grouped.
TEST_F(AppDelegateTest, ClipboardDroppedFromASetFullOfLockedOnesIsReported)
{
    // Where locked clipboards are grouped decides at which end a new one would be cut off, so both
    // arrangements are tried.
    for (const bool groupAtStart : {false, true}) {
        SCOPED_TRACE(groupAtStart ? "grouped at the start" : "grouped at the end");
        {
            VXPrefs prefs(home.paths(), {}, QString(AppDelegate::applicationId));
            prefs.setBool(false, QString(Keys::saveClipboards));
            // Room for two: the loop below fills the set with two locked clipboards, and the third
            // copy finds no place.
            prefs.setInteger(2, QString(Keys::saveCount));
            prefs.setBool(!groupAtStart, QString(Keys::groupLocked));
            prefs.setBool(groupAtStart, QString(Keys::groupLockedStart));
            ASSERT_TRUE(prefs.synchronize());
        }
        dialogs.shown.clear();
        launch();
        ASSERT_TRUE(delegate->isRunning());
        ClipboardSetManager &sets = delegate->setManager();
        auto &pasteboard = fake.pasteboards.general();
        for (const QString &text : {QStringLiteral("kept 1"), QStringLiteral("kept 2")}) {
            pasteboard.simulateCopyText(text);
            // Locks all the clipboards present, not just the new one, and then groups them as the
            // preference says.
            for (ClipboardEntry &record : sets.clipboards())
                sets.lockClipboard(record);
            sets.groupLockedClipboards();
        }
        // Filling the set up to its limit is no reason for a message; only the copy after that is.
        EXPECT_TRUE(dialogs.shown.isEmpty());

        pasteboard.simulateCopyText(QStringLiteral("no room"));
        EXPECT_EQ(sets.clipboards().size(), 2);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown.first(),
            std::make_pair(
                QStringLiteral("Clipboards full of locked clipboards."), QStringLiteral("Clipboard not saved.")));
        // The next round writes other preferences, so this program has to be gone before they are
        // put in place.
        delegate.reset();
    }
}

TEST_F(AppDelegateTest, QuitSavesTheCurrentSet)
{
    seedPreferences(true);
    seedStore();
    launch();
    fake.pasteboards.general().simulateCopyText(QStringLiteral("keep me"));
    // No save is requested by the test, so what is found on disk afterwards was written because of
    // the quit or the copy alone.
    delegate->quit();
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_EQ(savedTexts(), QStringList {QStringLiteral("keep me")});
}

// Every set that deletes "At quit" is emptied of its unlocked clipboards at
// every orderly quit, whichever set the last copy went into, and so is what
// an earlier run left there.
TEST_F(AppDelegateTest, EverySetThatDeletesAtQuitIsEmptiedAtQuit)
{
    const QString session = QStringLiteral("Session");
    seedPreferences(true);
    seedStore([&](ClipboardSetManager &manager) {
        // The manager offers its information as constant, so a copy is changed and written to the
        // file; the manager used next reads it from there.
        const SetsInfo *current = manager.setsInfo();
        ASSERT_NE(current, nullptr);
        SetsInfo info = *current;
        ClipboardSet set = ClipboardSet::named(session);
        set.autoDeleteOption = ClipboardSetManager::kAutoDeleteAtQuit;
        info.sets.append(set);
        ASSERT_TRUE(manager.files().archive(info.toCbor(), manager.setsInfoPath()));
    });
    withStore(home.paths(), [&](ClipboardSetManager &manager, StoreFiles &) {
        ASSERT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
        // Fills the second set, then goes back to "Main" so that the program starts in a different
        // set from the one that has to be emptied.
        manager.ClipboardsSetsMakeCurrent(session, false);
        saveTextClipboards(manager, {QStringLiteral("from an earlier run")});
        manager.ClipboardsSetsMakeCurrent(QStringLiteral("Main"), false);
    });
    launch();
    ASSERT_TRUE(delegate->isRunning());
    InstanceCommands commands(*delegate, fake.workspace);
    const auto select = [&commands](const QString &name) {
        // The answer is checked because a failed switch would put the following copies into the
        // wrong set. The assertion leaves only this lambda, not the test.
        ASSERT_TRUE(commands.answer({QString(InstanceProtocol::selectSet), {{QStringLiteral("name"), name}}, {}})
                        .startsWith("ok"));
    };
    select(session);
    copy(QStringLiteral("session kept"));
    // A locked clipboard has to outlive the emptying, while the copy made after it and the one
    // from the earlier run must not.
    delegate->setManager().lockClipboard(delegate->setManager().clipboards()[0]);
    copy(QStringLiteral("session"));
    select(QStringLiteral("Main"));
    copy(QStringLiteral("main")); // the last timer request is of a set that keeps its clipboards
    delegate->quit();

    // Reads a set by name, since the one to look at is not the current set of the store.
    const auto saved = [this](const QString &set) {
        return withStore(home.paths(), [&set](ClipboardSetManager &manager, StoreFiles &) {
            EXPECT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
            QStringList out;
            for (const ClipboardEntry &entry : manager.savedClipboardsForName(set))
                out.append(entry.displayText());
            return out;
        });
    };
    // Of the three clipboards this set held, only the locked one is left.
    EXPECT_EQ(saved(session), QStringList {QStringLiteral("session kept")});
    EXPECT_EQ(saved(QStringLiteral("Main")), QStringList {QStringLiteral("main")});
}

// A write still in flight when the program is torn down merges another
// program's clipboard into the list; taking it in classifies the list again,
// which needs the recognizer the program owns. (Under AddressSanitizer a
// recognizer already gone is a use after free every time.)
TEST_F(AppDelegateTest, AWriteInFlightAtTheEndIsTakenInByAWholeProgram)
{
    seedPreferences(true);
    seedStore();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    fake.pasteboards.general().simulateCopyText(QStringLiteral("mine"));
    // Another program saves its own clipboard to the same store after this one has started, so the
    // list in memory here knows nothing of "theirs".
    ASSERT_NO_FATAL_FAILURE(withStore(home.paths(), [](ClipboardSetManager &other, StoreFiles &) {
        ASSERT_EQ(other.openStore(), ClipboardSetManager::OpenResult::Opened);
        other.clipboards().prepend(ClipboardEntry {QStringLiteral("theirs")});
        other.markClipboardsChanged();
        other.saveCurrentClipboardSet();
        other.waitForSaves();
    }));
    // No event loop runs before the end: the writer's answer waits for it.
    delegate->setManager().saveCurrentClipboardSet();
    delegate.reset();
    const QStringList saved = savedTexts();
    // Compared as sets, because the test demands that both clipboards survive, not in which order
    // the merge puts them.
    EXPECT_EQ(QSet<QString>(saved.cbegin(), saved.cend()),
        (QSet<QString> {QStringLiteral("mine"), QStringLiteral("theirs")}));
}

TEST_F(AppDelegateTest, AHistorySizeOutOfRangeDeletesNoClipboard)
{
    seedPreferences(true);
    seedStore();
    launch();
    for (const char *text : {"one", "two", "three"})
        fake.pasteboards.general().simulateCopyText(QString::fromLatin1(text));
    delegate->quit();
    delegate.reset();
    // Three clipboards on disk are the starting point; without them the check at the end would
    // prove nothing about deletion.
    ASSERT_EQ(savedTexts().size(), 3);

    {
        VXPrefs prefs(home.paths(), {}, QString(AppDelegate::applicationId));
        // A size of 0 taken at its word would empty the history at the next capture. With it out
        // of range, the new copy joins the three and all four are kept.
        prefs.setInteger(0, QString(Keys::saveCount));
        ASSERT_TRUE(prefs.synchronize());
    }
    launch();
    ASSERT_TRUE(delegate->isRunning());
    fake.pasteboards.general().simulateCopyText(QStringLiteral("four"));
    delegate->quit();
    EXPECT_EQ(savedTexts(),
        (QStringList {QStringLiteral("four"), QStringLiteral("three"), QStringLiteral("two"), QStringLiteral("one")}));
}

TEST_F(AppDelegateTest, EveryEndOfTheEventLoopQuitsInOrder)
{
    // One way of ending the event loop, with the text used to report it and to name the clipboard
    // of that round.
    struct Way
    {
        const char *name;
        std::function<void()> end;
    };
    const Way ways[] = {
        // The session manager's "die" reaches Qt as a Quit event.
        {"the session ends",
            [] {
                // sendEvent() delivers the event before it returns, so an event on the stack is
                // fine; postEvent() would need one allocated with new.
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
            }},
        // What a Quit in a menu does.
        {"QCoreApplication::quit()", [] { QCoreApplication::quit(); }},
    };
    seedPreferences(true);
    seedStore();
    // Grows by one text each round, newest first: the second round has to find its own clipboard
    // and the one saved by the first.
    QStringList expected;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        launch();
        ASSERT_TRUE(delegate->isRunning());
        const QString text = QStringLiteral("kept when %1").arg(QLatin1StringView(way.name));
        fake.pasteboards.general().simulateCopyText(text);
        expected.prepend(text);
        // Fires as soon as exec() runs its loop, so the end comes from inside a running loop as it
        // would in the program.
        QTimer::singleShot(0, way.end);
        QCoreApplication::exec();
        EXPECT_FALSE(delegate->isRunning());
        // Read before the delegate goes: its destruction must not be what saved.
        EXPECT_EQ(savedTexts(), expected);
        // Reads the preferences from disk with a new object. The key being there shows that ending
        // the loop wrote the preferences as well as the store.
        EXPECT_FALSE(VXPrefs(home.paths(), {}, QString(AppDelegate::applicationId))
                         .objectForKey(QString(Keys::useFewestRows))
                         .isUndefined());
        delegate.reset();
    }
}

TEST_F(AppDelegateTest, WithoutThePasswordNothingIsSaved)
{
    seedPreferences(true);
    const QString sealed = storeRoot() + QStringLiteral("/setsInfo.kdx");
    writeFile(sealed, "sealed bytes we cannot open");
    launch();
    // Read after the launch, so the comparison at the end covers what the copy and the quit do to
    // the file.
    const QByteArray prefsBefore = readBytes(prefsPath());
    EXPECT_TRUE(delegate->badPassword());
    EXPECT_FALSE(delegate->isRunning());
    // A program that has not got past its start must leave this copy alone; the folder listing
    // below would show a file made for it.
    fake.pasteboards.general().simulateCopyText(QStringLiteral("not captured"));
    delegate->quit();
    EXPECT_EQ(readBytes(sealed), QByteArray("sealed bytes we cannot open"));
    // Lists folders as well as files, so an empty set folder created beside the sealed file would
    // also fail the test.
    EXPECT_EQ(QDir(storeRoot()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("setsInfo.kdx")});
    EXPECT_EQ(readBytes(prefsPath()), prefsBefore);
}

// Locking and unlocking a clipboard at once queue two writes of the set, the
// second before the writer's answer to the first is in; a clipboard that
// neither changes has no items file yet in either. Whatever the two writes
// do, every later write still finds its items.
TEST_F(AppDelegateTest, OverlappingSavesKeepTheItemsOfEveryClipboard)
{
    seedPreferences(true);
    seedStore();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    ClipboardSetManager &sets = delegate->setManager();
    fake.pasteboards.general().simulateCopyText(QStringLiteral("first"));
    fake.pasteboards.general().simulateCopyText(QStringLiteral("second"));
    // Positions are looked up anew before each use, since locking may move a clipboard within the
    // list.
    const auto indexOf = [&sets](const QString &text) {
        for (int i = 0; i < sets.clipboards().size(); ++i) {
            if (sets.clipboards().at(i).displayText() == text)
                return i;
        }
        return -1;
    };
    delegate->clipboardChosenAtIndex(indexOf(QStringLiteral("second")), QString(FunctionNames::Lock));
    // Follows the lock at once, with no wait between them, so that the second write is queued
    // while the first is still open.
    delegate->clipboardChosenAtIndex(indexOf(QStringLiteral("second")), QString(FunctionNames::Unlock));
    ASSERT_FALSE(sets.clipboards().at(indexOf(QStringLiteral("second"))).isLocked());
    sets.waitForSaves();
    ClipboardEntry &first = sets.clipboards()[indexOf(QStringLiteral("first"))];
    // "first" was touched by neither command, so its items file depends entirely on how the two
    // writes share out the work.
    EXPECT_TRUE(sets.files().getItemsFromPathIfNeeded(first));

    // One more copy and the quit bring about a later write, which has to find the items of the
    // older clipboards.
    fake.pasteboards.general().simulateCopyText(QStringLiteral("third"));
    delegate->quit();
    QStringList unreadable;
    // Both the count and the items are checked, because a record can be listed in the metadata
    // while its items are lost.
    EXPECT_EQ(savedTexts(&unreadable).size(), 3);
    EXPECT_TRUE(unreadable.isEmpty()) << qPrintable(unreadable.join(u','));
}

// An application with the rule "Do Not Save": its clipboards are captured
// and shown, but no write puts anything of them on disk.
TEST_F(AppDelegateTest, DoNotSaveClipboardsNeverReachTheDisk)
{
    const QString vault = home.filePath(QStringLiteral("applications/vault.desktop"));
    // The StartupWMClass is the same identifier the fake workspace reports below for the front
    // program, which lets the rule's desktop file be matched to it.
    writeFile(vault, "[Desktop Entry]\nType=Application\nName=Vault\nExec=vault\nStartupWMClass=org.example.Vault\n");
    seedPreferences(true);
    {
        VXPrefs prefs(home.paths(), {}, QString(AppDelegate::applicationId));
        QCborMap rule;
        rule.insert(QStringLiteral("appPath"), vault);
        rule.insert(QStringLiteral("appIcon"), QStringLiteral("1"));
        // The rule stops saving but leaves pasting unspecified, so only the path to the disk is
        // under test.
        rule.insert(QStringLiteral("ignore"), ApplicationRules::DoNotSave);
        rule.insert(QStringLiteral("paste"), ApplicationRules::PasteNotSpecified);
        prefs.setObject(QCborArray {rule}, QString(Keys::exclusionApplicationArray));
        ASSERT_TRUE(prefs.synchronize());
    }
    seedStore();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    ClipboardSetManager &sets = delegate->setManager();
    const QString mainFolder = sets.filePathForClipboardSet(QStringLiteral("Main"));
    auto &pasteboard = fake.pasteboards.general();

    // The first copy comes from a program without a rule. It gives the store something to hold, so
    // an empty disk cannot pass for success.
    fake.workspace.bringToFront({QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}, 1});
    pasteboard.simulateCopyText(QStringLiteral("kept"));
    fake.workspace.bringToFront({QStringLiteral("org.example.Vault"), QStringLiteral("Vault"), {}, 2});
    PasteboardItem item;
    // A picture brings a preview with it, one more thing that could end up in a file.
    item.setData(QStringLiteral("public.png"), solidPng(800, 600, Qt::darkRed));
    pasteboard.simulateCopy({item});
    ASSERT_EQ(sets.clipboards().size(), 2);
    EXPECT_TRUE(sets.clipboards().first().noSave());
    EXPECT_TRUE(sets.clipboards().first().toolTipImageData()) << "the preview is kept in memory";
    delegate->save();
    sets.waitForSaves();
    // One file for the metadata and one for the items of "kept"; the picture and its preview would
    // each add to the count.
    EXPECT_EQ(QDir(mainFolder).entryList(QDir::Files).size(), 2) << "metadata and the items of \"kept\" only";

    pasteboard.simulateCopyText(QStringLiteral("the secret"));
    // Still two: the text has replaced the unsaved picture instead of being added to the list.
    ASSERT_EQ(sets.clipboards().size(), 2);
    EXPECT_EQ(sets.clipboards().first().displayText(), QStringLiteral("the secret"));
    delegate->quit();
    EXPECT_EQ(savedTexts(), QStringList {QStringLiteral("kept")});
    // Hidden files and subfolders are included, so that temporary files and other folders of the
    // store are searched too.
    QDirIterator files(storeRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        EXPECT_FALSE(readBytes(path).contains("the secret")) << qPrintable(path);
    }
    // The quit saves once more, so the count from before is checked again after it.
    EXPECT_EQ(QDir(mainFolder).entryList(QDir::Files).size(), 2);
}

TEST_F(AppDelegateTest, ADisplayThatTakesNoSyntheticKeysIsExplainedAtEveryStart)
{
    seedPreferences(true);
    seedStore();
    fake.keyEvents.setCanPostEvents(false);
    // A second start must show the message again, which means that having shown it once is not
    // remembered.
    for (int start = 0; start < 2; ++start) {
        dialogs.shown.clear();
        launch();
        ASSERT_TRUE(delegate->isRunning());
        ASSERT_EQ(dialogs.shown.size(), 1) << "start " << start;
        EXPECT_EQ(dialogs.shown.at(0).first, QStringLiteral("Authorization Needed"));
        // Two parts of the text matter: the name of the missing extension and what the user can do
        // without it.
        EXPECT_TRUE(dialogs.shown.at(0).second.contains(QStringLiteral("XTEST")));
        EXPECT_TRUE(dialogs.shown.at(0).second.contains(QStringLiteral("press Ctrl+V there yourself")));
        delegate->quit();
    }

    // The counterpart: with working key events the same start shows no message, so the one above
    // was due to the display.
    dialogs.shown.clear();
    fake.keyEvents.setCanPostEvents(true);
    launch();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "a display that takes them hears nothing";
}

// Needs neither the fixture nor a running program: the text is made from a flag and an environment
// passed in.
TEST(AuthorizationProblemTest, NamesWaylandAndAMissingXTestPlainly)
{
    // Builds an environment from nothing but the listed variables, so the session the tests run in
    // has no influence on the result.
    const auto environment = [](std::initializer_list<std::pair<const char *, const char *>> variables) {
        QProcessEnvironment env;
        for (const auto &[name, value] : variables)
            env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        return env;
    };
    // Each row gives the input and which of the two problems has to be named. "Wayland display
    // only" has no session type, so the display variable alone must be enough.
    const struct
    {
        const char *name;
        bool canPost;
        QProcessEnvironment env;
        bool wayland;
        bool xtest;
    } cases[] = {
        {"X11 with XTEST", true, environment({{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}), false, false},
        {"X11 without XTEST", false, environment({{"DISPLAY", ":0"}}), false, true},
        {"Wayland session", true, environment({{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}), true, false},
        {"Wayland display only", true, environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}}), true, false},
        {"both", false, environment({{"XDG_SESSION_TYPE", "wayland"}}), true, true},
    };
    for (const auto &c : cases) {
        const QString problem = SupportController::authorizationProblem(c.canPost, c.env);
        // The two problems are checked separately, so the last row needs both in one text; a
        // result that stopped at the first problem would fail there.
        EXPECT_EQ(problem.contains(QStringLiteral("Wayland session, which Quillbox does not support yet")), c.wayland)
            << c.name;
        EXPECT_EQ(problem.contains(QStringLiteral("XTEST")), c.xtest) << c.name;
        // The text is empty exactly when neither problem applies, so a message about something
        // else would not go unnoticed.
        EXPECT_EQ(problem.isEmpty(), !c.wayland && !c.xtest) << c.name;
    }
}

} // namespace
} // namespace quillbox::test
