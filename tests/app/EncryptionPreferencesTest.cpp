// The encryption switch and the password change on the Basic tab of the
// preferences window, in the running program on the fake platform.
#include "EncryptionTestSupport.h"
#include "RunningProgramTest.h"
#include "app/AppDelegate.h"
#include "app/PreferencesController.h"
#include "app/StoreEncryptionController.h"
#include "core/preferences/PreferenceKeys.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/preferences/BasicPane.h"
#include "ui/preferences/PreferencesWindow.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

class AcceptingDialogs final : public StartupDialogs
{
public:
    void inform(const QString &, const QString &, std::function<void()> accepted) override { accepted(); }
};

class EncryptionPreferencesTest : public RunningProgramTest<AcceptingDialogs>
{
protected:
    void SetUp() override
    {
        seedSavingStore(home.paths());
        launch([this](AppDelegate &app) {
            app.setTrayAvailability([] { return false; });
            app.setEncryptionDialogs(&encryption);
        });
        ASSERT_TRUE(delegate->isRunning());
        delegate->displayPreferences();
        ASSERT_NE(delegate->preferencesController()->window(), nullptr);
        basic = delegate->preferencesController()->window()->basicPane();
        encryptSwitch = basic->findChild<QCheckBox *>(QStringLiteral("encryptSwitch"));
        changePassword = basic->findChild<QPushButton *>(QStringLiteral("changePasswordButton"));
        ASSERT_TRUE(encryptSwitch && changePassword);
    }

    /// Clicks \a button and waits for the operation it starts to end.
    void clickAndWait(QAbstractButton *button)
    {
        QSignalSpy finished(delegate->encryption(), &StoreEncryptionController::decryptEncryptFinished);
        button->click();
        // A cancelled panel ends it before the click returns.
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(60'000));
        }
    }
    QString setsInfo() const { return home.paths().applicationSupport() + QStringLiteral("/Converted/setsInfo"); }

    ScriptedEncryptionDialogs encryption;
    BasicPane *basic = nullptr;
    QCheckBox *encryptSwitch = nullptr;
    QPushButton *changePassword = nullptr;
};

TEST_F(EncryptionPreferencesTest, TheSwitchEncryptsAndDecryptsAndTheWindowWaitsForIt)
{
    EXPECT_TRUE(encryptSwitch->isEnabled());
    EXPECT_FALSE(encryptSwitch->isChecked());
    EXPECT_FALSE(changePassword->isVisibleTo(basic));

    // Cancelled: the switch stays off.
    encryption.newPassword = std::nullopt;
    clickAndWait(encryptSwitch);
    EXPECT_FALSE(encryptSwitch->isChecked());
    EXPECT_TRUE(QFileInfo::exists(setsInfo()));

    // The window cannot close while the store changes form.
    encryption.newPassword = QStringLiteral("correct horse");
    QSignalSpy finished(delegate->encryption(), &StoreEncryptionController::decryptEncryptFinished);
    encryptSwitch->click();
    EXPECT_FALSE(encryptSwitch->isChecked()) << "it shows the store, which is not encrypted yet";
    EXPECT_FALSE(delegate->preferencesController()->close());
    EXPECT_EQ(delegate->preferencesController()->closeErrors(),
        QStringLiteral("Please wait for encrypting your clipboards to finish before closing the window."));
    ASSERT_TRUE(finished.wait(60'000));
    EXPECT_TRUE(encryptSwitch->isChecked());
    EXPECT_TRUE(changePassword->isVisibleTo(basic));
    EXPECT_FALSE(QFileInfo::exists(setsInfo()));
    EXPECT_FALSE(delegate->isRunning()) << "the window is still open: the program stands still";

    // The password change keeps the switch on.
    encryption.change = EncryptionDialogs::PasswordChange {QStringLiteral("correct horse"), QStringLiteral("new")};
    clickAndWait(changePassword);
    EXPECT_EQ(encryption.prompts.last(), QStringLiteral("Changing the password for your clipboards was successful."));
    EXPECT_TRUE(encryptSwitch->isChecked());

    clickAndWait(encryptSwitch);
    EXPECT_FALSE(encryptSwitch->isChecked());
    EXPECT_FALSE(changePassword->isVisibleTo(basic));
    EXPECT_TRUE(QFileInfo::exists(setsInfo()));

    // Closing the window opens the store again and the program runs.
    EXPECT_TRUE(delegate->preferencesController()->close());
    EXPECT_TRUE(delegate->isRunning());
}

} // namespace
} // namespace quillbox::test
