// The program's life as a whole: one program per display, handing over to a
// second start, one per store, and every way out through the orderly quit.
#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "XclipOwner.h"
#include "XvfbSession.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;

class LifetimeEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(quillbox.prepare()); }

    void TearDown() override
    {
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    QStringList savedTexts() const
    {
        QStringList texts;
        for (const ClipboardEntry &entry : quillbox.saved())
            texts.append(entry.displayText());
        return texts;
    }

    /// Copies \a text until the program saves it: a program that starts on a
    /// set that is not empty sees only copies made once it watches.
    bool copyOnceCapturing(const QString &text) const
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            XclipOwner owner(QStringLiteral("UTF8_STRING"), text.toUtf8());
            const bool saved = waitFor(
                [&] {
                    const std::optional<ClipboardEntry> newest = quillbox.newest();
                    return newest && newest->displayText() == text;
                },
                2000);
            if (saved)
                return true;
        }
        return false;
    }

    /// Every file of the store with its size and time.
    QStringList storeFiles() const
    {
        const QString root = quillbox.home().paths().applicationSupport() + QStringLiteral("/Converted");
        QStringList files;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            files.append(QStringLiteral("%1 %2 %3")
                             .arg(info.filePath().mid(root.size()))
                             .arg(info.size())
                             .arg(info.lastModified().toMSecsSinceEpoch()));
        }
        files.sort();
        return files;
    }

    /// The screen position of grid cell \a cell, asked through the test
    /// pipe; std::nullopt while the grid is not on screen.
    std::optional<QPoint> locateCell(int cell)
    {
        const QString answerPath = quillbox.home().filePath(QStringLiteral("cell-%1").arg(++m_queries));
        if (!quillbox.command(QStringLiteral("locate %1 %2").arg(cell).arg(answerPath)))
            return std::nullopt;
        return pointAnswer(answerPath);
    }

    QuillboxUnderTest quillbox;
    int m_queries = 0;
};

TEST_F(LifetimeEndToEnd, ASecondStartHandsOverToTheRunningOneAndLeavesTheStoreAlone)
{
    ASSERT_TRUE(quillbox.start(true));
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("first")));
    const QStringList before = storeFiles();
    ASSERT_FALSE(locateCell(0)) << "the grid is open before anything asked for it";

    // No tray on this display: the running program opens its preferences.
    const auto second = quillbox.runAnother({QStringLiteral("--no-first-run-dialog")});
    ASSERT_TRUE(second) << "the second start kept running";
    EXPECT_EQ(second->exitCode, 0) << qPrintable(second->standardError);
    EXPECT_TRUE(second->standardOutput.contains(QStringLiteral("its preferences are open")))
        << qPrintable(second->standardOutput);
    EXPECT_TRUE(second->standardOutput.contains(QString::number(quillbox.process().processId())))
        << qPrintable(second->standardOutput);
    const auto preferences = [] {
        return output(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Quillbox Preferences$")})
            .value_or(QString())
            .section(QLatin1Char('\n'), 0, 0);
    };
    ASSERT_TRUE(waitFor([&] { return !preferences().isEmpty(); }))
        << "the running program never showed its preferences";
    EXPECT_EQ(storeFiles(), before);
    // Closing them untouched lets it run on.
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), preferences()}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return preferences().isEmpty(); }));

    // The first program goes on as if nothing happened.
    ASSERT_TRUE(quillbox.isRunning());
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("second")));
    EXPECT_EQ(savedTexts(), (QStringList {QStringLiteral("second"), QStringLiteral("first")}));
}

// The store lock still guards the store when the hand-over does not apply:
// one user's program on another display, on the same store.
TEST_F(LifetimeEndToEnd, AStartOnAnotherDisplayOnTheSameStoreSaysSoAndLeavesTheStoreAlone)
{
    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("first")));
    const QStringList before = storeFiles();

    XvfbSession otherDisplay;
    ASSERT_TRUE(otherDisplay.isRunning()) << qPrintable(otherDisplay.error());
    const QByteArray testDisplay = qgetenv("DISPLAY");
    otherDisplay.exportDisplay();
    const auto second = quillbox.runAnother({QStringLiteral("--no-first-run-dialog")});
    qputenv("DISPLAY", testDisplay);
    ASSERT_TRUE(second) << "a second program kept running on the same store";
    EXPECT_EQ(second->exitCode, 1);
    EXPECT_TRUE(second->standardError.contains(QStringLiteral("already running for this clipboard store")))
        << qPrintable(second->standardError);
    EXPECT_TRUE(second->standardError.contains(QString::number(quillbox.process().processId())))
        << qPrintable(second->standardError);
    EXPECT_EQ(storeFiles(), before);
    ASSERT_TRUE(quillbox.isRunning());
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("second")));
    EXPECT_EQ(savedTexts(), (QStringList {QStringLiteral("second"), QStringLiteral("first")}));
}

// A program that stopped at that message still owns its display: later
// starts and commands there hear why, and `quit` takes the message away.
TEST_F(LifetimeEndToEnd, AStartHeldAtTheStoreMessageAnswersLaterStartsAndQuits)
{
    ASSERT_TRUE(quillbox.start());
    XvfbSession otherDisplay;
    ASSERT_TRUE(otherDisplay.isRunning()) << qPrintable(otherDisplay.error());
    const QByteArray testDisplay = qgetenv("DISPLAY");
    otherDisplay.exportDisplay();
    // Shows its message until someone answers it.
    const std::unique_ptr<QProcess> started = QuillboxUnderTest::startAnother({});
    QProcess &held = *started;
    ASSERT_TRUE(held.waitForStarted());
    QByteArray heldSaid;
    EXPECT_TRUE(waitFor([&] {
        heldSaid += held.readAllStandardError();
        return heldSaid.contains("already running for this clipboard store");
    }));

    const auto another = quillbox.runAnother({QStringLiteral("--no-first-run-dialog")});
    const auto shown = quillbox.runAnother({QStringLiteral("show")});
    const auto quit = quillbox.runAnother({QStringLiteral("quit")});
    const bool heldEnded = held.waitForFinished(15000);
    if (!heldEnded)
        held.kill();
    qputenv("DISPLAY", testDisplay);
    for (const auto &ended : {another, shown}) {
        ASSERT_TRUE(ended) << "a start or a command did not end";
        EXPECT_EQ(ended->exitCode, 1);
        EXPECT_TRUE(ended->standardError.contains(QStringLiteral("already running for this clipboard store")))
            << qPrintable(ended->standardError);
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->exitCode, 0) << qPrintable(quit->standardError);
    EXPECT_TRUE(heldEnded) << "quit left the message up";
    EXPECT_TRUE(quillbox.isRunning()) << "the first program was stopped";
}

// `quillbox show` and `quillbox quit`, for scripts and key bindings: they
// start nothing, and say clearly when nothing runs or the words are wrong.
TEST_F(LifetimeEndToEnd, CommandsTalkToTheRunningProgram)
{
    const auto notRunning = quillbox.runAnother({QStringLiteral("show")});
    ASSERT_TRUE(notRunning) << "a command started a program";
    EXPECT_EQ(notRunning->exitCode, 1);
    EXPECT_TRUE(notRunning->standardError.contains(QStringLiteral("not running")))
        << qPrintable(notRunning->standardError);
    const auto notRunningJson = quillbox.runAnother({QStringLiteral("--json"), QStringLiteral("quit")});
    ASSERT_TRUE(notRunningJson);
    EXPECT_EQ(notRunningJson->exitCode, 1);
    const QJsonObject refusal = QJsonDocument::fromJson(notRunningJson->standardOutput.toUtf8()).object();
    EXPECT_EQ(refusal.value(QStringLiteral("ok")), QJsonValue(false)) << qPrintable(notRunningJson->standardOutput);
    EXPECT_TRUE(refusal.value(QStringLiteral("error")).toString().contains(QStringLiteral("not running")));

    for (const QStringList &wrong :
        {QStringList {QStringLiteral("frobnicate")}, QStringList {QStringLiteral("show"), QStringLiteral("quit")},
            QStringList {QStringLiteral("--json")}, QStringList {QStringLiteral("--help-all")}}) {
        const auto ended = quillbox.runAnother(wrong);
        ASSERT_TRUE(ended) << qPrintable(wrong.join(u' '));
        EXPECT_EQ(ended->exitCode, 2) << qPrintable(wrong.join(u' '));
    }

    ASSERT_TRUE(quillbox.start(true));
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("first")));
    ASSERT_FALSE(locateCell(0));
    const auto shown = quillbox.runAnother({QStringLiteral("--json"), QStringLiteral("show")});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->exitCode, 0) << qPrintable(shown->standardOutput);
    const QJsonObject answer = QJsonDocument::fromJson(shown->standardOutput.toUtf8()).object();
    EXPECT_EQ(answer.value(QStringLiteral("command")), QJsonValue(QStringLiteral("show")));
    EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(true)) << qPrintable(shown->standardOutput);
    EXPECT_TRUE(waitFor([&] { return locateCell(0).has_value(); })) << "the grid never showed";

    // The orderly quit: the run-time settings are written only by a save of the whole program.
    const QString runTimeKey(Keys::useFewestRows);
    ASSERT_FALSE(VXPrefs(quillbox.home().paths()).contains(runTimeKey));
    const auto quit = quillbox.runAnother({QStringLiteral("quit")});
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->exitCode, 0) << qPrintable(quit->standardError);
    EXPECT_FALSE(quit->standardOutput.isEmpty());
    // The command returns once the program has ended.
    EXPECT_TRUE(quillbox.waitForExit());
    EXPECT_EQ(quillbox.process().exitCode(), 0);
    EXPECT_TRUE(VXPrefs(quillbox.home().paths()).contains(runTimeKey));
    EXPECT_EQ(savedTexts(), QStringList {QStringLiteral("first")});
}

/// Sets (or, with a null value, unsets) an environment variable for one test.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_saved(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }
    EnvironmentVariable(const EnvironmentVariable &) = delete;
    EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;

private:
    const char *m_name;
    QByteArray m_saved;
};

// Without a runtime folder (su, ssh, cron), the name the program once used in
// the temporary folder may have been taken by another user: the program still
// runs with both its locks, in a folder of the user's own home, and commands
// reach it.
TEST_F(LifetimeEndToEnd, WithoutARuntimeFolderATakenTemporaryFolderLeavesTheLocksInPlace)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString taken = temporary.path() + QStringLiteral("/quillbox-") + QString::number(::getuid());
    ASSERT_TRUE(QDir().mkdir(taken));
    ASSERT_TRUE(QFile::setPermissions(taken, QFile::permissions(taken) | QFile::WriteOther | QFile::ExeOther));
    const EnvironmentVariable runtime("XDG_RUNTIME_DIR", QByteArray());
    const EnvironmentVariable tmpdir("TMPDIR", QFile::encodeName(temporary.path()));

    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("first")));
    const auto sets = quillbox.runAnother({QStringLiteral("sets")});
    ASSERT_TRUE(sets);
    EXPECT_EQ(sets->exitCode, 0) << qPrintable(sets->standardError);
    EXPECT_TRUE(sets->standardOutput.contains(QStringLiteral("Main"))) << qPrintable(sets->standardOutput);
    EXPECT_TRUE(QDir(taken).isEmpty());
    QStringList locks;
    QDirIterator it(quillbox.home().paths().applicationState(), {QStringLiteral("*.lock")}, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        locks.append(QFileInfo(it.next()).fileName());
    EXPECT_EQ(locks.size(), 2) << qPrintable(locks.join(u' ')) << " : the instance lock and the store lock";

    const auto quit = quillbox.runAnother({QStringLiteral("quit")});
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->exitCode, 0) << qPrintable(quit->standardError);
    EXPECT_TRUE(quillbox.waitForExit());
}

TEST_F(LifetimeEndToEnd, AStartAfterACrashIsNotBlocked)
{
    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("before the crash")));
    ASSERT_TRUE(quillbox.kill());

    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(copyOnceCapturing(QStringLiteral("after the crash")));
    // The crash left the instance socket behind; the new program listens in its place.
    const auto second = quillbox.runAnother({QStringLiteral("--no-first-run-dialog")});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->exitCode, 0) << qPrintable(second->standardError);
    EXPECT_TRUE(quillbox.quit());
    EXPECT_EQ(quillbox.process().exitCode(), 0);
    EXPECT_EQ(savedTexts(), (QStringList {QStringLiteral("after the crash"), QStringLiteral("before the crash")}));
}

TEST_F(LifetimeEndToEnd, LosingTheXServerStillRunsTheLastSave)
{
    // A server of its own, so that this test can take it away.
    auto server = std::make_unique<XvfbSession>();
    ASSERT_TRUE(server->isRunning()) << qPrintable(server->error());
    const QByteArray testDisplay = qgetenv("DISPLAY");
    server->exportDisplay();
    const bool started = quillbox.start() && quillbox.copyText(QStringLiteral("on the lost display"));
    qputenv("DISPLAY", testDisplay);
    ASSERT_TRUE(started);
    // The run-time settings are written only by a save of the whole program,
    // which has not run yet.
    const QString runTimeKey(Keys::useFewestRows);
    ASSERT_FALSE(VXPrefs(quillbox.home().paths()).contains(runTimeKey));

    server.reset();
    ASSERT_TRUE(quillbox.waitForExit());
    EXPECT_TRUE(VXPrefs(quillbox.home().paths()).contains(runTimeKey));
    EXPECT_EQ(savedTexts(), QStringList {QStringLiteral("on the lost display")});
}

// What was copied while the program was not running is on the clipboard
// when it starts: it is captured, even on a set that is not empty, and a
// clipboard already saved is not saved twice.
TEST_F(LifetimeEndToEnd, TheClipboardFoundAtStartIsCaptured)
{
    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(copyOnceCapturing(QStringLiteral("earlier")));
    ASSERT_TRUE(quillbox.quit());

    const QString meanwhile = QStringLiteral("copied while Quillbox was not running");
    XclipOwner owner(QStringLiteral("UTF8_STRING"), meanwhile.toUtf8());
    ASSERT_TRUE(waitFor([&] {
        return output(QStringLiteral("xclip"),
                   {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}) == meanwhile;
    }));
    ASSERT_TRUE(quillbox.start());
    EXPECT_TRUE(waitFor([&] {
        const std::optional<ClipboardEntry> newest = quillbox.newest();
        return newest && newest->displayText() == meanwhile;
    })) << qPrintable(savedTexts().join(u'|'));
    ASSERT_TRUE(quillbox.quit());

    // Started again on the same clipboard, now the newest saved one.
    ASSERT_TRUE(quillbox.start());
    ASSERT_TRUE(copyOnceCapturing(QStringLiteral("later")));
    EXPECT_TRUE(quillbox.quit());
    EXPECT_EQ(savedTexts(), (QStringList {QStringLiteral("later"), meanwhile, QStringLiteral("earlier")}));
}

} // namespace
} // namespace quillbox::test
