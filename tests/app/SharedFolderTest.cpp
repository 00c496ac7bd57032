#include "EncryptionTestSupport.h"
#include "RunningProgram.h"
#include "RunningProgramSeed.h"
#include "TemporaryHome.h"
#include "app/AppDelegate.h"
#include "app/GridController.h"
#include "app/InstanceCommands.h"
#include "app/PreferencesController.h"
#include "app/SharedFolderController.h"
#include "app/StoreEncryptionController.h"
#include "app/instance/InstanceProtocol.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/preferences/BasicPane.h"
#include "ui/preferences/PreferencesModel.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/preferences/SharedFolderSwitch.h"

#include <QCborArray>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

// Failures name the clipboards.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;

/// Keeps the last question until the test answers it.
class AnsweringDialogs final : public StartupDialogs
{
public:
    struct Shown
    {
        QString title;
        QString message;
        QStringList choices; ///< empty for a notice
    };

    void inform(const QString &title, const QString &message, std::function<void()>) override
    {
        shown.append({title, message, {}});
    }
    void choose(const QString &title, const QString &message, const QStringList &choices,
        std::function<void(int)> chosen) override
    {
        shown.append({title, message, choices});
        m_chosen = std::move(chosen);
    }
    void chooseFolder(const QString &prompt, const QString &acceptTitle, const QString &startFolder,
        std::function<void(std::optional<QString>)> chosen) override
    {
        shown.append({QStringLiteral("folder"), prompt, {acceptTitle, startFolder}});
        m_folder = std::move(chosen);
    }

    void choose(int choice)
    {
        ASSERT_TRUE(m_chosen);
        std::exchange(m_chosen, {})(choice);
    }
    void chooseFolder(const QString &folder)
    {
        ASSERT_TRUE(m_folder);
        std::exchange(m_folder, {})(folder);
    }
    [[nodiscard]] QString lastMessage() const { return shown.isEmpty() ? QString() : shown.constLast().message; }

    QList<Shown> shown;

private:
    std::function<void(int)> m_chosen;
    std::function<void(std::optional<QString>)> m_folder;
};

/// One computer: the program on the fake platform with widgets, on a home
/// of its own, saving on and the main hotkey on Ctrl+/.
struct Computer : RunningProgram<AnsweringDialogs>
{
    /// \a seed adds to the preferences; \a startsRunning tells whether the
    /// program is to run at once.
    explicit Computer(const std::function<void(VXPrefs &)> &seed = {}, bool startsRunning = true)
    {
        writePreferences(home.paths(), [&](VXPrefs &prefs) {
            seedRunningProgramPreferences(prefs);
            if (seed)
                seed(prefs);
        });
        seedNewStore(home.paths());
        launch([this](AppDelegate &program) { program.setEncryptionDialogs(&encryption); });
        EXPECT_EQ(delegate->isRunning(), startsRunning);
    }
    // The program still holds the encryption dialogs when it goes.
    ~Computer() { delegate.reset(); }
    Computer(const Computer &) = delete;
    Computer &operator=(const Computer &) = delete;

    /// What the grid shows once the hotkey brought it up.
    QStringList gridTexts()
    {
        if (!fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag))
            ADD_FAILURE() << "the hotkey did nothing";
        QStringList out;
        for (const ClipboardEntry &entry : delegate->gridController()->window().clipboardsDisplayed())
            out.append(entry.displayText());
        delegate->gridController()->window().hide();
        out.sort();
        return out;
    }
    QStringList storeTexts() const
    {
        QStringList out;
        for (const ClipboardEntry &entry : delegate->setManager().clipboards())
            out.append(entry.displayText());
        return out;
    }
    [[nodiscard]] QString localRoot() const { return home.paths().applicationSupport() + QStringLiteral("/Converted"); }
    [[nodiscard]] QString synced() const { return home.filePath(QStringLiteral("Dropbox")); }
    [[nodiscard]] QString pref(QLatin1StringView key) const
    {
        return delegate->prefs()->objectForKey(QString(key)).toString();
    }
    SharedFolderController &shared() const { return *delegate->sharedFolderController(); }

    /// Switches the store into \a folder, answering every question yes.
    void moveInto(const QString &folder)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        shared().dropboxChanged(true);
        ASSERT_EQ(dialogs.shown.constLast().title, QStringLiteral("folder"));
        dialogs.chooseFolder(folder);
        dialogs.choose(0);
    }

    ScriptedEncryptionDialogs encryption;
};

TEST(SharedFolderTest, MovingInCopiesTheStoreIntoAppsAndUsesIt)
{
    Computer a;
    ASSERT_TRUE(QDir().mkpath(a.synced()));
    a.copy(QStringLiteral("saved"));
    a.delegate->save();
    a.copy(QStringLiteral("not yet saved"));

    a.shared().dropboxChanged(true);
    // The chooser starts in ~/Dropbox, which exists.
    EXPECT_EQ(
        a.dialogs.shown.constLast().choices, QStringList({QStringLiteral("This is my Dropbox Folder"), a.synced()}));
    a.dialogs.chooseFolder(a.synced());
    EXPECT_EQ(a.dialogs.shown.constLast().choices,
        QStringList({QStringLiteral("Proceed with unencrypted clipboards"), QStringLiteral("Cancel")}));
    a.dialogs.choose(0);

    const QString root = a.synced() + QStringLiteral("/Apps/Quillbox");
    EXPECT_EQ(a.dialogs.lastMessage(), QStringLiteral("Your clipboards are now saved in your Dropbox."));
    EXPECT_EQ(a.pref(Keys::dropboxClipboards), root);
    EXPECT_TRUE(a.delegate->prefs()->boolForKey(QString(Keys::dropbox)));
    EXPECT_TRUE(a.shared().sharedFolderOn());
    ASSERT_TRUE(a.delegate->isRunning());
    EXPECT_EQ(a.delegate->setManager().storeRoot(), root);
    EXPECT_TRUE(a.delegate->setManager().sharedStore());
    EXPECT_EQ(a.storeTexts(), QStringList({QStringLiteral("not yet saved"), QStringLiteral("saved")}));
    // The local store stays where it was.
    EXPECT_TRUE(QFileInfo::exists(a.localRoot() + QStringLiteral("/setsInfo")));
    // Nothing half-copied is left beside the root.
    EXPECT_EQ(
        QDir(a.synced() + QStringLiteral("/Apps")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("Quillbox")});
}

// The switch sits in the preferences window's Basic tab: turning it on asks
// for the folder and moves the store, which the program uses once the window
// closes; the switch shows only what succeeded.
TEST(SharedFolderTest, TheBasicTabSwitchMovesTheStoreWhenTheWindowCloses)
{
    Computer a;
    ASSERT_TRUE(QDir().mkpath(a.synced()));
    a.copy(QStringLiteral("kept"));
    a.delegate->displayPreferences();
    PreferencesWindow *window = a.delegate->preferencesController()->window();
    ASSERT_NE(window, nullptr);
    SharedFolderSwitch *toggle = window->basicPane()->findChild<SharedFolderSwitch *>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->checkBox()->isChecked());
    EXPECT_TRUE(toggle->deleteButton()->isHidden());

    // Cancelled in the folder chooser: the switch stays off.
    toggle->checkBox()->click();
    EXPECT_FALSE(toggle->checkBox()->isChecked());
    a.dialogs.chooseFolder(QString());
    EXPECT_FALSE(toggle->checkBox()->isChecked());

    toggle->checkBox()->click();
    a.dialogs.chooseFolder(a.synced());
    a.dialogs.choose(0);
    EXPECT_TRUE(toggle->checkBox()->isChecked());
    EXPECT_EQ(a.delegate->setManager().storeRoot(), a.localRoot()); // until the window closes
    ASSERT_TRUE(a.delegate->preferencesController()->close());
    ASSERT_TRUE(a.delegate->isRunning());
    EXPECT_EQ(a.delegate->setManager().storeRoot(), a.synced() + QStringLiteral("/Apps/Quillbox"));
    EXPECT_EQ(a.storeTexts(), QStringList {QStringLiteral("kept")});

    a.delegate->displayPreferences();
    toggle->checkBox()->click();
    a.dialogs.choose(1); // "Original Clipboards"
    EXPECT_FALSE(toggle->checkBox()->isChecked());
    EXPECT_FALSE(toggle->deleteButton()->isHidden());
    ASSERT_TRUE(a.delegate->preferencesController()->close());
    EXPECT_EQ(a.delegate->setManager().storeRoot(), a.localRoot());
}

// With the preferences window open, the store the synced-folder switch chose
// is opened once the window closes; the encryption switch beside it speaks of
// that store already: encrypting seals it, not the one left behind, and
// moving out shows the form of the store moved back to.
TEST(SharedFolderTest, TheEncryptionSwitchActsOnTheStoreTheSyncedFolderSwitchChose)
{
    TemporaryHome cloud;
    const QString synced = cloud.filePath(QStringLiteral("Dropbox"));
    const QString sharedRoot = synced + QStringLiteral("/Apps/Quillbox");
    {
        Computer a;
        a.copy(QStringLiteral("from a"));
        a.moveInto(synced);
        a.delegate->quit();
    }

    Computer b;
    b.delegate->displayPreferences();
    auto *encryptSwitch = b.delegate->preferencesController()->window()->basicPane()->findChild<QCheckBox *>(
        QStringLiteral("encryptSwitch"));
    ASSERT_NE(encryptSwitch, nullptr);
    b.shared().dropboxChanged(true);
    b.dialogs.chooseFolder(synced);
    b.dialogs.choose(0); // "Use Dropbox Clipboards"
    EXPECT_FALSE(encryptSwitch->isChecked());

    b.encryption.newPassword = QStringLiteral("shared secret");
    QSignalSpy finished(b.delegate->encryption(), &StoreEncryptionController::decryptEncryptFinished);
    encryptSwitch->click();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(60'000));
    EXPECT_TRUE(encryptSwitch->isChecked());
    EXPECT_TRUE(QFileInfo::exists(sharedRoot + QStringLiteral("/setsInfo.kdx"))) << "the store to be used is plain";
    EXPECT_TRUE(QFileInfo::exists(b.localRoot() + QStringLiteral("/setsInfo"))) << "the store left was sealed";
    ASSERT_TRUE(b.delegate->preferencesController()->close());
    ASSERT_TRUE(b.delegate->isRunning());
    EXPECT_EQ(b.delegate->setManager().storeRoot(), sharedRoot);
    EXPECT_EQ(b.storeTexts(), QStringList {QStringLiteral("from a")});

    b.delegate->displayPreferences();
    EXPECT_TRUE(encryptSwitch->isChecked());
    b.shared().dropboxChanged(false);
    b.dialogs.choose(1); // "Original Clipboards", which are plain
    EXPECT_FALSE(encryptSwitch->isChecked());
    ASSERT_TRUE(b.delegate->preferencesController()->close());
    EXPECT_EQ(b.delegate->setManager().storeRoot(), b.localRoot());
    b.delegate->quit();
}

// The move into a synced folder decides from the store's form now: a store
// encrypted or decrypted in the open preferences window is asked about (or
// not) as it is on disk, not as it was last opened.
TEST(SharedFolderTest, MovingInAsksAboutTheStoresFormNotTheOneItWasOpenedIn)
{
    for (const bool encryptFirst : {true, false}) {
        SCOPED_TRACE(encryptFirst ? "encrypted in the window" : "decrypted in the window");
        Computer a;
        a.copy(QStringLiteral("kept"));
        const auto changeForm = [&a](bool on) {
            QSignalSpy finished(a.delegate->encryption(), &StoreEncryptionController::decryptEncryptFinished);
            a.delegate->encryption()->encryptChanged(on);
            ASSERT_TRUE(!finished.isEmpty() || finished.wait(60'000));
            ASSERT_TRUE(finished.first().first().toBool());
        };
        a.encryption.newPassword = QStringLiteral("a secret");
        if (!encryptFirst) {
            // Opened sealed, then decrypted with the window open.
            ASSERT_NO_FATAL_FAILURE(changeForm(true));
            ASSERT_TRUE(a.delegate->isRunning());
        }
        a.delegate->displayPreferences();
        ASSERT_NO_FATAL_FAILURE(changeForm(encryptFirst));
        ASSERT_TRUE(QDir().mkpath(a.synced()));
        a.shared().dropboxChanged(true);
        a.dialogs.chooseFolder(a.synced());
        const QString root = a.synced() + QStringLiteral("/Apps/Quillbox");
        if (encryptFirst) {
            EXPECT_EQ(a.dialogs.lastMessage(), QStringLiteral("Your clipboards are now saved in your Dropbox."));
        } else {
            ASSERT_EQ(
                a.dialogs.shown.constLast().choices.value(0), QStringLiteral("Proceed with unencrypted clipboards"));
            EXPECT_FALSE(QFileInfo::exists(root)) << "plain files copied without the question";
            a.dialogs.choose(0);
        }
        EXPECT_EQ(QFileInfo::exists(root + QStringLiteral("/setsInfo.kdx")), encryptFirst);
        EXPECT_EQ(QFileInfo::exists(root + QStringLiteral("/setsInfo")), !encryptFirst);
        ASSERT_TRUE(a.delegate->preferencesController()->close());
        ASSERT_TRUE(a.delegate->isRunning());
        EXPECT_EQ(a.storeTexts(), QStringList {QStringLiteral("kept")});
        a.delegate->quit();
    }
}

// A script asks the store as it is now, as the grid shows it: what another
// computer saved into the shared folder is listed, found and read by number.
TEST(SharedFolderTest, TheCommandLineSeesWhatAnotherComputerSaved)
{
    Computer a;
    Computer b;
    TemporaryHome cloud;
    const QString synced = cloud.filePath(QStringLiteral("Dropbox"));
    a.copy(QStringLiteral("a before"));
    a.moveInto(synced);
    b.shared().dropboxChanged(true);
    b.dialogs.chooseFolder(synced);
    b.dialogs.choose(0); // "Use Dropbox Clipboards"
    ASSERT_TRUE(b.delegate->isRunning());

    a.copy(QStringLiteral("from a"));
    a.delegate->save();
    a.delegate->setManager().waitForSaves();

    InstanceCommands commands(*b.delegate, b.fake.workspace);
    const auto ask = [&commands](QLatin1StringView command, const QJsonObject &arguments) {
        // "ok " and one line of JSON.
        return QJsonDocument::fromJson(commands.answer({QString(command), arguments, {}}).mid(3)).object();
    };
    const QJsonObject listed = ask(InstanceProtocol::list, {});
    EXPECT_EQ(listed.value(QStringLiteral("clipboards")).toArray().first().toObject().value(QStringLiteral("text")),
        QJsonValue(QStringLiteral("from a")))
        << QJsonDocument(listed).toJson().toStdString();
    EXPECT_EQ(ask(InstanceProtocol::read, {{QStringLiteral("index"), 1}}).value(QStringLiteral("text")),
        QJsonValue(QStringLiteral("from a")));
    EXPECT_EQ(ask(InstanceProtocol::search, {{QStringLiteral("text"), QStringLiteral("from a")}})
                  .value(QStringLiteral("clipboards"))
                  .toArray()
                  .size(),
        1);
    a.delegate->quit();
    b.delegate->quit();
}

struct FolderCase
{
    const char *name;
    std::function<void(const QString &synced)> prepare;
    QStringList choices; ///< of the question asked; empty: a notice
    QString messageStart;
};

class SyncedFolderContentsTest : public ::testing::TestWithParam<FolderCase>
{
};

// What is in the synced folder decides what is asked; nothing changes until
// an answer is given, and Cancel or a notice changes nothing.
TEST_P(SyncedFolderContentsTest, DecidesTheQuestionAndCancelChangesNothing)
{
    const FolderCase &c = GetParam();
    Computer a;
    ASSERT_TRUE(QDir().mkpath(a.synced()));
    c.prepare(a.synced());
    a.shared().dropboxChanged(true);
    a.dialogs.chooseFolder(a.synced());
    EXPECT_EQ(a.dialogs.shown.constLast().title, SharedFolderController::kTitle);
    EXPECT_TRUE(a.dialogs.lastMessage().startsWith(c.messageStart)) << qPrintable(a.dialogs.lastMessage());
    EXPECT_EQ(a.dialogs.shown.constLast().choices, c.choices);
    if (!c.choices.isEmpty())
        a.dialogs.choose(1);
    EXPECT_TRUE(a.pref(Keys::dropboxClipboards).isEmpty());
    EXPECT_EQ(a.delegate->setManager().storeRoot(), a.localRoot());
}

void makeStoreIn(const QString &root)
{
    StoreFiles files;
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(files.archive(QCborArray().toCborValue(), root + QStringLiteral("/setsInfo")));
}

INSTANTIATE_TEST_SUITE_P(Table, SyncedFolderContentsTest,
    ::testing::Values(FolderCase {"AppsIsAFile",
                          [](const QString &synced) {
                              QFile file(synced + QStringLiteral("/Apps"));
                              ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                          },
                          {}, QStringLiteral("You have a file named \"Apps\" in your Dropbox folder.")},
        FolderCase {"LegacyPlainStore",
            [](const QString &synced) { makeStoreIn(synced + QStringLiteral("/Apps/Ravelin")); },
            {QStringLiteral("Use Dropbox Clipboards"), QStringLiteral("Cancel")},
            QStringLiteral("Your Dropbox already contains unencrypted clipboards.")},
        FolderCase {"SealedStore",
            [](const QString &synced) {
                const QString root = synced + QStringLiteral("/Apps/Quillbox");
                ASSERT_TRUE(QDir().mkpath(root));
                QFile file(root + QStringLiteral("/setsInfo.kdx"));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            },
            {QStringLiteral("Use Dropbox Clipboards"), QStringLiteral("Cancel")},
            QStringLiteral("Your Dropbox already contains encrypted clipboards.")},
        FolderCase {"NewStore", [](const QString &) {},
            {QStringLiteral("Proceed with unencrypted clipboards"), QStringLiteral("Cancel")},
            QStringLiteral("When your clipboards are in your Dropbox")}),
    [](const ::testing::TestParamInfo<FolderCase> &param) { return std::string(param.param.name); });

// A shared folder gone at start-up can be found again: the store there is
// used; a folder without it is told, and the program quits.
TEST(SharedFolderTest, AMissingSharedFolderCanBeLocatedAtStartUp)
{
    TemporaryHome cloud;
    const QString moved = cloud.filePath(QStringLiteral("Moved"));
    withNewStore(
        cloud.paths(), [](ClipboardSetManager &) {}, moved + QStringLiteral("/Apps/Quillbox"));
    const QString gone = cloud.filePath(QStringLiteral("Dropbox/Apps/Quillbox"));
    for (const bool found : {true, false}) {
        SCOPED_TRACE(found ? "found" : "not found");
        Computer a([&](VXPrefs &prefs) { prefs.setObject(gone, QString(Keys::dropboxClipboards)); }, false);
        EXPECT_FALSE(a.delegate->isRunning());
        ASSERT_EQ(a.dialogs.shown.constLast().choices.value(2), QStringLiteral("Locate Dropbox Folder"));
        a.dialogs.choose(2);
        a.dialogs.chooseFolder(found ? moved : cloud.filePath(QStringLiteral("Elsewhere")));
        if (found) {
            ASSERT_TRUE(a.delegate->isRunning());
            EXPECT_EQ(a.delegate->setManager().storeRoot(), moved + QStringLiteral("/Apps/Quillbox"));
            EXPECT_EQ(a.pref(Keys::dropboxClipboards), moved + QStringLiteral("/Apps/Quillbox"));
        } else {
            EXPECT_FALSE(a.delegate->isRunning());
            EXPECT_TRUE(a.dialogs.lastMessage().startsWith(QStringLiteral("Your clipboards can still not be found.")));
            EXPECT_EQ(a.pref(Keys::dropboxClipboards), gone);
        }
    }
}

// Leaving with "Dropbox Clipboards" takes the shared clipboards home; with
// "Original Clipboards" the local store is as it was. Either way the shared
// store stays until "Delete Clipboards" removes it.
TEST(SharedFolderTest, MovingOutKeepsTheChosenClipboardsAndTheSharedStoreUntilDeleted)
{
    for (const int choice : {0, 1}) {
        SCOPED_TRACE(choice == 0 ? "Dropbox Clipboards" : "Original Clipboards");
        Computer a;
        a.copy(QStringLiteral("before"));
        a.moveInto(a.synced());
        const QString root = a.pref(Keys::dropboxClipboards);
        ASSERT_FALSE(root.isEmpty());
        a.copy(QStringLiteral("while shared"));
        a.delegate->save();

        a.shared().dropboxChanged(false);
        EXPECT_EQ(a.dialogs.shown.constLast().title, QStringLiteral("Stop saving in Dropbox"));
        a.dialogs.choose(choice);
        ASSERT_TRUE(a.delegate->isRunning());
        EXPECT_EQ(a.delegate->setManager().storeRoot(), a.localRoot());
        EXPECT_FALSE(a.shared().sharedFolderOn());
        EXPECT_EQ(a.pref(Keys::dropboxClipboardsUnsynced), root);
        EXPECT_EQ(a.storeTexts(),
            choice == 0 ? QStringList({QStringLiteral("while shared"), QStringLiteral("before")})
                        : QStringList {QStringLiteral("before")});
        EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/setsInfo")));

        ASSERT_TRUE(a.shared().canDeleteUnsynced());
        a.shared().dropboxDelete();
        a.dialogs.choose(0);
        EXPECT_EQ(
            a.dialogs.lastMessage(), QStringLiteral("Your saved clipboards have now been deleted from your Dropbox."));
        EXPECT_FALSE(QFileInfo::exists(root));
        EXPECT_FALSE(a.shared().canDeleteUnsynced());
    }
}

// Saving off with the store in a synced folder deletes this computer's
// store only: the shared one stays for the other computers, set aside, and
// saving on again starts a store on this computer.
TEST(SharedFolderTest, SavingOffLeavesTheSharedStoreAndDeletesTheLocalOne)
{
    Computer a;
    a.copy(QStringLiteral("kept"));
    a.moveInto(a.synced());
    const QString root = a.pref(Keys::dropboxClipboards);
    ASSERT_FALSE(root.isEmpty());
    a.copy(QStringLiteral("shared"));
    a.delegate->save();
    a.delegate->setManager().waitForSaves();
    ASSERT_TRUE(QFileInfo::exists(a.localRoot() + QStringLiteral("/setsInfo")));

    a.delegate->displayPreferences();
    a.delegate->preferencesController()->model().setSaveClipboards(false);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/setsInfo")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/clipboards/metadata")));
    EXPECT_FALSE(QFileInfo::exists(a.localRoot()));
    EXPECT_TRUE(a.pref(Keys::dropboxClipboards).isEmpty());
    EXPECT_EQ(a.pref(Keys::dropboxClipboardsUnsynced), root);
    EXPECT_FALSE(a.shared().sharedFolderOn());
    ASSERT_TRUE(a.delegate->preferencesController()->close());
    ASSERT_TRUE(a.delegate->isRunning());
    EXPECT_EQ(a.storeTexts(), QStringList({QStringLiteral("shared"), QStringLiteral("kept")}));

    a.delegate->displayPreferences();
    a.delegate->preferencesController()->model().setSaveClipboards(true);
    ASSERT_TRUE(a.delegate->preferencesController()->close());
    ASSERT_TRUE(a.delegate->isRunning());
    EXPECT_EQ(a.delegate->setManager().storeRoot(), a.localRoot());
    EXPECT_TRUE(QFileInfo::exists(a.localRoot() + QStringLiteral("/setsInfo")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/setsInfo")));
    a.delegate->quit();
}

// Two programs on two computers sharing one folder: each saves before it has
// refreshed, and each grid still shows both computers' clipboards.
TEST(SharedFolderTest, TwoProgramsOnOneFolderSeeEachOthersClipboardsAndLoseNone)
{
    Computer a;
    Computer b;
    TemporaryHome cloud;
    const QString synced = cloud.filePath(QStringLiteral("Dropbox"));
    ASSERT_TRUE(QDir().mkpath(synced));
    a.copy(QStringLiteral("a before"));
    a.moveInto(synced);
    b.shared().dropboxChanged(true);
    b.dialogs.chooseFolder(synced);
    ASSERT_EQ(b.dialogs.shown.constLast().choices.value(0), QStringLiteral("Use Dropbox Clipboards"));
    b.dialogs.choose(0);
    EXPECT_EQ(b.dialogs.lastMessage(),
        QStringLiteral("You are now using the unencrypted clipboards that are in your Dropbox."));
    ASSERT_TRUE(b.delegate->isRunning());

    a.copy(QStringLiteral("from a"));
    b.copy(QStringLiteral("from b"));
    a.delegate->save();
    b.delegate->save(); // B has not seen "from a" yet
    a.copy(QStringLiteral("a again"));
    a.delegate->save();
    b.delegate->setManager().waitForSaves();
    a.delegate->setManager().waitForSaves();

    const QStringList all {
        QStringLiteral("a again"), QStringLiteral("a before"), QStringLiteral("from a"), QStringLiteral("from b")};
    EXPECT_EQ(a.gridTexts(), all);
    EXPECT_EQ(b.gridTexts(), all);
    a.delegate->quit();
    b.delegate->quit();
}

} // namespace
} // namespace quillbox::test
