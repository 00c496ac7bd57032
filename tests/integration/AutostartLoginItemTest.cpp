/*
 * Tests starting at login through a desktop entry file, which the tests place in folders under a
 * temporary home. The first test follows an entry from absent to written to removed. The others
 * put files in its place by hand to show which contents count as registered, and try paths that
 * registration must refuse.
 */
#include "platform/x11/AutostartLoginItem.h"

#include "TemporaryHome.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::test;

namespace {

const QString kEntry = QStringLiteral("org.quillbox.Quillbox.desktop");

TEST(AutostartLoginItemTest, RegistersWithAnEntryThatStartsTheProgramAndRemovesIt)
{
    TemporaryHome home;
    const QString folder = home.filePath(QStringLiteral(".config/autostart"));
    // The space, the double quote and the dollar sign need quoting in an Exec line: quill"box$1
    // has to stand in the file as quill\\"box\\$1.
    const QString program = home.filePath(QStringLiteral("my apps/quill\"box$1"));
    AutostartLoginItem item(folder, kEntry, program);
    EXPECT_FALSE(item.isRegistered());
    EXPECT_TRUE(item.unregisterItem()) << "nothing to remove is no failure";

    ASSERT_TRUE(item.registerItem());
    EXPECT_TRUE(item.isRegistered());
    const QByteArray entry = readFile(folder + QLatin1Char('/') + kEntry);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    // Quoted as the desktop entry rules say: \" and \$ inside quotes, then every backslash doubled.
    EXPECT_TRUE(entry.contains(
        QStringLiteral("\nExec=\"%1\"\n").arg(home.filePath(QStringLiteral("my apps/quill\\\\\"box\\\\$1"))).toUtf8()))
        << entry.toStdString();

    ASSERT_TRUE(item.unregisterItem());
    EXPECT_FALSE(item.isRegistered());
    // The file itself must be gone, not just switched off.
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + kEntry));
}

TEST(AutostartLoginItemTest, OnlyAnEntryThatRunsThisProgramAndIsOnCounts)
{
    TemporaryHome home;
    const QString folder = home.filePath(QStringLiteral("autostart"));
    const QString program = QStringLiteral("/usr/bin/quillbox");
    // Counts as registered as it stands; two of the cases add a single line that switches it off.
    const QByteArray ours = "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/quillbox\"\n";
    // In the last row the Exec line is right but belongs to the group Desktop Action x, so finding
    // that line somewhere in the file is not enough.
    const struct
    {
        const char *name;
        QByteArray entry;
        bool registered;
    } cases[] = {
        {"ours", ours, true},
        {"hidden by the desktop's startup settings", ours + "Hidden=true\n", false},
        {"switched off in GNOME", ours + "X-GNOME-Autostart-enabled=false\n", false},
        {"another program", "[Desktop Entry]\nExec=\"/usr/bin/other\"\n", false},
        {"our Exec in another group",
            "[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=\"/usr/bin/quillbox\"\n", false},
    };
    for (const auto &c : cases) {
        writeFile(folder + QLatin1Char('/') + kEntry, c.entry);
        EXPECT_EQ(AutostartLoginItem(folder, kEntry, program).isRegistered(), c.registered) << c.name;
    }

    // A link in the entry's place is not ours, even to an entry that would be.
    writeFile(home.filePath(QStringLiteral("elsewhere.desktop")), ours);
    // The last case left its file here, and QFile::link() does not replace an existing file.
    QFile::remove(folder + QLatin1Char('/') + kEntry);
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("elsewhere.desktop")), folder + QLatin1Char('/') + kEntry));
    EXPECT_FALSE(AutostartLoginItem(folder, kEntry, program).isRegistered());
}

TEST(AutostartLoginItemTest, AFolderThatCannotBeMadeIsAFailedRegistration)
{
    TemporaryHome home;
    // A plain file in the way makes creating the folder fail for root as well, which missing
    // permissions would not.
    writeFile(home.filePath(QStringLiteral("autostart")), "a file in the folder's place");
    AutostartLoginItem item(home.filePath(QStringLiteral("autostart")), kEntry, QStringLiteral("/usr/bin/quillbox"));
    EXPECT_FALSE(item.registerItem());
    EXPECT_FALSE(item.isRegistered());
    EXPECT_FALSE(AutostartLoginItem(home.filePath(QStringLiteral("a")), kEntry, QStringLiteral("relative/quillbox"))
                     .registerItem())
        << "only an absolute program path";
    // Written as it is, the line break would end the Exec line and turn the rest of the path into
    // a key of its own, Hidden=true.
    EXPECT_FALSE(
        AutostartLoginItem(home.filePath(QStringLiteral("b")), kEntry, QStringLiteral("/usr/bin/q\nHidden=true"))
            .registerItem())
        << "no line break into the entry";
}

} // namespace
