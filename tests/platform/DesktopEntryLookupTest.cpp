/*
 * Checks how the text of a desktop entry is parsed, which folders are searched for entries, and
 * how a window is matched to one. The first two tests pass text or a made-up environment straight
 * in and need no files. The others share a fixture that points the system data folder into a
 * temporary home: they write entries there, then create a lookup and query it by window class,
 * instance and application id.
 */
#include "platform/x11/DesktopEntryLookup.h"

#include "TemporaryHome.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

TEST(DesktopEntryLookup, ParsesTheDesktopEntryGroup)
{
    // The spaces around the first "=" must be dropped and "\s" must become a space. The Name in
    // the last group belongs to an action and must not replace the entry's own.
    const QByteArray contents = "# comment\n"
                                "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name = Text\\sEditor\n"
                                "Name[de]=Texteditor\n"
                                "Name[de_CH]=Texteditor (CH)\n"
                                "StartupWMClass=Gedit\n"
                                "[Desktop Action new]\n"
                                "Name=New Window\n";
    struct Case
    {
        const char *locale;
        const char *name;
    };
    // de_DE has no key of its own and falls back to Name[de], while de_CH has an exact key that
    // must win over Name[de]. C takes the plain Name.
    for (const auto &[locale, name] :
        {Case {"C", "Text Editor"}, Case {"de_DE", "Texteditor"}, Case {"de_CH", "Texteditor (CH)"}}) {
        const auto entry = DesktopEntryLookup::parse(contents, QString::fromLatin1(locale));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, QString::fromUtf8(name)) << locale;
        EXPECT_EQ(entry->startupWMClass, QStringLiteral("Gedit"));
        EXPECT_FALSE(entry->hidden);
    }
    // A key outside the entry's group does not make an entry.
    EXPECT_FALSE(DesktopEntryLookup::parse("Name=Stray\n", QStringLiteral("C")));
    // The length is given because the data starts with a null byte, which would otherwise end it
    // at once.
    EXPECT_FALSE(DesktopEntryLookup::parse(QByteArray("\0\xff\xfe", 3), QStringLiteral("C")));
    // A hidden entry still parses, with its flag set, so it differs from text that holds no entry.
    EXPECT_TRUE(DesktopEntryLookup::parse("[Desktop Entry]\nName=X\nHidden=true\n", QStringLiteral("C"))->hidden);
}

TEST(DesktopEntryLookup, SearchesTheXdgApplicationFoldersInTheirOrder)
{
    const struct
    {
        const char *dataHome; // unset when null
        const char *dataDirs; // unset when null
        QStringList expected;
    } cases[] = {
        {nullptr, nullptr,
            {QStringLiteral("/home/u/.local/share/applications"), QStringLiteral("/usr/local/share/applications"),
                QStringLiteral("/usr/share/applications")}},
        {"/data", "/opt/share:/usr/share/",
            {QStringLiteral("/data/applications"), QStringLiteral("/opt/share/applications"),
                QStringLiteral("/usr/share/applications")}},
        // Relative entries are not XDG folders; a folder named twice is searched once.
        {"relative", "share::/usr/share:/usr/share:/home/u/.local/share",
            {QStringLiteral("/home/u/.local/share/applications"), QStringLiteral("/usr/share/applications")}},
    };
    // Each environment starts out empty, so the XDG variables of the machine running the test
    // cannot reach the result.
    for (const auto &c : cases) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));
        if (c.dataHome)
            env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromLatin1(c.dataHome));
        if (c.dataDirs)
            env.insert(QStringLiteral("XDG_DATA_DIRS"), QString::fromLatin1(c.dataDirs));
        // In the last case "relative" gives way to the default below HOME. Of the five entries in
        // the list, "share", the empty one, the second /usr/share and the repeated home folder
        // drop out, which leaves two folders.
        EXPECT_EQ(Paths::applicationFolders(env), c.expected) << (c.dataDirs ? c.dataDirs : "(unset)");
    }
}

class DesktopEntryLookupFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process, so its value is read before the next line
        // overwrites it.
        m_savedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", m_home.filePath(QStringLiteral("system")).toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_DIRS", m_savedDataDirs); }

    // A failed open ends only this function, as a fatal assertion returns from the function it is
    // in. The file is closed on return, so its contents can be read from then on.
    void write(const QString &relative, const QByteArray &contents)
    {
        const QString path = m_home.filePath(relative);
        // Drops the last part of the path, the file name, and creates the folders above it.
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    test::TemporaryHome m_home;
    QByteArray m_savedDataDirs;
};

TEST_F(DesktopEntryLookupFiles, MatchesByWindowClassThenFileName)
{
    write(QStringLiteral("system/applications/org.example.Viewer.desktop"),
        "[Desktop Entry]\nName=Image Viewer\nStartupWMClass=Eog\n");
    write(QStringLiteral("system/applications/firefox.desktop"), "[Desktop Entry]\nName=Firefox Web Browser\n");
    write(QStringLiteral("system/applications/gone.desktop"), "[Desktop Entry]\nName=Gone\nHidden=true\n");
    // The user's own entry wins over the system's.
    write(QStringLiteral(".local/share/applications/firefox.desktop"), "[Desktop Entry]\nName=My Firefox\n");

    DesktopEntryLookup lookup;
    // Only StartupWMClass can match here, as the file name has nothing in common with the window.
    EXPECT_EQ(lookup.nameForWindowClass(QStringLiteral("Eog"), QStringLiteral("eog")), QStringLiteral("Image Viewer"));
    // The class matches the id "firefox" despite its capital; the instance "Navigator" names no
    // entry.
    EXPECT_EQ(lookup.nameForWindowClass(QStringLiteral("Firefox"), QStringLiteral("Navigator")),
        QStringLiteral("My Firefox"));
    EXPECT_EQ(lookup.nameForWindowClass(QStringLiteral("Gone")), QString());
    EXPECT_EQ(lookup.nameForWindowClass(QStringLiteral("Unknown"), QStringLiteral("unknown")), QString());
    EXPECT_EQ(lookup.nameForWindowClass(QString()), QString());
}

// The entry of a window, as desktops find it: StartupWMClass; else the
// entry's id as the window's instance or class, ignoring case; else the
// application id the window carries (GTK's, or the desktop file Qt names).
TEST_F(DesktopEntryLookupFiles, FindsTheEntryOfAWindowAsDesktopsDo)
{
    write(QStringLiteral("system/applications/org.xfce.mousepad.desktop"), "[Desktop Entry]\nName=Mousepad\n");
    write(QStringLiteral("system/applications/zenity.desktop"), "[Desktop Entry]\nName=Zenity\n");
    write(QStringLiteral("system/applications/tool.desktop"), "[Desktop Entry]\nName=Tool\nStartupWMClass=toolwin\n");
    // A user's hidden entry hides the system's entry of the same id.
    write(QStringLiteral("system/applications/removed.desktop"), "[Desktop Entry]\nName=Removed\n");
    write(QStringLiteral(".local/share/applications/removed.desktop"), "[Desktop Entry]\nName=Removed\nHidden=true\n");

    // An empty id means that no entry is found. The third row shows that the tail of
    // "org.xfce.mousepad" is not enough without an application id, and the "toolwin" row that
    // StartupWMClass is compared with the instance too.
    const struct
    {
        const char *windowClass;
        const char *instance;
        const char *applicationId;
        const char *id;
    } cases[] = {
        {"Mousepad", "mousepad", "org.xfce.mousepad", "org.xfce.mousepad"},
        {"Mousepad", "mousepad", "org.xfce.mousepad.desktop", "org.xfce.mousepad"},
        {"Mousepad", "mousepad", "", ""},
        {"Zenity", "zenity", "", "zenity"},
        {"ZENITY", "", "", "zenity"},
        {"ToolWindow", "toolwin", "", "tool"},
        {"Removed", "removed", "", ""},
    };
    DesktopEntryLookup lookup;
    for (const auto &c : cases) {
        const auto match = lookup.entryForWindow(
            QString::fromLatin1(c.windowClass), QString::fromLatin1(c.instance), QString::fromLatin1(c.applicationId));
        EXPECT_EQ(match.id, QString::fromLatin1(c.id)) << c.windowClass << " " << c.applicationId;
    }
    EXPECT_EQ(lookup.entryForWindow(QStringLiteral("Mousepad"), {}, QStringLiteral("org.xfce.mousepad")).name,
        QStringLiteral("Mousepad"));
}

} // namespace
