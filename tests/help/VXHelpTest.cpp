/*
 * Tests how the program hands a help request to a separate viewer: through a settings file, a
 * launch of the viewer program and, at quit, a line on a local socket. The fixture's launch
 * callback only records the program, so no viewer is started. The tests read the settings file
 * back, or listen on the socket in the viewer's place.
 */
#include "help/VXHelp.h"

#include "TemporaryHome.h"
#include "help/HelpViewerHandOver.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::test;

namespace {

using HandOver = HelpViewerHandOver;

class VXHelpTest : public ::testing::Test
{
public:
    // Takes the file and socket paths from the same functions the tests use, so both sides meet in
    // one place. The launch callback captures this, so a VXHelp made from the setup must not
    // outlive the fixture.
    VXHelp::Setup setup()
    {
        VXHelp::Setup s;
        s.resourcesFolder = home.filePath(QStringLiteral("share/quillbox"));
        s.helpBookFolder = QStringLiteral("QuillboxHelp");
        s.viewerSettingsFile = HandOver::settingsFile(home.paths().configHome);
        s.viewerSocket = HandOver::socketPath({}, home.paths().configHome);
        s.viewerProgram = QStringLiteral("/opt/quillbox/bin/quillbox-help");
        s.icon = QByteArrayLiteral("icon bytes");
        s.launch = [this](const QString &program) {
            launched.append(program);
            return true;
        };
        return s;
    }
    // A key that is not in the file gives an invalid QVariant, which tells a value that was taken
    // away from an empty one.
    QVariant handedOver(QLatin1StringView key) const
    {
        return QSettings(HandOver::settingsFile(home.paths().configHome), QSettings::IniFormat).value(QString(key));
    }
    /// Listens where the viewer would, and answers the lines it was sent.
    QStringList linesReceivedBy(QLocalServer &server) const
    {
        QStringList lines;
        // With no connection the wait ends after two seconds and the list stays empty, so a test
        // that expects silence takes that long.
        static_cast<void>(QTest::qWaitFor([&server] { return server.hasPendingConnections(); }, 2000));
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            // A connection can be there before its data, so the first line gets a wait of its own.
            static_cast<void>(QTest::qWaitFor([socket] { return socket->canReadLine(); }, 2000));
            while (socket->canReadLine())
                lines.append(QString::fromLatin1(socket->readLine()).trimmed());
        }
        return lines;
    }

    TemporaryHome home;
    QStringList launched;
};

TEST_F(VXHelpTest, HandsOverTheBookAndAnchorThenStartsTheViewer)
{
    VXHelp help(setup());
    EXPECT_TRUE(help.ourHelpBookFolder().isEmpty());
    help.showHelp({}, QStringLiteral("grid"));
    EXPECT_EQ(launched, QStringList {QStringLiteral("/opt/quillbox/bin/quillbox-help")});
    EXPECT_EQ(
        handedOver(HandOver::HelpFolderPath).toString(), home.filePath(QStringLiteral("share/quillbox/QuillboxHelp")));
    EXPECT_EQ(handedOver(HandOver::Anchor).toString(), QStringLiteral("grid"));
    // No page was asked for, so the key is left out rather than written empty.
    EXPECT_FALSE(handedOver(HandOver::Path).isValid());
    EXPECT_EQ(handedOver(HandOver::Icon).toByteArray(), QByteArrayLiteral("icon bytes"));
    EXPECT_EQ(handedOver(HandOver::HelpBookFolder).toString(), QStringLiteral("QuillboxHelp"));
    EXPECT_EQ(help.ourHelpBookFolder(), QStringLiteral("QuillboxHelp"));

    // A later request without an anchor takes the old one away; a page stays.
    help.showHelp(QStringLiteral("sets.html"), {});
    EXPECT_FALSE(handedOver(HandOver::Anchor).isValid());
    EXPECT_EQ(handedOver(HandOver::Path).toString(), QStringLiteral("sets.html"));
    EXPECT_EQ(launched.size(), 2) << "a running viewer is reached by starting it again";
}

TEST_F(VXHelpTest, AtQuitClosesTheViewerOnlyWhileItShowsOurBook)
{
    QLocalServer viewer;
    ASSERT_TRUE(viewer.listen(HandOver::socketPath({}, home.paths().configHome)));

    VXHelp neverShown(setup());
    neverShown.terminate();
    EXPECT_TRUE(linesReceivedBy(viewer).isEmpty()) << "help never shown in this run";

    VXHelp help(setup());
    // Help has been shown in this run, so only the book name changed below can keep terminate()
    // from sending the line.
    help.showHelp({}, QStringLiteral("grid"));
    // Another program hands the same viewer its own book.
    QSettings(HandOver::settingsFile(home.paths().configHome), QSettings::IniFormat)
        .setValue(QString(HandOver::HelpBookFolder), QStringLiteral("OtherHelp"));
    help.terminate();
    EXPECT_TRUE(linesReceivedBy(viewer).isEmpty()) << "the viewer shows another book";

    // Showing help again puts our book's name back in the file, and this time quit is sent.
    help.showHelp({}, QStringLiteral("grid"));
    help.terminate();
    EXPECT_EQ(linesReceivedBy(viewer), QStringList {QStringLiteral("quit")});
}

TEST_F(VXHelpTest, NoViewerAndNoProgramLeaveNothingShownAndNoFault)
{
    VXHelp::Setup s = setup();
    s.launch = [](const QString &) { return false; };
    VXHelp help(s);
    help.showHelp({}, QStringLiteral("grid"));
    help.terminate(); // nobody listens
    // The request was written although the launch failed.
    EXPECT_EQ(handedOver(HandOver::Anchor).toString(), QStringLiteral("grid"));
}

} // namespace
