#include "platform/x11/X11Workspace.h"

#include "SignalRecorder.h"
#include "TemporaryHome.h"
#include "X11TestClients.h"
#include "platform/KeyCodes.h"
#include "platform/x11/X11HotKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

using namespace quillbox;
using namespace quillbox::test;

namespace {

// Creates the missing parent directories first: for a path ending in bin/xdg-open, the section is
// everything up to bin. An existing file is replaced, which lets a test swap one script for
// another. Without permissions the file keeps the default ones, so scripts must pass the execute
// bit.
void writeFile(const QString &path, const QByteArray &contents, QFile::Permissions permissions = {})
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

TEST(X11Workspace, ReportsTheFrontmostApplicationAndHandsFocusBack)
{
    TemporaryHome home;
    writeFile(home.filePath(QStringLiteral(".local/share/applications/dialogs.desktop")),
        "[Desktop Entry]\nType=Application\nName=Dialog Boxes\nStartupWMClass=Zenity\n");
    X11Workspace workspace;
    ASSERT_TRUE(workspace.isAvailable());
    // Recording starts before the dialog opens, or its announcement could be missed.
    SignalRecorder<ApplicationInfo> changed(&workspace, &Workspace::frontmostApplicationChanged);

    Zenity dialog({QStringLiteral("--info"), QStringLiteral("--text=front")});
    ASSERT_NE(dialog.window(), 0u);
    const ApplicationInfo front = workspace.frontmostApplication();
    // The identifier is the window's class. The entry's file is called dialogs, so only its
    // StartupWMClass line can link it to the window and supply the name "Dialog Boxes".
    EXPECT_EQ(front.bundleIdentifier, QStringLiteral("Zenity"));
    EXPECT_EQ(front.localizedName, QStringLiteral("Dialog Boxes"));
    EXPECT_EQ(front.window, dialog.window());
    EXPECT_TRUE(front.executablePath.endsWith(QStringLiteral("/zenity"))) << qPrintable(front.executablePath);
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(changed.last(), front);

    // Our own window comes to the front: not announced.
    QWidget own;
    own.resize(200, 100);
    own.show();
    ASSERT_TRUE(waitUntil([&] { return own.windowHandle() && own.windowHandle()->isExposed(); }));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(own.winId())});
    ASSERT_TRUE(waitUntil([&] { return own.isActiveWindow(); }));
    // Focus comes before openbox names the active window; and the workspace
    // must have heard of ours before focus goes back, or it sees no change.
    ASSERT_TRUE(waitUntil([&] { return workspace.frontmostApplication().window == own.winId(); }));
    changed.clear();
    // An absence cannot be polled for. Settling makes sure that the events the server had already
    // sent are handled before the list is expected to be empty.
    ASSERT_TRUE(settleX11Events());
    EXPECT_TRUE(changed.isEmpty());

    ASSERT_TRUE(workspace.activate(front));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == dialog.window(); }));
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(changed.last().window, dialog.window());

    // Neither an application without a window nor one whose window no longer exists can be
    // activated.
    EXPECT_FALSE(workspace.activate(ApplicationInfo {}));
    EXPECT_FALSE(workspace.activate(ApplicationInfo {QStringLiteral("Gone"), {}, {}, 0x7ffffff}));
}

TEST(X11Workspace, ListsEachApplicationWithAWindowOpenOnce)
{
    X11Workspace workspace;
    ASSERT_TRUE(workspace.isAvailable());
    Zenity first({QStringLiteral("--info"), QStringLiteral("--text=one")});
    Zenity second({QStringLiteral("--info"), QStringLiteral("--text=two")});
    ASSERT_NE(first.window(), 0u);
    ASSERT_NE(second.window(), 0u);
    QList<ApplicationInfo> open;
    // The lambda fills the outer list, so the count below looks at the very list that ended the
    // wait. Two dialogs are open by then, and a count of 2 would mean that windows were listed
    // instead of applications.
    ASSERT_TRUE(waitUntil([&] {
        open = workspace.openApplications();
        return std::any_of(open.cbegin(), open.cend(),
            [](const ApplicationInfo &a) { return a.bundleIdentifier == QStringLiteral("Zenity"); });
    }));
    EXPECT_EQ(std::count_if(open.cbegin(), open.cend(),
                  [](const ApplicationInfo &a) { return a.bundleIdentifier == QStringLiteral("Zenity"); }),
        1);
}

// GTK and Qt applications name their desktop entry on their windows; a
// window whose class does not say which entry it belongs to is known by it.
TEST(X11Workspace, AWindowIsKnownByTheApplicationIdItCarries)
{
    TemporaryHome home;
    writeFile(home.filePath(QStringLiteral(".local/share/applications/org.example.Pad.desktop")),
        "[Desktop Entry]\nType=Application\nName=Example Pad\n");
    X11Workspace workspace;
    ASSERT_TRUE(workspace.isAvailable());
    xcb_connection_t *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // The 0 asks the server to create the atom if no client has used the name yet; a failed
    // request gives no atom.
    const auto intern = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<quint16>(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    };
    // The application id is what the window claims, the entry what that claim resolves to. An id
    // without a desktop file, org.example.Other, is kept while its entry stays empty. A value with
    // path separators or one of 4000 bytes gives neither.
    const struct
    {
        const char *property;
        QByteArray value;
        QString applicationId;
        QString entry;
    } cases[] = {
        {"_GTK_APPLICATION_ID", "org.example.Pad", QStringLiteral("org.example.Pad"),
            QStringLiteral("org.example.Pad")},
        {"_KDE_NET_WM_DESKTOP_FILE", "org.example.Pad", QStringLiteral("org.example.Pad"),
            QStringLiteral("org.example.Pad")},
        {"_GTK_APPLICATION_ID", "org.example.Other", QStringLiteral("org.example.Other"), QString()},
        {"_GTK_APPLICATION_ID", "../../etc/passwd", QString(), QString()},
        {"_GTK_APPLICATION_ID", QByteArray(4000, 'a'), QString(), QString()},
    };
    for (const auto &c : cases) {
        // Shortened so that the 4000-byte value does not flood the failure message.
        SCOPED_TRACE(c.value.left(40).constData());
        // A new window for each case, so that no property of the case before remains on it.
        QWidget window;
        window.resize(100, 50);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        const auto id = static_cast<xcb_window_t>(window.winId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, intern(c.property), intern("UTF8_STRING"), 8,
            static_cast<quint32>(c.value.size()), c.value.constData());
        xcb_flush(connection);
        ApplicationInfo application;
        // The result of the wait is not checked here: if it runs out, the expectations below fail
        // and show the id that was found.
        waitUntil([&] {
            application = workspace.applicationForWindow(id);
            return application.applicationId == c.applicationId;
        });
        EXPECT_EQ(application.applicationId, c.applicationId);
        EXPECT_EQ(application.desktopEntryId, c.entry);
        if (!c.entry.isEmpty()) {
            EXPECT_EQ(application.localizedName, QStringLiteral("Example Pad"));
            EXPECT_TRUE(application.identities().contains(c.entry));
        }
    }
}

TEST(X11Workspace, AHiddenWindowIsNotInFront)
{
    X11Workspace workspace;
    ASSERT_TRUE(workspace.isAvailable());
    QWidget own;
    own.resize(200, 100);
    own.show();
    ASSERT_TRUE(waitUntil([&] { return own.windowHandle() && own.windowHandle()->isExposed(); }));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(own.winId())});
    // The window has to be seen in front first. Otherwise the invalid answer expected at the end
    // could merely mean that the workspace had not noticed it yet.
    ASSERT_TRUE(waitUntil([&] { return workspace.frontmostApplication().window == own.winId(); }));

    // With no other window to take the focus, the window manager may leave
    // the active-window property on the hidden one.
    own.hide();
    EXPECT_TRUE(waitUntil([&] { return !workspace.frontmostApplication().isValid(); }));
}

TEST(X11Workspace, OurWindowTakesTheKeyboardWithTheTimeOfAHotKeyPress)
{
    X11Workspace workspace;
    X11HotKeys hotKeys;
    ASSERT_TRUE(workspace.isAvailable() && hotKeys.isAvailable());
    SignalRecorder<int> pressed(&hotKeys, &HotKeys::hotKeyPressed);
    ASSERT_TRUE(hotKeys.registerHotKey(1, 44, HotKeyModifiers::Command)); // Ctrl+/
    Zenity dialog({QStringLiteral("--info"), QStringLiteral("--text=front")});
    ASSERT_NE(dialog.window(), 0u);

    QWidget own;
    // Showing the window must not move the focus: the dialog has to be still active when the hot
    // key is pressed, as the assertion before the key press confirms.
    own.setAttribute(Qt::WA_ShowWithoutActivating);
    own.resize(200, 100);
    own.show();
    ASSERT_TRUE(waitUntil([&] { return own.windowHandle() && own.windowHandle()->isExposed(); }));
    ASSERT_EQ(activeWindow(), dialog.window());

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+slash")});
    ASSERT_TRUE(waitUntil([&] { return !pressed.isEmpty(); }));
    ASSERT_NE(hotKeys.lastPressTime(), 0u);
    // Time 0 stands for no user action and is refused. It is tried first, while the dialog still
    // has the focus; the time of the key press then gives the request the user event that a window
    // manager asks for before it lets a window take the focus.
    EXPECT_FALSE(workspace.activateOwnWindow(own.winId(), 0));
    ASSERT_TRUE(workspace.activateOwnWindow(own.winId(), hotKeys.lastPressTime()));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == own.winId(); }));
}

TEST(X11Workspace, OpensUrlsAndLaunchesWithoutAShell)
{
    TemporaryHome home;
    const QString bin = home.filePath(QStringLiteral("bin"));
    const QString record = home.filePath(QStringLiteral("opened"));
    // A stand-in xdg-open that records its arguments, one per line.
    writeFile(bin + QStringLiteral("/xdg-open"),
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RECORD.tmp\"\nmv \"$RECORD.tmp\" "
        "\"$RECORD\"\n",
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + savedPath);
    qputenv("RECORD", record.toUtf8());
    X11Workspace workspace;

    // The address holds a space, a semicolon, a variable and backquotes. Passed through a shell,
    // it would be split and its touch command run; passed as an argument, it arrives whole, and
    // the script records exactly one line.
    const QUrl url(QStringLiteral("https://example.com/a b?q=1;touch $HOME/pwned&x=`id`"));
    EXPECT_TRUE(workspace.openUrl(url));
    // The script writes to a temporary name and renames it at the end, so once the record exists
    // it is complete.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(record); }));
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), url.toString(QUrl::FullyEncoded).toUtf8() + '\n');
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(workspace.openUrl(QUrl()));

    const QString launched = home.filePath(QStringLiteral("launched"));
    writeFile(bin + QStringLiteral("/app"), "#!/bin/sh\ntouch \"$RECORD.app\"\n",
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(workspace.launchApplication(bin + QStringLiteral("/app")));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(record + QStringLiteral(".app")); }));
    EXPECT_FALSE(workspace.launchApplication(home.filePath(QStringLiteral("missing"))));
    // The whole string is taken as the name of a program, and none is called that.
    EXPECT_FALSE(workspace.launchApplication(QStringLiteral("app; touch pwned")));

    // The environment belongs to the whole process, so later tests would otherwise search the
    // temporary directory too.
    qputenv("PATH", savedPath);
    qunsetenv("RECORD");
}

// No xdg-open, or one that finds no program for the address (status 3):
// the workspace says what is missing instead of failing silently.
TEST(X11Workspace, SaysWhenNoOpenerCanOpenAnAddress)
{
    TemporaryHome home;
    const QString bin = home.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QByteArray savedPath = qgetenv("PATH");
    X11Workspace workspace;
    QStringList missing;
    QObject::connect(
        &workspace, &Workspace::urlOpenerMissing, [&missing](const QString &what) { missing.append(what); });
    const QUrl url(QStringLiteral("https://example.com/"));

    // The path now holds one empty directory, so no xdg-open can be found even on a machine that
    // has it. The failure is known before openUrl returns, which is why the message is checked
    // without waiting.
    qputenv("PATH", bin.toUtf8());
    EXPECT_FALSE(workspace.openUrl(url));
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing.first().contains(QStringLiteral("xdg-open"))) << qPrintable(missing.first());
    EXPECT_TRUE(missing.first().contains(QStringLiteral("xdg-utils"))) << qPrintable(missing.first());

    writeFile(bin + QStringLiteral("/xdg-open"),
        "#!/bin/sh\necho \"no method available for opening '$1'\" >&2\nexit 3\n",
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.toUtf8() + ':' + savedPath);
    EXPECT_TRUE(workspace.openUrl(url)) << "xdg-open started";
    // Here the program did start, so openUrl had already answered true. Its exit status 3 arrives
    // later through the event loop and adds a second message to the one from before.
    EXPECT_TRUE(waitUntil([&] { return missing.size() == 2; }));
    EXPECT_TRUE(missing.last().contains(QStringLiteral("no program to open https addresses")))
        << qPrintable(missing.last());

    // An opener that ends well, or runs on with the browser it started, says nothing.
    writeFile(bin + QStringLiteral("/xdg-open"), "#!/bin/sh\nexit 0\n",
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(workspace.openUrl(url));
    // This wait is meant to run out: a full second passes in which a third message could still
    // arrive.
    EXPECT_FALSE(waitUntil([&] { return missing.size() > 2; }, 1000));
    qputenv("PATH", savedPath);
}

} // namespace
