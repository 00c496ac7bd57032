// Encrypting, decrypting and changing the password of the store through the
// application controller, on the fake platform with real files.
#include "EncryptionTestSupport.h"
#include "RunningProgramTest.h"
#include "app/AppDelegate.h"
#include "app/InstanceCommands.h"
#include "app/StoreEncryptionController.h"
#include "core/crypto/VXCrypt.h"
#include "core/encryption/StoreCryptJournal.h"
#include "core/encryption/StoreCrypter.h"
#include "core/files/PrivateFiles.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/encryption/EncryptionDialogs.h"

#include <QDirIterator>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

const QString kPassword = QStringLiteral("correct horse");
const QString kNewPassword = QStringLiteral("battery staple");
const QString kQuillbox = QStringLiteral("Quillbox");

class RecordingStartupDialogs final : public StartupDialogs
{
public:
    void inform(const QString &title, const QString &, std::function<void()>) override { shown.append(title); }
    void askPassword(const QString &title, const QString &, std::function<void(std::optional<QString>)>) override
    {
        shown.append(title);
    }
    QStringList shown;
};

class StoreEncryptionTest : public RunningProgramTest<RecordingStartupDialogs>
{
protected:
    void SetUp() override
    {
        seedSavingStore(home.paths());
        launch();
        ASSERT_TRUE(delegate->isRunning());
        copy(QStringLiteral("first"));
        copy(QStringLiteral("second"));
    }

    QString storeRoot() const { return home.paths().applicationSupport() + QStringLiteral("/Converted"); }
    QString setsInfo() const { return storeRoot() + QStringLiteral("/setsInfo"); }

    void launch()
    {
        dialogs.shown.clear();
        RunningProgramTest::launch([this](AppDelegate &app) { app.setEncryptionDialogs(&encryption); });
    }
    /// Runs \a operation and waits for its end; its success.
    bool runToEnd(const std::function<void(StoreEncryptionController &)> &operation)
    {
        StoreEncryptionController *controller = delegate->encryption();
        EXPECT_NE(controller, nullptr);
        QSignalSpy finished(controller, &StoreEncryptionController::decryptEncryptFinished);
        operation(*controller);
        if (finished.isEmpty() && !finished.wait(60'000))
            return false;
        return finished.first().first().toBool();
    }
    /// The texts of "Main" on disk, opened with \a password when sealed;
    /// std::nullopt when the store does not open so.
    std::optional<QStringList> savedTexts(const QString &password = {})
    {
        // The program's own derivation cost: a file sealed at a higher one than
        // the reader's is refused.
        VXCrypt crypt(kQuillbox, kQuillbox, fake.keychain);
        if (!password.isEmpty())
            crypt.setKeyFrom(password, false);
        return withStore(
            home.paths(),
            [](ClipboardSetManager &manager, StoreFiles &files) -> std::optional<QStringList> {
                if (manager.openStore() != ClipboardSetManager::OpenResult::Opened)
                    return std::nullopt;
                QStringList out;
                for (ClipboardEntry &entry : manager.clipboards()) {
                    if (!files.getItemsFromPathIfNeeded(entry))
                        return std::nullopt;
                    out.append(entry.displayText());
                }
                return out;
            },
            {}, password.isEmpty() ? nullptr : &crypt);
    }
    std::optional<QString> keychainPassword() { return fake.keychain.readPassword(kQuillbox, kQuillbox); }

    ScriptedEncryptionDialogs encryption;
};

// The whole round: encrypting keeps what was copied and not yet saved,
// the next start opens the store with the keychain's password, a new
// password replaces the old one, and decrypting brings the plain store back.
TEST_F(StoreEncryptionTest, EncryptsReopensChangesThePasswordAndDecryptsKeepingEveryClipboard)
{
    const QStringList history {QStringLiteral("second"), QStringLiteral("first")};
    encryption.newPassword = kPassword;
    ASSERT_TRUE(runToEnd([](StoreEncryptionController &c) { c.encryptChanged(true); }));
    EXPECT_EQ(encryption.asked, QStringList {QStringLiteral("new password")})
        << "a keyring answers: nothing to warn of";
    EXPECT_EQ(encryption.prompts, QStringList {QStringLiteral("Encrypting your clipboards was successful.")});
    EXPECT_EQ(encryption.operations, QStringList({QStringLiteral("Encrypting"), QString()}));
    EXPECT_EQ(encryption.labels.first(), QStringLiteral("Encrypting:"));
    EXPECT_EQ(encryption.labels.last(), QString());
    EXPECT_GT(encryption.maxValue, 0);
    EXPECT_EQ(encryption.value_, encryption.maxValue);
    EXPECT_TRUE(delegate->encryption()->storeIsEncrypted());
    EXPECT_EQ(keychainPassword(), kPassword);
    EXPECT_FALSE(QFileInfo::exists(setsInfo()));
    EXPECT_EQ(savedTexts(kPassword), history);

    // Still running, on the sealed store.
    ASSERT_TRUE(delegate->isRunning());
    copy(QStringLiteral("third"));
    delegate->quit();
    delegate.reset();
    EXPECT_EQ(savedTexts(kPassword), QStringList {QStringLiteral("third")} + history);

    // The next start reads the password from the keychain and asks nothing.
    launch();
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << qPrintable(dialogs.shown.join(u'|'));
    EXPECT_EQ(delegate->setManager().clipboards().size(), 3);

    // A wrong old password changes nothing; the right one seals anew.
    encryption.prompts.clear();
    encryption.change = EncryptionDialogs::PasswordChange {QStringLiteral("wrong"), kNewPassword};
    delegate->encryption()->changePassword();
    EXPECT_FALSE(delegate->encryption()->isRunning());
    EXPECT_TRUE(encryption.prompts.value(0).startsWith(QStringLiteral("The old password is not the one")));
    EXPECT_EQ(keychainPassword(), kPassword);
    encryption.change = EncryptionDialogs::PasswordChange {kPassword, kNewPassword};
    ASSERT_TRUE(runToEnd([](StoreEncryptionController &c) { c.changePassword(); }));
    EXPECT_EQ(encryption.prompts.last(), QStringLiteral("Changing the password for your clipboards was successful."));
    EXPECT_EQ(keychainPassword(), kNewPassword);
    EXPECT_TRUE(delegate->encryption()->storeIsEncrypted());
    EXPECT_EQ(savedTexts(kPassword), std::nullopt);
    EXPECT_EQ(savedTexts(kNewPassword), QStringList {QStringLiteral("third")} + history);

    // Decrypting: a plain store with every clipboard, and the program goes on.
    ASSERT_TRUE(runToEnd([](StoreEncryptionController &c) { c.encryptChanged(false); }));
    EXPECT_EQ(encryption.prompts.last(), QStringLiteral("Decrypting your clipboards was successful."));
    EXPECT_FALSE(delegate->encryption()->storeIsEncrypted());
    ASSERT_TRUE(delegate->isRunning());
    copy(QStringLiteral("fourth"));
    delegate->quit();
    EXPECT_EQ(savedTexts(), QStringList({QStringLiteral("fourth"), QStringLiteral("third")}) + history);
}

// A quit while the store changes form waits for the operation; a store it
// sealed with a new password finds that password in the keychain at the next
// start, which asks nothing, as after an operation that ended first.
TEST_F(StoreEncryptionTest, AQuitDuringAnOperationKeepsTheNewPasswordInTheKeychain)
{
    const struct
    {
        const char *operation;
        std::function<void(StoreEncryptionController &)> start;
        QString sealedWith;
    } cases[] = {
        {"encrypting",
            [this](StoreEncryptionController &c) {
                encryption.newPassword = kPassword;
                c.encryptChanged(true);
            },
            kPassword},
        {"changing the password",
            [this](StoreEncryptionController &c) {
                encryption.change = EncryptionDialogs::PasswordChange {kPassword, kNewPassword};
                c.changePassword();
            },
            kNewPassword},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operation);
        c.start(*delegate->encryption());
        // Its end is reported through the event loop, which the quit ends first.
        ASSERT_TRUE(delegate->encryption()->isRunning());
        delegate->quit();
        delegate.reset();
        EXPECT_EQ(keychainPassword(), c.sealedWith);
        EXPECT_EQ(savedTexts(c.sealedWith), QStringList({QStringLiteral("second"), QStringLiteral("first")}));

        launch();
        EXPECT_TRUE(delegate->isRunning());
        EXPECT_TRUE(dialogs.shown.isEmpty()) << qPrintable(dialogs.shown.join(u'|'));
    }
}

// Without a keyring a new password holds for this session only: the user
// hears so before choosing one, Cancel leaves everything as it was, and
// going on says again that the keyring did not keep it; the next start asks.
TEST_F(StoreEncryptionTest, WithoutAKeyringTheUserIsToldBeforeEncryptingAndChooses)
{
    fake.keychain.setUnavailable(true);
    encryption.newPassword = kPassword;
    encryption.proceedAnswer = false;
    EXPECT_FALSE(runToEnd([](StoreEncryptionController &c) { c.encryptChanged(true); }));
    ASSERT_EQ(encryption.asked.size(), 1) << "no password is asked for once the user declined";
    EXPECT_TRUE(encryption.asked.first().startsWith(QStringLiteral("Encrypt Anyway\nNo keyring answers")))
        << qPrintable(encryption.asked.first());
    EXPECT_TRUE(encryption.asked.first().contains(QStringLiteral("holds only until Quillbox quits")));
    EXPECT_TRUE(encryption.prompts.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(setsInfo()));
    EXPECT_TRUE(delegate->isRunning());

    encryption.asked.clear();
    encryption.proceedAnswer = true;
    ASSERT_TRUE(runToEnd([](StoreEncryptionController &c) { c.encryptChanged(true); }));
    ASSERT_EQ(encryption.asked.size(), 2);
    EXPECT_EQ(encryption.asked.last(), QStringLiteral("new password"));
    EXPECT_EQ(encryption.prompts,
        QStringList {QStringLiteral("Encrypting your clipboards was successful.  The keyring did not keep the "
                                    "password: it holds until Quillbox quits, and the next start asks for it.")});
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_EQ(savedTexts(kPassword), QStringList({QStringLiteral("second"), QStringLiteral("first")}));

    // A password change is announced the same way.
    encryption.asked.clear();
    encryption.proceedAnswer = false;
    encryption.change = EncryptionDialogs::PasswordChange {kPassword, kNewPassword};
    delegate->encryption()->changePassword();
    ASSERT_EQ(encryption.asked.size(), 1);
    EXPECT_TRUE(encryption.asked.first().startsWith(QStringLiteral("Change Anyway\nNo keyring answers")));
    EXPECT_FALSE(delegate->encryption()->isRunning());

    delegate->quit();
    delegate.reset();
    launch();
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_EQ(dialogs.shown, QStringList {QStringLiteral("Quillbox's clipboards are encrypted")});
}

TEST_F(StoreEncryptionTest, CancellingThePasswordPanelChangesNothing)
{
    encryption.newPassword = std::nullopt;
    EXPECT_FALSE(runToEnd([](StoreEncryptionController &c) { c.enableEncryption(); }));
    EXPECT_TRUE(encryption.prompts.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(setsInfo()));
    EXPECT_TRUE(delegate->isRunning());
    EXPECT_FALSE(keychainPassword());
}

TEST_F(StoreEncryptionTest, AFailedOperationIsReportedAndTheProgramGoesOnWithTheStoreAsItWas)
{
    // A sealed file in a plain store: encrypting would seal it twice.
    ASSERT_TRUE(PrivateFiles::makeFolder(storeRoot() + QStringLiteral("/clipboardsOther")));
    ASSERT_TRUE(PrivateFiles::write(storeRoot() + QStringLiteral("/clipboardsOther/abcdef.kdx"), "sealed elsewhere"));
    encryption.newPassword = kPassword;
    EXPECT_FALSE(runToEnd([](StoreEncryptionController &c) { c.enableEncryption(); }));
    EXPECT_EQ(
        encryption.prompts, QStringList {QStringLiteral("Encrypting your clipboards failed for an unknown reason.")});
    EXPECT_FALSE(delegate->encryption()->storeIsEncrypted());
    EXPECT_FALSE(keychainPassword());
    ASSERT_TRUE(delegate->isRunning());
    copy(QStringLiteral("third"));
    delegate->quit();
    EXPECT_EQ(savedTexts(), QStringList({QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}));
}

// While the store changes form, or waits for its password, a script's
// command is refused with what holds the program up, not "still starting".
TEST_F(StoreEncryptionTest, ScriptsAreToldWhatHoldsTheProgramUp)
{
    const auto listAnswer = [this] {
        return QString::fromUtf8(InstanceCommands(*delegate, fake.workspace).answer({QStringLiteral("list"), {}, {}}));
    };
    encryption.newPassword = kPassword;
    StoreEncryptionController *controller = delegate->encryption();
    ASSERT_NE(controller, nullptr);
    QSignalSpy finished(controller, &StoreEncryptionController::decryptEncryptFinished);
    controller->encryptChanged(true);
    // Its end is carried out by the event loop, which has not run yet.
    ASSERT_TRUE(controller->isRunning());
    EXPECT_EQ(listAnswer(),
        QStringLiteral("error Quillbox is busy encrypting the clipboards, and runs again once that has finished.\n"));
    ASSERT_TRUE(finished.wait(60'000));
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_TRUE(listAnswer().startsWith(QStringLiteral("ok "))) << qPrintable(listAnswer());

    // The next start finds no password in the keychain and asks for it.
    delegate->quit();
    delegate.reset();
    ASSERT_TRUE(fake.keychain.deletePassword(kQuillbox, kQuillbox));
    launch();
    ASSERT_FALSE(delegate->isRunning());
    ASSERT_EQ(dialogs.shown, QStringList {QStringLiteral("Quillbox's clipboards are encrypted")});
    EXPECT_EQ(listAnswer(), QStringLiteral("error Quillbox is waiting for the password of its clipboard store.\n"));
}

// A process killed just before it swapped the new form in: the next start
// finishes the swap before it opens the store, and says so in the system log.
TEST_F(StoreEncryptionTest, TheNextStartFinishesAnOperationThatWasCutShort)
{
    delegate->quit();
    delegate.reset();
    const StoreCryptJournal journal(storeRoot());
    // The new form, built where the operation builds it.
    const QString copy = home.filePath(QStringLiteral("copy"));
    QDirIterator it(storeRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = copy + QLatin1Char('/') + QDir(storeRoot()).relativeFilePath(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()) && QFile::copy(path, target));
    }
    VXCrypt crypt(kQuillbox, kQuillbox, fake.keychain, 1000);
    ASSERT_TRUE(StoreCrypter(crypt, copy).decryptThenEncryptWith(false, kPassword));
    ASSERT_TRUE(QDir().rename(copy, journal.scratchFolder()));
    ASSERT_TRUE(journal.write(StoreCryptJournal::Phase::Swapping, QStringLiteral("encrypting")));
    ASSERT_TRUE(fake.keychain.writePassword(kQuillbox, kQuillbox, kPassword));

    launch();
    ASSERT_TRUE(delegate->isRunning()) << qPrintable(dialogs.shown.join(u'|'));
    EXPECT_EQ(delegate->setManager().clipboards().size(), 2);
    EXPECT_TRUE(delegate->encryption()->storeIsEncrypted());
    EXPECT_TRUE(fake.systemLog.contains(
        QStringLiteral("an interrupted encryption of the clipboards was finished; the store is in its new form")));
    for (const QString &left : {journal.path(), journal.scratchFolder(), journal.backupFolder()})
        EXPECT_FALSE(QFileInfo::exists(left)) << qPrintable(left);
}

} // namespace
} // namespace quillbox::test
