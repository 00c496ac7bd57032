// The real keychain with no secret store reachable, as on a build machine:
// every call must fail promptly and nothing may land on disk in plain text.
#include "platform/x11/SecretServiceKeychain.h"

#include "TemporaryHome.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

TEST(SecretServiceKeychain, FailsCleanlyWithoutASecretStore)
{
    test::TemporaryHome home;
    // A bus that does not exist, so nothing is auto-launched either.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath(QStringLiteral("no-bus")).toUtf8());

    SecretServiceKeychain keychain(std::chrono::seconds(20));
    const QString service = QStringLiteral("Quillbox");
    EXPECT_FALSE(keychain.writePassword(service, service, QStringLiteral("secret")));
    EXPECT_FALSE(keychain.readPassword(service, service));
    EXPECT_FALSE(keychain.deletePassword(service, service));
    // What encrypting asks before it lets a password be chosen for this session only.
    EXPECT_FALSE(keychain.isAvailable());

    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << "written in the clear: " << qPrintable(files.next());
}

} // namespace
} // namespace quillbox
