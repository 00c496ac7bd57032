#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "app/AppDelegate.h"
#include "app/PreferencesController.h"
#include "core/crypto/VXCrypt.h"
#include "core/preferences/ApplicationRules.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakeKeychain.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;

/// Keeps the last question until the test answers it.
class AnsweringDialogs final : public StartupDialogs
{
public:
    /// Unattended by default, as a scripted run: the messages stand in for
    /// the preferences window.
    [[nodiscard]] bool attended() const override { return attendedRun; }
    bool attendedRun = false;
    struct Shown
    {
        QString title;
        QString message;
        QStringList choices; ///< empty for a message, {"password"} for a password
    };

    void inform(const QString &title, const QString &message, std::function<void()> accepted) override
    {
        shown.append({title, message, {}});
        m_accepted = std::move(accepted);
    }
    void choose(const QString &title, const QString &message, const QStringList &choices,
        std::function<void(int)> chosen) override
    {
        shown.append({title, message, choices});
        m_chosen = std::move(chosen);
    }
    void askPassword(
        const QString &title, const QString &message, std::function<void(std::optional<QString>)> entered) override
    {
        shown.append({title, message, {QStringLiteral("password")}});
        m_entered = std::move(entered);
    }

    void accept()
    {
        ASSERT_TRUE(m_accepted);
        std::exchange(m_accepted, {})();
    }
    void choose(int choice)
    {
        ASSERT_TRUE(m_chosen);
        std::exchange(m_chosen, {})(choice);
    }
    void enter(std::optional<QString> password)
    {
        ASSERT_TRUE(m_entered);
        std::exchange(m_entered, {})(std::move(password));
    }
    [[nodiscard]] bool waiting() const { return m_accepted || m_chosen || m_entered; }

    QList<Shown> shown;

private:
    std::function<void()> m_accepted;
    std::function<void(int)> m_chosen;
    std::function<void(std::optional<QString>)> m_entered;
};

/// Every file under \a root with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

const QString kStorePassword = QStringLiteral("correct horse");

class StartupChoicesTest : public RunningProgramTest<AnsweringDialogs>
{
public:
    QString storeRoot() const { return home.paths().applicationSupport() + QStringLiteral("/Converted"); }
    QString sharedFolder() const { return home.filePath(QStringLiteral("Dropbox/Quillbox")); }

    void seedPreferences(const QString &shared = {})
    {
        writePreferences(home.paths(), [&](VXPrefs &prefs) {
            prefs.setBool(true, QString(Keys::saveClipboards));
            if (!shared.isEmpty())
                prefs.setObject(shared, QString(Keys::dropboxClipboards));
        });
    }
    /// "Main" with "third", "second" and "first".
    void seedHistory()
    {
        withNewStore(home.paths(), [](ClipboardSetManager &manager) {
            ASSERT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
            saveTextClipboards(manager, {QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")});
        });
    }
    /// Seals every file of the store (at \a root, else the local one) with
    /// kStorePassword, as encrypting it on another computer would.
    void sealStore(const QString &root = {})
    {
        FakeKeychain keychain;
        VXCrypt crypt(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain);
        ASSERT_TRUE(crypt.setKeyFrom(kStorePassword, true));
        for (const auto &[path, bytes] : filesUnder(root.isEmpty() ? storeRoot() : root).asKeyValueRange()) {
            ASSERT_TRUE(crypt.encrypt(bytes, path + StoreFiles::EncryptedSuffix));
            ASSERT_TRUE(QFile::remove(path));
        }
    }
    /// The texts of "Main" on disk, opened with \a password when sealed.
    QStringList savedTexts(const QString &password = {})
    {
        FakeKeychain keychain;
        VXCrypt crypt(QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), keychain);
        if (!password.isEmpty())
            crypt.setKeyFrom(password, false);
        return withStore(
            home.paths(),
            [](ClipboardSetManager &manager, StoreFiles &files) {
                EXPECT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
                QStringList out;
                for (ClipboardEntry &entry : manager.clipboards()) {
                    out.append(entry.displayText());
                    EXPECT_TRUE(files.getItemsFromPathIfNeeded(entry)) << qPrintable(entry.displayText());
                }
                return out;
            },
            {}, password.isEmpty() ? nullptr : &crypt);
    }
    void launch()
    {
        dialogs.shown.clear();
        RunningProgramTest::launch();
    }
    void copyAndQuit(const QString &text)
    {
        fake.pasteboards.general().simulateCopyText(text);
        delegate->quit();
        EXPECT_FALSE(delegate->isRunning());
    }
};

struct StoreProblem
{
    const char *name;
    bool shared; ///< the preferences name a shared folder that is gone
    std::function<void(StartupChoicesTest &)> damage;
    QStringList keptAfterStart; ///< "Main" once started anew, before the new copy

    friend void PrintTo(const StoreProblem &problem, std::ostream *out) { *out << problem.name; }
};

class StoreProblemChoiceTest : public StartupChoicesTest, public ::testing::WithParamInterface<StoreProblem>
{
};

const QStringList kHistory {QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")};

// Each start-up that cannot open the store asks what to do: Quit changes
// nothing on disk; the other answer starts the program on a store that
// keeps everything the user had.
TEST_P(StoreProblemChoiceTest, QuitChangesNothingAndTheOtherAnswerStartsKeepingEverything)
{
    const StoreProblem &problem = GetParam();
    seedPreferences(problem.shared ? sharedFolder() : QString());
    problem.damage(*this);
    const QMap<QString, QByteArray> before = filesUnder(home.paths().dataHome);

    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().title, QStringLiteral("Quillbox cannot start"));
    // A shared folder that is gone can also be looked for.
    ASSERT_EQ(dialogs.shown.first().choices.size(), problem.shared ? 3 : 2);
    EXPECT_EQ(dialogs.shown.first().choices.at(1), QStringLiteral("Quit"));
    EXPECT_FALSE(delegate->isRunning());
    dialogs.choose(1);
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_EQ(filesUnder(home.paths().dataHome), before);
    delegate.reset();

    launch();
    dialogs.choose(0);
    ASSERT_TRUE(delegate->isRunning()) << qPrintable(dialogs.shown.last().message);
    EXPECT_FALSE(dialogs.waiting());
    copyAndQuit(QStringLiteral("copied"));
    EXPECT_EQ(savedTexts(), QStringList {QStringLiteral("copied")} + problem.keptAfterStart);
    // Every file there was is still there, or kept beside as a copy.
    const QMap<QString, QByteArray> after = filesUnder(home.paths().dataHome);
    for (const auto &[path, bytes] : before.asKeyValueRange()) {
        if (path.endsWith(QStringLiteral("/setsInfo")) || path.endsWith(QStringLiteral("/metadata")))
            continue; // rewritten, as every save does
        EXPECT_EQ(after.value(path), bytes) << qPrintable(path);
    }
    EXPECT_FALSE(QFileInfo::exists(sharedFolder()));

    // Started anew, the program starts as usual the next time.
    delegate.reset();
    launch();
    EXPECT_TRUE(delegate->isRunning());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreProblemChoiceTest,
    ::testing::Values(StoreProblem {"noStore", false, [](StartupChoicesTest &) {}, {}},
        StoreProblem {"setsInfoGone", false,
            [](StartupChoicesTest &test) {
                test.seedHistory();
                QFile::remove(test.home.paths().applicationSupport() + QStringLiteral("/Converted/setsInfo"));
            },
            kHistory},
        StoreProblem {"setsInfoUnreadable", false,
            [](StartupChoicesTest &test) {
                test.seedHistory();
                writeFile(
                    test.home.paths().applicationSupport() + QStringLiteral("/Converted/setsInfo"), "\xff not cbor");
            },
            kHistory},
        StoreProblem {"sharedFolderGoneNoLocalStore", true, [](StartupChoicesTest &) {}, {}},
        StoreProblem {
            "sharedFolderGoneLocalStore", true, [](StartupChoicesTest &test) { test.seedHistory(); }, kHistory}),
    [](const ::testing::TestParamInfo<StoreProblem> &p) { return std::string(p.param.name); });

// The unreadable sets information is what a repair starts from: it stays,
// beside the new one.
TEST_F(StartupChoicesTest, UnreadableSetsInformationIsKeptAsACopy)
{
    seedPreferences();
    seedHistory();
    writeFile(storeRoot() + QStringLiteral("/setsInfo"), "\xff not cbor");
    launch();
    dialogs.choose(0);
    ASSERT_TRUE(delegate->isRunning());
    QFile copy(storeRoot() + QStringLiteral("/setsInfo.corrupt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("\xff not cbor"));
}

// Using the local store in place of a shared folder that is gone forgets
// nothing: the folder is remembered as set aside.
TEST_F(StartupChoicesTest, TheSharedFolderSetAsideIsRemembered)
{
    seedPreferences(sharedFolder());
    launch();
    dialogs.choose(0);
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_FALSE(delegate->prefs()->contains(QString(Keys::dropboxClipboards)));
    EXPECT_EQ(delegate->prefs()->objectForKey(QString(Keys::dropboxClipboardsUnsynced)).toString(), sharedFolder());
    EXPECT_EQ(delegate->setManager().storeRoot(), storeRoot());
}

// A sealed "Main" would read as empty in a plain store, and its files would
// go as leftovers at the first write: no new store is offered there.
TEST_F(StartupChoicesTest, NoNewStoreIsOfferedBesideSealedFiles)
{
    seedPreferences();
    seedHistory();
    sealStore();
    QFile::rename(storeRoot() + QStringLiteral("/setsInfo.kdx"), storeRoot() + QStringLiteral("/setsInfo.kdx.old"));
    const QMap<QString, QByteArray> before = filesUnder(home.paths().dataHome);
    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().choices.isEmpty());
    dialogs.accept();
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_EQ(filesUnder(home.paths().dataHome), before);
}

// The keychain lacks the password of the encrypted store: it is asked for
// until one opens the store, kept in the keychain only then, and the
// program runs on the sealed store.
TEST_F(StartupChoicesTest, TheStorePasswordIsAskedForUntilOneOpensTheStore)
{
    seedPreferences();
    seedHistory();
    sealStore();
    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().choices, QStringList {QStringLiteral("password")});
    EXPECT_FALSE(delegate->isRunning());

    dialogs.enter(QStringLiteral("wrong"));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_TRUE(dialogs.shown.last().message.contains(QStringLiteral("does not open the store")));
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_FALSE(fake.keychain.readPassword(QStringLiteral("Quillbox"), QStringLiteral("Quillbox")).has_value());

    dialogs.enter(kStorePassword);
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_FALSE(dialogs.waiting());
    EXPECT_EQ(fake.keychain.readPassword(QStringLiteral("Quillbox"), QStringLiteral("Quillbox")), kStorePassword);
    EXPECT_EQ(delegate->setManager().clipboards().size(), 3);
    copyAndQuit(QStringLiteral("copied"));
    // Only the store's empty placeholders of file names go unsealed.
    for (const auto &[path, bytes] : filesUnder(storeRoot()).asKeyValueRange())
        EXPECT_TRUE(path.endsWith(StoreFiles::EncryptedSuffix) || bytes.isEmpty()) << qPrintable(path);
    EXPECT_EQ(savedTexts(kStorePassword), QStringList {QStringLiteral("copied")} + kHistory);
}

TEST_F(StartupChoicesTest, ATypedPasswordHoldsForTheSessionWhenTheKeychainCannotKeepIt)
{
    seedPreferences();
    seedHistory();
    sealStore();
    fake.keychain.setUnavailable(true);
    launch();
    dialogs.enter(kStorePassword);
    ASSERT_TRUE(delegate->isRunning());
    copyAndQuit(QStringLiteral("copied"));
    EXPECT_EQ(savedTexts(kStorePassword), QStringList {QStringLiteral("copied")} + kHistory);
}

// Cancelling the password offers the ways on without it; Quit there
// changes nothing.
TEST_F(StartupChoicesTest, CancellingThePasswordThenQuittingChangesNothing)
{
    seedPreferences();
    seedHistory();
    sealStore();
    const QMap<QString, QByteArray> before = filesUnder(home.paths().dataHome);
    launch();
    dialogs.enter(std::nullopt);
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown.last().choices,
        QStringList({QStringLiteral("Set Them Aside and Start a New Store"), QStringLiteral("Quit"),
            QStringLiteral("Enter the Password")}));
    EXPECT_FALSE(delegate->isRunning());
    dialogs.choose(1);
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_FALSE(dialogs.waiting());
    delegate->quit();
    EXPECT_EQ(filesUnder(home.paths().dataHome), before);
}

// A sealed store whose password the keyring lacks locks no one out: set
// aside whole under a name of its own, it leaves the program to start on a
// new store, and opens again once the password is found, as the message says.
TEST_F(StartupChoicesTest, ASealedStoreWithoutItsPasswordIsSetAsideAndOpensAgainLater)
{
    seedPreferences();
    seedHistory();
    sealStore();
    const QMap<QString, QByteArray> sealed = filesUnder(storeRoot());
    launch();
    dialogs.enter(std::nullopt);
    dialogs.choose(2); // "Enter the Password": asked again
    ASSERT_EQ(dialogs.shown.last().choices, QStringList {QStringLiteral("password")});
    dialogs.enter(std::nullopt);
    const QString aside = storeRoot() + QStringLiteral(".sealed");
    EXPECT_TRUE(dialogs.shown.last().message.contains(aside)) << qPrintable(dialogs.shown.last().message);
    dialogs.choose(0);
    ASSERT_TRUE(delegate->isRunning()) << qPrintable(dialogs.shown.last().message);
    EXPECT_FALSE(dialogs.waiting());
    EXPECT_TRUE(delegate->setManager().clipboards().isEmpty());
    QMap<QString, QByteArray> setAside;
    for (const auto &[path, bytes] : filesUnder(aside).asKeyValueRange())
        setAside.insert(storeRoot() + path.mid(aside.size()), bytes);
    EXPECT_EQ(setAside, sealed);
    copyAndQuit(QStringLiteral("new"));
    EXPECT_EQ(savedTexts(), QStringList {QStringLiteral("new")});
    delegate.reset();

    // The password found: the new store renamed to be kept, the sealed one back.
    ASSERT_TRUE(QDir().rename(storeRoot(), storeRoot() + QStringLiteral(" new")));
    ASSERT_TRUE(QDir().rename(aside, storeRoot()));
    launch();
    dialogs.enter(kStorePassword);
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_EQ(delegate->setManager().clipboards().size(), 3);
}

// A sealed store in a synced folder gives way to this computer's store, and
// stays as it was for the other computers.
TEST_F(StartupChoicesTest, ASharedSealedStoreWithoutItsPasswordGivesWayToThisComputersStore)
{
    seedPreferences(sharedFolder());
    seedHistory();
    withNewStore(
        home.paths(),
        [](ClipboardSetManager &manager) {
            ASSERT_EQ(manager.openStore(), ClipboardSetManager::OpenResult::Opened);
            saveTextClipboards(manager, {QStringLiteral("shared")});
        },
        sharedFolder());
    sealStore(sharedFolder());
    const QMap<QString, QByteArray> shared = filesUnder(sharedFolder());
    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    dialogs.enter(std::nullopt);
    ASSERT_EQ(dialogs.shown.last().choices.value(0), QStringLiteral("Use the Clipboards of This Computer"));
    dialogs.choose(0);
    ASSERT_TRUE(delegate->isRunning()) << qPrintable(dialogs.shown.last().message);
    EXPECT_EQ(delegate->setManager().storeRoot(), storeRoot());
    EXPECT_EQ(delegate->setManager().clipboards().size(), 3);
    EXPECT_FALSE(delegate->prefs()->contains(QString(Keys::dropboxClipboards)));
    EXPECT_EQ(delegate->prefs()->objectForKey(QString(Keys::dropboxClipboardsUnsynced)).toString(), sharedFolder());
    copyAndQuit(QStringLiteral("copied"));
    EXPECT_EQ(savedTexts(), QStringList {QStringLiteral("copied")} + kHistory);
    EXPECT_EQ(filesUnder(sharedFolder()), shared);
}

// Ctrl, Alt or Super held at start-up would open the preferences window, which
// this program does not have yet: the start is an ordinary one, never a
// process that waits for a window that does not come.
TEST_F(StartupChoicesTest, HoldingCtrlOrAltAtStartUpOpensThePreferences)
{
    seedPreferences();
    seedHistory();
    for (const quint64 held : {ModifierFlags::Command, ModifierFlags::Option, ModifierFlags::Control}) {
        SCOPED_TRACE(held);
        fake.keyEvents.holdModifiers(held);
        launch();
        const bool opens = held != ModifierFlags::Control;
        EXPECT_EQ(delegate->preferencesDisplayed(), opens);
        EXPECT_EQ(delegate->isRunning(), !opens) << "the program runs while its preferences are open";
        EXPECT_TRUE(fake.hotKeys.registrations().isEmpty() || !opens);
        if (opens) {
            ASSERT_TRUE(delegate->preferencesController()->close());
            EXPECT_TRUE(delegate->isRunning());
            EXPECT_FALSE(fake.hotKeys.registrations().isEmpty());
        }
        EXPECT_TRUE(dialogs.shown.isEmpty());
        delegate->quit();
        delegate.reset();
        fake.keyEvents.holdModifiers(0);
    }
}

// A rebuilt preferences file is empty: once its message is read the program
// runs with what a first run stores, hotkeys and shortcuts included.
TEST_F(StartupChoicesTest, RebuiltPreferencesStoreTheDefaultsOfAFirstRun)
{
    seedHistory();
    const QString prefsPath = home.paths().preferencesFile(QString(AppDelegate::applicationId));
    writeFile(prefsPath, "not a preferences file");
    launch();
    ASSERT_EQ(dialogs.shown.size(), 1);
    dialogs.accept();
    ASSERT_TRUE(delegate->isRunning());
    // The grid, paste-in-turn and note hotkeys.
    EXPECT_EQ(fake.hotKeys.registrations().size(), 3);

    const VXPrefs stored(home.paths(), {}, QString(AppDelegate::applicationId));
    EXPECT_TRUE(stored.boolForKey(QString(Keys::ignoreFormatting)));
    EXPECT_EQ(stored.objectForKey(QString(Keys::shortcuts)).toArray().size(), 13);
    EXPECT_TRUE(stored.boolForKey(QString(Keys::hotKeyEnableKey(Keys::HotKey::Main))));
    EXPECT_TRUE(stored.boolForKey(QString(Keys::saveClipboards))) << "a local store exists";
}

/// What makes the running program look at the store on disk again.
struct Look
{
    const char *name;
    std::function<void(AppDelegate &)> look;

    friend void PrintTo(const Look &look, std::ostream *out) { *out << look.name; }
};

// What every grid refresh runs first.
const Look kGridRefresh {"gridRefresh", [](AppDelegate &app) { app.setManager().checkForChangedSetsOrClipboards(); }};

class StoreChangedElsewhereTest : public StartupChoicesTest
{
public:
    /// Running on "Main" with "before" and the history, all saved.
    void startSaved()
    {
        seedPreferences();
        seedHistory();
        launch();
        ASSERT_TRUE(delegate->isRunning());
        fake.pasteboards.general().simulateCopyText(QStringLiteral("before"));
        delegate->save();
        delegate->setManager().waitForSaves();
    }
    /// Looks twice, a copy between: the user hears once, and nothing is written.
    void lookTwice(const Look &look)
    {
        look.look(*delegate);
        fake.pasteboards.general().simulateCopyText(QStringLiteral("after"));
        look.look(*delegate);
        delegate->setManager().waitForSaves();
    }
    int systemLogLines(const QString &line) const { return static_cast<int>(fake.systemLog.lines().count(line)); }
};

const QStringList kSavedBefore = QStringList {QStringLiteral("before")} + kHistory;

// Another computer encrypted the shared store: the program stops at once
// instead of failing each write, and goes on once given the password.
class SealedElsewhereTest : public StoreChangedElsewhereTest, public ::testing::WithParamInterface<Look>
{
};

TEST_P(SealedElsewhereTest, StopsTheProgramUntilItsPasswordIsGiven)
{
    startSaved();
    sealStore();
    const QMap<QString, QByteArray> sealed = filesUnder(storeRoot());

    lookTwice(GetParam());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().choices, QStringList {QStringLiteral("password")});
    EXPECT_TRUE(dialogs.shown.first().message.contains(QStringLiteral("encrypted on another computer")));
    EXPECT_EQ(systemLogLines(QStringLiteral("----> setsInfo corrupted after change<----")), 1);
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_TRUE(fake.hotKeys.registrations().isEmpty());
    delegate->save();
    delegate->setManager().waitForSaves();
    EXPECT_EQ(filesUnder(storeRoot()), sealed);

    dialogs.enter(kStorePassword);
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_FALSE(dialogs.waiting());
    copyAndQuit(QStringLiteral("again"));
    EXPECT_EQ(savedTexts(kStorePassword), QStringList {QStringLiteral("again")} + kSavedBefore);
}

// Sets information another computer left unreadable: the program says so
// once, writes nothing, and quits without saving.
TEST_F(StoreChangedElsewhereTest, AnUnreadableStoreStopsTheProgramWithoutWriting)
{
    startSaved();
    const QString setsInfo = storeRoot() + QStringLiteral("/setsInfo");
    writeFile(setsInfo, "\xff damaged by another computer");
    QFile file(setsInfo);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    const QMap<QString, QByteArray> damaged = filesUnder(storeRoot());

    lookTwice(kGridRefresh);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().title, QStringLiteral("Quillbox has stopped"));
    EXPECT_EQ(systemLogLines(QStringLiteral("----> setsInfo corrupted after change<----")), 1);
    EXPECT_FALSE(delegate->isRunning());
    dialogs.accept();
    EXPECT_EQ(filesUnder(storeRoot()), damaged);
}

INSTANTIATE_TEST_SUITE_P(Looks, SealedElsewhereTest,
    ::testing::Values(kGridRefresh,
        // The save timer, with no grid shown since the change.
        Look {"save", [](AppDelegate &app) { app.save(); }}),
    [](const ::testing::TestParamInfo<Look> &p) { return std::string(p.param.name); });

// --- Opening the store again while the program runs ------------------------------------------

QStringList textsOf(const ClipboardList &clipboards)
{
    QStringList out;
    for (const ClipboardEntry &entry : clipboards)
        out.append(entry.displayText());
    return out;
}

// Preferences rebuilt while the program runs open the store again once
// their message is read: a copy the save timer has not written yet survives.
TEST_F(StartupChoicesTest, ACopyJustBeforeAcceptingRebuiltPreferencesSurvives)
{
    seedPreferences();
    seedHistory();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    fake.pasteboards.general().simulateCopyText(QStringLiteral("copied"));
    delegate->prefs()->setBool(true, QString(Keys::reconstructedAfterCorruption));
    EXPECT_FALSE(delegate->initBasedOnPreferences());
    dialogs.accept();
    ASSERT_TRUE(delegate->isRunning());
    const QStringList expected = QStringList {QStringLiteral("copied")} + kHistory;
    EXPECT_EQ(textsOf(delegate->setManager().clipboards()), expected);
    delegate->setManager().waitForSaves();
    EXPECT_EQ(savedTexts(), expected);
}

// A copy not yet saved when the store is found sealed elsewhere outlives
// the store's opening with the password, and is written into it.
TEST_P(SealedElsewhereTest, ACopyNotYetSavedIsWrittenIntoTheStoreOpenedAgain)
{
    startSaved();
    fake.pasteboards.general().simulateCopyText(QStringLiteral("unsaved"));
    sealStore();
    GetParam().look(*delegate);
    delegate->setManager().waitForSaves();
    ASSERT_FALSE(delegate->isRunning());

    dialogs.enter(kStorePassword);
    ASSERT_TRUE(delegate->isRunning());
    const QStringList expected = QStringList {QStringLiteral("unsaved")} + kSavedBefore;
    EXPECT_EQ(textsOf(delegate->setManager().clipboards()), expected);
    delegate->setManager().waitForSaves();
    EXPECT_EQ(savedTexts(kStorePassword), expected);
}

// What no write puts on disk lives in memory only, and opening the store
// again (preferences applied while running) keeps it there, still unwritten.
TEST_F(StartupChoicesTest, ADoNotSaveClipboardOutlivesTheStoreOpenedAgainUnwritten)
{
    const QString vault = home.filePath(QStringLiteral("applications/vault.desktop"));
    writeFile(vault, "[Desktop Entry]\nType=Application\nName=Vault\nExec=vault\nStartupWMClass=org.example.Vault\n");
    seedPreferences();
    {
        VXPrefs prefs(home.paths(), {}, QString(AppDelegate::applicationId));
        QCborMap rule;
        rule.insert(QStringLiteral("appPath"), vault);
        rule.insert(QStringLiteral("appIcon"), QStringLiteral("1"));
        rule.insert(QStringLiteral("ignore"), ApplicationRules::DoNotSave);
        rule.insert(QStringLiteral("paste"), ApplicationRules::PasteNotSpecified);
        prefs.setObject(QCborArray {rule}, QString(Keys::exclusionApplicationArray));
        ASSERT_TRUE(prefs.synchronize());
    }
    seedHistory();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    fake.workspace.bringToFront({QStringLiteral("org.example.Vault"), QStringLiteral("Vault"), {}, 2});
    fake.pasteboards.general().simulateCopyText(QStringLiteral("the secret"));
    ASSERT_TRUE(delegate->setManager().clipboards().first().noSave());

    ASSERT_TRUE(delegate->initBasedOnPreferences());
    const ClipboardList &clipboards = delegate->setManager().clipboards();
    EXPECT_EQ(textsOf(clipboards), QStringList {QStringLiteral("the secret")} + kHistory);
    EXPECT_TRUE(clipboards.first().noSave());
    delegate->quit();
    EXPECT_EQ(savedTexts(), kHistory);
}

// Preferences applied while running save first; a store sealed elsewhere
// since the last look is found then, and asked about once.
TEST_F(StoreChangedElsewhereTest, ASealedStoreFoundWhenPreferencesAreAppliedIsAskedAboutOnce)
{
    startSaved();
    fake.pasteboards.general().simulateCopyText(QStringLiteral("unsaved"));
    sealStore();
    EXPECT_FALSE(delegate->initBasedOnPreferences());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().message.contains(QStringLiteral("encrypted on another computer")));

    dialogs.enter(kStorePassword);
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_FALSE(dialogs.waiting());
    delegate->setManager().waitForSaves();
    EXPECT_EQ(savedTexts(kStorePassword), QStringList {QStringLiteral("unsaved")} + kSavedBefore);
}

} // namespace
} // namespace quillbox::test
