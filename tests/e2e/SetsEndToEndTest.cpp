/*
 * Runs the program against a real tray and real windows to check which set a copy lands in when
 * rules name the application it came from. The fixture writes the rules, the extra set and a
 * desktop entry before the program starts, then waits for one captured copy. The tests copy from
 * helper windows of chosen classes and read the outcome from the sets on disk and from the ignore
 * log. To show that a copy was refused, they first wait for a sign that the program has dealt with
 * it, since a missing text alone could also mean that it was not seen yet.
 */
#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "TrayMenuPointer.h"
#include "TrayPanel.h"
#include "XclipOwner.h"
#include "core/preferences/ApplicationBundle.h"
#include "core/preferences/VXPrefs.h"
#include "ui/menus/TrayMenu.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QThread>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

const QString kIgnoredClass = QStringLiteral("QuillboxIgnored");
const QString kOwnerClass = QStringLiteral("QuillboxOwner");
// An installed application whose entry names its windows' instance.
const QString kToolClass = QStringLiteral("QuillboxTool");
// The leading slash makes rule() store this as it stands instead of turning it into a window class
// path.
const QString kMousepadEntry = QStringLiteral("/usr/share/applications/org.xfce.mousepad.desktop");

/// quillbox_test_copier: a window of a known class that copies each line it is given.
class Copier
{
public:
    explicit Copier(const QString &windowClass)
        : m_class(windowClass)
    {
        // The lower-case name comes first and the class second, for example quillboxtool and
        // QuillboxTool. The first has to stay equal to the StartupWMClass that SetUp writes for
        // the tool.
        m_process.start(QStringLiteral(QUILLBOX_TEST_COPIER), {windowClass.toLower(), windowClass});
    }
    ~Copier()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    Copier(const Copier &) = delete;
    Copier &operator=(const Copier &) = delete;

    /// Waits for its window and brings it to the front, as the user clicking into it.
    [[nodiscard]] bool activate()
    {
        // Once "ready" has been read, m_ready answers for it. Without the flag, a second
        // activate() on the same window would wait for a line that was already consumed.
        if (!waitFor([this] { return m_ready || readLine() == "ready"; }))
            return false;
        m_ready = true;
        // Tried again until it succeeds, as the window may not be visible yet when the helper
        // reports ready.
        return waitFor([this] {
            return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                m_class, QStringLiteral("windowactivate"), QStringLiteral("--sync")});
        });
    }
    /// Copies \a text; true once it owns the clipboard.
    [[nodiscard]] bool copy(const QString &text)
    {
        m_process.write(text.toUtf8() + '\n');
        // Lines other than "copied" are read and dropped on the way.
        return waitFor([this] { return readLine() == "copied"; });
    }

private:
    QByteArray readLine()
    {
        // Waits at most 20 ms, so the polling in waitFor() keeps its own deadline. An empty result
        // means that no whole line has arrived yet, and a partial one stays buffered for the next
        // call.
        if (!m_process.canReadLine())
            m_process.waitForReadyRead(20);
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

    QString m_class;
    QProcess m_process;
    bool m_ready = false;
};

/// A rule on the windows of \a windowClass, or on the desktop entry at \a windowClass when it is a path.
QCborMap rule(const QString &windowClass, int ignore, const QString &setName = {})
{
    // With a set name, rule(kOwnerClass, 0, "Owned") ends up with ignore 0, set 2 and setName
    // "Owned". Without one, rule(kIgnoredClass, 2) keeps set 0 and has no setName.
    QCborMap entry {{QStringLiteral("appIcon"), QStringLiteral("appIcon")},
        {QStringLiteral("appPath"),
            windowClass.startsWith(u'/') ? windowClass : ApplicationBundle::windowClassPath(windowClass)},
        {QStringLiteral("ignore"), ignore}, {QStringLiteral("paste"), 0}, {QStringLiteral("set"), 0}};
    if (!setName.isEmpty()) {
        // insert() replaces the 0 given above, as a map holds one value for each key.
        entry.insert(QStringLiteral("set"), 2);
        entry.insert(QStringLiteral("setName"), setName);
    }
    return entry;
}

QStringList texts(const ClipboardList &list)
{
    QStringList out;
    for (const ClipboardEntry &entry : list)
        out.append(entry.displayText());
    return out;
}

/// The real program with a tray, the sets Main and Owned, and two rules: the
/// copies of QuillboxIgnored's windows are ignored, QuillboxOwner's go to Owned.
class SetsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString problem;
        // The tray has to be there before the program starts, because on a display without one the
        // program shows a notice that takes the keyboard.
        ASSERT_TRUE(tray.start(&problem)) << qPrintable(problem);
        const QString tool =
            quillbox.home().filePath(QStringLiteral(".local/share/applications/quillbox-tool.desktop"));
        // The entry's folder does not exist in a new home, and opening the file would fail without
        // it.
        QDir().mkpath(QFileInfo(tool).path());
        QFile entry(tool);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Quillbox Tool\nExec=tool\nStartupWMClass=" +
            kToolClass.toLower().toUtf8() + "\n");
        entry.close();
        ASSERT_TRUE(quillbox.prepare([&tool](VXPrefs &prefs) {
            prefs.setObject(QCborArray {rule(kIgnoredClass, 2), rule(kOwnerClass, 0, QStringLiteral("Owned")),
                                rule(tool, 2), rule(kMousepadEntry, 2)},
                QString(PreferenceKeys::exclusionApplicationArray));
        }));
        // Needs the store that prepare() made, and has to come before the start, while the program
        // is not yet using that store.
        ASSERT_TRUE(quillbox.addSet(QStringLiteral("Owned")));
        ASSERT_TRUE(quillbox.start(true));
        // Shows that the program is watching the clipboard and that Main is the current set. From
        // here on, a copy that is missing from a set says something about the rules.
        XclipOwner marker(QStringLiteral("UTF8_STRING"), "ready marker");
        ASSERT_TRUE(waitFor([this] { return texts(quillbox.saved()).contains(QStringLiteral("ready marker")); }))
            << "the program never captured the first copy";
    }

    void TearDown() override
    {
        // A program that has already ended would make quit() report a failure, as there is nothing
        // left to wait for.
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    QString ignoreLog() const
    {
        QString all;
        // The log is spread over the files Ignore0 to Ignore9. Those that do not exist are
        // skipped, so the result is empty until something is logged.
        for (int i = 0; i < 10; ++i) {
            QFile file(quillbox.home().paths().applicationSupport() + QStringLiteral("/Ignore%1").arg(i));
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

    TrayPanel tray;
    QuillboxUnderTest quillbox;
    // Declared after quillbox because it is built from it. Members are destroyed in reverse order,
    // so the program's object goes before the tray's.
    TrayMenuPointer pointer {quillbox};
};

TEST_F(SetsEndToEnd, RulesIgnoreAndRouteCopiesAndARenamedSetKeepsThem)
{
    {
        Copier ignored(kIgnoredClass);
        ASSERT_TRUE(ignored.activate()) << "the ignored application's window never came to the front";
        ASSERT_TRUE(ignored.copy(QStringLiteral("from the ignored application")));
        // The log entry proves that the copy was handled. Checked any earlier, the two
        // expectations below could pass just because the program had not looked yet.
        ASSERT_TRUE(waitFor([this] { return ignoreLog().contains(kIgnoredClass); }))
            << "the copy was neither taken nor logged as ignored";
        EXPECT_FALSE(texts(quillbox.saved()).contains(QStringLiteral("from the ignored application")));
        EXPECT_FALSE(
            texts(quillbox.savedIn(QStringLiteral("Owned"))).contains(QStringLiteral("from the ignored application")));
    }

    Copier owner(kOwnerClass);
    ASSERT_TRUE(owner.activate()) << "the owner's window never came to the front";
    ASSERT_TRUE(owner.copy(QStringLiteral("for the owned set")));
    ASSERT_TRUE(waitFor([this] {
        return texts(quillbox.savedIn(QStringLiteral("Owned"))).contains(QStringLiteral("for the owned set"));
    })) << "the copy never reached its application's set";
    // The copy must be moved to the rule's set, not added to both.
    EXPECT_FALSE(texts(quillbox.savedIn(QStringLiteral("Main"))).contains(QStringLiteral("for the owned set")));

    // The sets editor from the tray: the second set is renamed with the keyboard and confirmed.
    const std::optional<QPoint> icon = pointer.waitForOnScreen();
    ASSERT_TRUE(icon) << "the tray icon never showed";
    ASSERT_TRUE(TrayMenuPointer::click(*icon));
    // The menu is expected to name Owned as the current set by now, although the first copy in
    // SetUp went to Main.
    const QString setEntry = TrayMenu::currentSetTitle(QStringLiteral("Owned"));
    const std::optional<QPoint> sets = pointer.waitForOnScreen({setEntry});
    ASSERT_TRUE(sets) << "the menu never showed the current set's entry";
    // Hovering opens the submenu, and the edit entry is then looked up by its path of two titles.
    ASSERT_TRUE(TrayMenuPointer::hover(*sets));
    const std::optional<QPoint> edit = pointer.waitForOnScreen({setEntry, QStringLiteral("Edit Clipboard Sets...")});
    ASSERT_TRUE(edit) << "the set's submenu has no edit entry";
    ASSERT_TRUE(TrayMenuPointer::click(*edit));
    // The keys sent below go to the active window, so the editor has to be in front before the
    // first one.
    ASSERT_TRUE(waitFor([] {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^Clipboard Sets$"), QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    })) << "the sets editor never opened";
    // Two steps down reach the second set, F2 opens its name for editing and Ctrl+A selects the
    // old name, so that the typed text replaces "Owned" instead of adding to it.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
        QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("F2"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Renamed")}));
    // The first Return ends the editing of the name, the second confirms the editor.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200"),
        QStringLiteral("Return"), QStringLiteral("Return")}));

    // Compares the whole list, so a leftover "Owned", a duplicate or a changed order fails as
    // well.
    ASSERT_TRUE(waitFor([this] {
        return quillbox.setNames() == QStringList({QStringLiteral("Main"), QStringLiteral("Renamed")});
    })) << "the store never showed the renamed set: "
        << qPrintable(quillbox.setNames().join(u','));
    EXPECT_TRUE(texts(quillbox.savedIn(QStringLiteral("Renamed"))).contains(QStringLiteral("for the owned set")));

    // The rule follows the set under its new name.
    ASSERT_TRUE(owner.activate());
    ASSERT_TRUE(owner.copy(QStringLiteral("after the rename")));
    EXPECT_TRUE(waitFor([this] {
        return texts(quillbox.savedIn(QStringLiteral("Renamed"))).contains(QStringLiteral("after the rename"));
    }));
}

// The poll reads the clipboard again when the set made current is empty; a
// copy an "Ignore" rule refused stays refused, whoever is in front by then.
TEST_F(SetsEndToEnd, AnIgnoredCopyStaysOutOfAnEmptySetMadeCurrent)
{
    const QString secret = QStringLiteral("ignored before the switch");
    // Stays in scope to the end of the test, so its text is still on the clipboard when the empty
    // set becomes current.
    Copier ignored(kIgnoredClass);
    ASSERT_TRUE(ignored.activate());
    ASSERT_TRUE(ignored.copy(secret));
    ASSERT_TRUE(waitFor([this] { return ignoreLog().contains(kIgnoredClass); })) << qPrintable(ignoreLog());

    // No rule names this class. With its window in front, the refusal has to come from what was
    // decided about the copy earlier, not from the window that is active now.
    Copier other(QStringLiteral("QuillboxOther"));
    ASSERT_TRUE(other.activate());
    const auto selected = quillbox.runAnother({QStringLiteral("select-set"), QStringLiteral("Owned")});
    // An empty result means that the command did not end in time, so it is tested before its exit
    // code is read.
    ASSERT_TRUE(selected && selected->exitCode == 0) << qPrintable(selected ? selected->standardError : QString());
    // The poll looks at an empty set within a tick; give it several.
    QThread::msleep(1500);
    // This copy must arrive, which shows that Owned is current and that the program still
    // captures. Only then does the missing text below count as refused.
    XclipOwner after(QStringLiteral("UTF8_STRING"), "after the switch");
    ASSERT_TRUE(waitFor([this] {
        return texts(quillbox.savedIn(QStringLiteral("Owned"))).contains(QStringLiteral("after the switch"));
    }));
    EXPECT_FALSE(texts(quillbox.savedIn(QStringLiteral("Owned"))).contains(secret));
    EXPECT_FALSE(texts(quillbox.saved()).contains(secret));
}

// Rules chosen among the installed applications: mousepad's entry is
// org.xfce.mousepad.desktop while its windows' class is "Mousepad" (its GTK
// application id names the entry), and the tool's entry gives its windows'
// instance as StartupWMClass.
TEST_F(SetsEndToEnd, RulesOnInstalledApplicationsMatchTheirWindows)
{
    ASSERT_TRUE(QFileInfo::exists(kMousepadEntry)) << "mousepad is missing (scripts/ensure-deps.sh installs it)";
    {
        Copier tool(kToolClass);
        ASSERT_TRUE(tool.activate());
        ASSERT_TRUE(tool.copy(QStringLiteral("copied in the tool")));
        // The rule holds the path of the desktop entry, but the log is expected to give the
        // window's class, so a match proves that the two were brought together.
        EXPECT_TRUE(waitFor([this] { return ignoreLog().contains(QStringLiteral("ignoreExclusion ") + kToolClass); }))
            << qPrintable(ignoreLog());
    }

    QProcess mousepad;
    mousepad.start(QStringLiteral("mousepad"), {});
    ASSERT_TRUE(mousepad.waitForStarted());
    QString window;
    // xdotool prints one window id on each line and may find several. Only the first is kept:
    // "123\n456" gives "123".
    ASSERT_TRUE(waitFor([&] {
        window = output(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                QStringLiteral("Mousepad")})
                     .value_or(QString())
                     .section(u'\n', 0, 0);
        return !window.isEmpty();
    })) << "mousepad never showed its window";
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
        QStringLiteral("typed in mousepad")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
        QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
    // Kept in a variable and checked only after mousepad has been ended, so the application is
    // stopped whichever way the wait went.
    const bool ignored = waitFor([this] { return ignoreLog().contains(QStringLiteral("ignoreExclusion Mousepad")); });
    mousepad.kill();
    mousepad.waitForFinished(5000);
    EXPECT_TRUE(ignored) << qPrintable(ignoreLog());

    // The tool and mousepad have both been ended, so no window with a rule is left to claim this
    // copy. Its arrival shows that the program has moved past the two ignored ones.
    XclipOwner after(QStringLiteral("UTF8_STRING"), "after mousepad");
    ASSERT_TRUE(waitFor([this] { return texts(quillbox.saved()).contains(QStringLiteral("after mousepad")); }));
    for (const QString &text : {QStringLiteral("typed in mousepad"), QStringLiteral("copied in the tool")})
        EXPECT_FALSE(texts(quillbox.saved()).contains(text)) << qPrintable(text);
}

} // namespace
} // namespace quillbox::test
