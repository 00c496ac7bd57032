// The command line for scripts and the export of a clipboard, against the
// real program on a display with real other applications.
#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "ZenityDialog.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillbox::test {
namespace {

// The ü and ß make each comparison check the encoding too, through arguments, standard output, the
// paste and the exported file.
const QString kText = QStringLiteral("Grüße from the command line");

// Starts the program once per test and talks to it by running further commands against it. What a
// test sees is what a script would see: exit status, standard output and standard error.
class CommandLineEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare());
        ASSERT_TRUE(quillbox.start(true));
        // The program answers once it runs.
        ASSERT_TRUE(waitFor([this] {
            // No result and a status other than 0 both count as not ready yet, so the poll goes on
            // until the running program has really answered.
            const auto sets = quillbox.runAnother({QStringLiteral("sets")});
            return sets && sets->exitCode == 0;
        }));
    }
    void TearDown() override
    {
        // One test ends the program itself with the quit command, so there may be nothing left to
        // stop here.
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }
    QuillboxUnderTest::Ended run(const QStringList &arguments) const
    {
        // A command that gave no result becomes a default Ended, so the tests can read its fields
        // directly and fail on an expectation.
        return quillbox.runAnother(arguments).value_or(QuillboxUnderTest::Ended {});
    }
    QuillboxUnderTest quillbox;
};

TEST_F(CommandLineEndToEnd, AddListReadPasteIntoAGtkEntryAndQuit)
{
    ASSERT_EQ(run({QStringLiteral("add"), kText}).exitCode, 0);
    const auto list = run({QStringLiteral("list")});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.standardOutput.startsWith(QStringLiteral("1: ") + kText + QLatin1Char('\n')))
        << list.standardOutput.toStdString();
    const auto json = run({QStringLiteral("--json"), QStringLiteral("list")});
    const QJsonObject object = QJsonDocument::fromJson(json.standardOutput.toUtf8()).object();
    // Output that is not JSON needs no check of its own: it parses to an empty object, the chain
    // ends in an undefined value, and that does not equal the text.
    EXPECT_EQ(
        object.value(QStringLiteral("clipboards")).toArray().first().toObject().value(QStringLiteral("text")), kText);
    const auto read = run({QStringLiteral("read"), QStringLiteral("1")});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.standardOutput, kText) << "exactly the text, nothing added";
    // Only one clipboard has been added, so 99 names none, and the command must say so by its
    // status.
    EXPECT_EQ(run({QStringLiteral("read"), QStringLiteral("99")}).exitCode, 1);
    // Types by their MIME names, as a script knows them.
    const auto typed =
        run({QStringLiteral("read"), QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("text/plain")});
    EXPECT_EQ(typed.exitCode, 0) << typed.standardError.toStdString();
    EXPECT_EQ(typed.standardOutput, kText);
    const auto absent =
        run({QStringLiteral("read"), QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("image/png")});
    EXPECT_EQ(absent.exitCode, 1);
    // The message lists the types that are there by MIME name, the same form that --type accepts.
    EXPECT_TRUE(absent.standardError.contains(QStringLiteral("it has: text/plain")))
        << absent.standardError.toStdString();
    // The capitals differ from the stored text on purpose: the search must ignore case. Its output
    // puts the set's name before the position.
    const auto found = run({QStringLiteral("search"), QStringLiteral("from the COMMAND")});
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_EQ(found.standardOutput, QStringLiteral("Main 1: ") + kText + QLatin1Char('\n'));

    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=CommandLinePaste")});
    // The paste goes to the window that has the focus, so the entry must have it before the
    // command is sent.
    ASSERT_TRUE(entry.focus());
    EXPECT_EQ(run({QStringLiteral("paste"), QStringLiteral("1")}).exitCode, 0);
    EXPECT_EQ(entry.accept(), kText);

    const auto quit = run({QStringLiteral("quit")});
    EXPECT_EQ(quit.exitCode, 0);
    // The command may return before the program has ended; the list below must run only after
    // that, or it could still get an answer.
    EXPECT_TRUE(quillbox.waitForExit());
    EXPECT_EQ(run({QStringLiteral("list")}).exitCode, 1) << "nothing runs any more";
}

// The file chooser is driven by the keyboard: a name typed, then Return.
TEST_F(CommandLineEndToEnd, AnExportedFileHasTheRightBytesAndImportingItMakesTheSameClipboard)
{
    ASSERT_TRUE(quillbox.copyText(kText));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("exported.txt"));
    // This command counts from 0, the newest clipboard, while list and read count from 1.
    ASSERT_TRUE(quillbox.command(QStringLiteral("choose 0 Export...")));
    ASSERT_TRUE(waitFor([] {
        return xdotool(
            {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("Quillbox Export Clipboard")});
    }));
    // The window can be found by its title before its name field takes keys.
    QThread::msleep(500);
    // Selects whatever name the chooser suggests, so that the typed path replaces it and is not
    // added to it.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitFor([&path] { return QFile::exists(path); }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kText.toUtf8());

    // Named on the command line, the file goes to the running program.
    const auto imported = run({path});
    EXPECT_EQ(imported.exitCode, 0) << imported.standardError.toStdString();
    const auto list = run({QStringLiteral("list")});
    // A single arg call fills both places, since it replaces each occurrence of %1. Two equal
    // lines mean that the import made a clipboard of its own beside the one copied at the start.
    EXPECT_TRUE(list.standardOutput.startsWith(QStringLiteral("1: %1\n2: %1\n").arg(kText)))
        << list.standardOutput.toStdString();
}

/// The command line against a program that keeps two clipboards a set.
class FullSetEndToEnd : public CommandLineEndToEnd
{
protected:
    // Replaces the base SetUp instead of calling it, because the limit of two must be in the
    // preferences before the program starts.
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare([](VXPrefs &prefs) { prefs.setInteger(2, QString(PreferenceKeys::saveCount)); }));
        ASSERT_TRUE(quillbox.start(true));
        ASSERT_TRUE(waitFor([this] {
            const auto sets = quillbox.runAnother({QStringLiteral("sets")});
            return sets && sets->exitCode == 0;
        }));
    }
};

// A set whose every place holds a locked clipboard takes no new one: the
// command line says so, with status 1, instead of reporting it added.
TEST_F(FullSetEndToEnd, AddAndImportIntoASetFullOfLockedClipboardsFailAndSayWhy)
{
    // Copied one after the other, so "second" is the newest and takes place 1, which is the order
    // expected in the listing below.
    for (const char *text : {"first", "second"})
        ASSERT_TRUE(quillbox.copyText(QString::fromLatin1(text)));
    ASSERT_TRUE(quillbox.command(QStringLiteral("choose -1 Lock All Clipboards")));
    const auto listed = [this] { return run({QStringLiteral("list")}).standardOutput; };
    const QString full = QStringLiteral("1 (locked): second\n2 (locked): first\n");
    // Locking may take effect after the command returns, so the list is polled.
    ASSERT_TRUE(waitFor([&] {
        const QJsonArray clipboards =
            QJsonDocument::fromJson(run({QStringLiteral("--json"), QStringLiteral("list")}).standardOutput.toUtf8())
                .object()
                .value(QStringLiteral("clipboards"))
                .toArray();
        // The size is checked first because all_of is true for an empty array, so a failed or
        // empty answer would otherwise pass as all locked.
        return clipboards.size() == 2 && std::all_of(clipboards.begin(), clipboards.end(), [](const QJsonValue &entry) {
            return entry.toObject().value(QStringLiteral("locked")).toBool();
        });
    })) << listed().toStdString();

    const auto added = run({QStringLiteral("add"), QStringLiteral("third")});
    EXPECT_EQ(added.exitCode, 1);
    // Both streams are searched, so the test asks that the reason is given and leaves open where
    // it is printed.
    EXPECT_TRUE(QString(added.standardError + added.standardOutput).contains(QStringLiteral("is locked")))
        << added.standardError.toStdString() << added.standardOutput.toStdString();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("note.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("from a file");
    // Closing writes out what QFile still buffers, so the other process finds the whole text.
    file.close();
    const auto imported = run({path});
    EXPECT_NE(imported.exitCode, 0) << imported.standardOutput.toStdString();
    // The list must be exactly as before: neither attempt may push out a locked clipboard, change
    // the order or release a lock.
    EXPECT_EQ(listed(), full);
}

} // namespace
} // namespace quillbox::test
