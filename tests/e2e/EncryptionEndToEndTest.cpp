// The real program encrypts its store with a password typed into its panel;
// the next start opens it with the password from the keychain (gnome-keyring
// on a session bus of the test's own), and a wrong password there changes
// nothing.
#include "EndToEndSupport.h"
#include "FakeClock.h"
#include "KeyringSession.h"
#include "QuillboxUnderTest.h"
#include "XclipOwner.h"
#include "core/crypto/VXCrypt.h"
#include "core/preferences/PreferenceValues.h"
#include "core/store/StoreFiles.h"
#include "platform/fake/FakeKeychain.h"
#include "platform/fake/FakeSystemLog.h"
#include "platform/x11/SecretServiceKeychain.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

const QString kQuillbox = QStringLiteral("Quillbox");
const QString kPassword = QStringLiteral("e2e passphrase");

class EncryptionEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyring.isValid()) << "no gnome-keyring on a private session bus";
        ASSERT_TRUE(quillbox.prepare());
        ASSERT_TRUE(reader.setKeyFrom(kPassword, false));
    }
    void TearDown() override
    {
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    QString storeRoot() const { return quillbox.home().paths().applicationSupport() + QStringLiteral("/Converted"); }

    /// The texts of "Main" when the store is sealed and opens with the
    /// password; empty otherwise.
    QStringList sealedTexts() const
    {
        if (QFileInfo::exists(storeRoot() + QStringLiteral("/setsInfo")))
            return {};
        StoreFiles files(&reader);
        PreferenceValues values;
        values.saveClipboards = true;
        FakeSystemLog log;
        FakeClock clock;
        ClipboardSetManager manager(quillbox.home().paths(), files, values, log, clock);
        QStringList texts;
        if (manager.openStore() == ClipboardSetManager::OpenResult::Opened) {
            for (const ClipboardEntry &entry : manager.clipboards())
                texts.append(entry.displayText());
        }
        return texts;
    }
    /// Copies \a text until the program has sealed it into its store.
    bool copySealed(const QString &text) const
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            XclipOwner owner(QStringLiteral("UTF8_STRING"), text.toUtf8());
            if (waitFor([&] { return sealedTexts().value(0) == text; }, 3000))
                return true;
        }
        return false;
    }
    /// The window titled \a title, once it is shown.
    static std::optional<QString> windowTitled(const QString &title)
    {
        std::optional<QString> id;
        waitFor([&] {
            id = output(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QLatin1Char('^') + title + QLatin1Char('$')});
            return id && !id->isEmpty();
        });
        if (id)
            id = id->section(QLatin1Char('\n'), 0, 0);
        return id && !id->isEmpty() ? id : std::nullopt;
    }
    QMap<QString, QByteArray> storeFiles() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(QFileInfo(storeRoot()).path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                files.insert(file.fileName(), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
        }
        return files;
    }

    KeyringSession keyring;
    QuillboxUnderTest quillbox;
    FakeKeychain unused;
    /// Keeps the key it derived, so that polling the store costs no derivation.
    VXCrypt reader {kQuillbox, kQuillbox, unused};
};

TEST_F(EncryptionEndToEnd, AStoreEncryptedInOneRunOpensInTheNextWithTheKeychainsPassword)
{
    ASSERT_TRUE(quillbox.start(true));
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("plain before")));

    // The user turns encryption on and types the password twice.
    ASSERT_TRUE(quillbox.command(QStringLiteral("encryption on")));
    const std::optional<QString> panel = windowTitled(QStringLiteral("Encrypt Your Clipboards"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), *panel}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--window"), *panel, kPassword}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--window"), *panel, QStringLiteral("Tab")}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--window"), *panel, kPassword}));
    // The panel closes on this key: asked without its window, which goes.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitFor([&] { return sealedTexts() == QStringList {QStringLiteral("plain before")}; }));
    SecretServiceKeychain keychain(std::chrono::seconds(20));
    EXPECT_TRUE(keychain.isAvailable());
    EXPECT_EQ(keychain.readPassword(kQuillbox, kQuillbox), kPassword);
    ASSERT_TRUE(copySealed(QStringLiteral("sealed in the first run")));
    ASSERT_TRUE(quillbox.quit());

    // The next run asks nothing: the keychain's password opens the store.
    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(copySealed(QStringLiteral("sealed in the second run")));
    EXPECT_FALSE(output(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("Quillbox's clipboards are encrypted")})
                     .value_or(QString())
                     .size());
    ASSERT_TRUE(quillbox.quit());
    EXPECT_EQ(sealedTexts(),
        QStringList({QStringLiteral("sealed in the second run"), QStringLiteral("sealed in the first run"),
            QStringLiteral("plain before")}));

    // A wrong password in the keychain: the program asks for the right one,
    // takes nothing, and quitting leaves every file as it was.
    ASSERT_TRUE(keychain.writePassword(kQuillbox, kQuillbox, QStringLiteral("wrong")));
    const QMap<QString, QByteArray> before = storeFiles();
    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(windowTitled(QStringLiteral("Quillbox's clipboards are encrypted")));
    {
        XclipOwner owner(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("copied while locked"));
        EXPECT_FALSE(waitFor([&] { return storeFiles() != before; }, 2000));
    }
    ASSERT_TRUE(quillbox.quit());
    EXPECT_EQ(storeFiles(), before);
    EXPECT_EQ(keychain.readPassword(kQuillbox, kQuillbox), QStringLiteral("wrong"));
}

// The preferences window stays on top: the password panel it asks with, and
// what the encryption then tells, open over it and not hidden behind it.
TEST_F(EncryptionEndToEnd, ThePasswordPanelOpensOverThePreferencesWindow)
{
    ASSERT_TRUE(quillbox.start(true));
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("plain before")));
    // Without a tray on this display a second start opens the preferences.
    const auto handedOver = quillbox.runAnother({});
    ASSERT_TRUE(handedOver);
    ASSERT_TRUE(handedOver->standardOutput.contains(QStringLiteral("preferences are open")))
        << qPrintable(handedOver->standardOutput);
    const std::optional<QString> preferences = windowTitled(QStringLiteral("Quillbox Preferences"));
    ASSERT_TRUE(preferences);

    // The windows from the bottom of the stack up.
    const auto above = [&preferences](const QString &window) {
        const QStringList stack =
            output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")})
                .value_or(QString())
                .section(QLatin1Char('#'), 1)
                .split(QLatin1Char(','), Qt::SkipEmptyParts);
        qsizetype windowAt = -1;
        qsizetype preferencesAt = -1;
        for (qsizetype i = 0; i < stack.size(); ++i) {
            const qulonglong id = stack.at(i).trimmed().toULongLong(nullptr, 16);
            if (id == window.toULongLong())
                windowAt = i;
            else if (id == preferences->toULongLong())
                preferencesAt = i;
        }
        return preferencesAt >= 0 && windowAt > preferencesAt;
    };

    ASSERT_TRUE(quillbox.command(QStringLiteral("encryption on")));
    const std::optional<QString> panel = windowTitled(QStringLiteral("Encrypt Your Clipboards"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(waitFor([&] { return above(*panel); })) << "the password panel is behind the preferences";
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), *panel}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--window"), *panel, kPassword}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--window"), *panel, QStringLiteral("Tab")}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--window"), *panel, kPassword}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));

    const std::optional<QString> told = windowTitled(kQuillbox);
    ASSERT_TRUE(told);
    EXPECT_TRUE(waitFor([&] { return above(*told); })) << "the message is behind the preferences";
    EXPECT_TRUE(waitFor([&] { return sealedTexts() == QStringList {QStringLiteral("plain before")}; }));
}

} // namespace
} // namespace quillbox::test
