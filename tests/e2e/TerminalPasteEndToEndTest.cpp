#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "core/functions/FunctionNames.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

/// The real program pasting, through its test command pipe, into terminals
/// that do not paste with Ctrl+V.
class TerminalPasteEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare());
        ASSERT_TRUE(quillbox.start(true));
        ASSERT_TRUE(quillbox.copyText(QStringLiteral("ready marker"))) << "the program never captured the first copy";
    }

    void TearDown() override
    {
        // A failed assertion ends a test early but still leads here, so both clients are ended
        // whatever state they are in; one that was never started is skipped.
        for (QProcess *client : {&terminal, &xterm}) {
            if (client->state() != QProcess::NotRunning) {
                client->kill();
                client->waitForFinished(5000);
            }
        }
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    /// Activates the window titled \a title and chooses "Paste" on the newest clipboard.
    void pasteInto(const QString &title)
    {
        const std::optional<QString> window = output(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--name"), title});
        ASSERT_TRUE(window && !window->isEmpty()) << "no window titled " << title.toStdString();
        // The search prints one window id per line, and section() keeps the first: "123\n456"
        // gives "123". With --sync the call returns only once the window is active, so the paste
        // cannot go to the window before it.
        ASSERT_TRUE(
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window->section(u'\n', 0, 0)}));
        ASSERT_TRUE(quillbox.command(QStringLiteral("choose 0 ") + QString(FunctionNames::Paste)));
    }

    QuillboxUnderTest quillbox;
    QProcess terminal;
    QProcess xterm;
    QTemporaryDir scratch;
};

// The é takes two bytes in UTF-8, so these 12 characters arrive as 13 bytes, and a paste that
// damages non-ASCII text shows.
const QString kCommand = QStringLiteral("echo café 42");

TEST_F(TerminalPasteEndToEnd, XtermGetsThePasteThroughThePrimarySelection)
{
    ASSERT_TRUE(quillbox.copyText(kCommand));
    // cat in a raw terminal writes exactly what xterm hands it: the pasted
    // text, or the control character of a Ctrl+V.
    const QString received = scratch.filePath(QStringLiteral("received"));
    const QString ready = scratch.filePath(QStringLiteral("ready"));
    // The argument after the script becomes $0, so ready is $1 and received is $2. The ready file
    // appears only after stty has succeeded, so no paste is sent while the terminal still echoes
    // or edits lines.
    xterm.start(QStringLiteral("xterm"),
        {QStringLiteral("-u8"), QStringLiteral("-title"), QStringLiteral("PasteTarget"), QStringLiteral("-e"),
            QStringLiteral("/bin/sh"), QStringLiteral("-c"),
            QStringLiteral("stty raw -echo && : > \"$1\" && exec cat > \"$2\""), QStringLiteral("sh"), ready,
            received});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(ready); })) << "xterm never ran its shell";

    pasteInto(QStringLiteral("PasteTarget"));
    QFile file(received);
    // Counts bytes, not characters. Longer input ends the wait too and then fails the comparison
    // below.
    ASSERT_TRUE(waitFor([&] { return file.size() >= kCommand.toUtf8().size(); }))
        << "xterm received only " << file.size() << " bytes";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), kCommand);
}

TEST_F(TerminalPasteEndToEnd, ACtrlShiftVTerminalGetsCtrlShiftV)
{
    ASSERT_TRUE(quillbox.copyText(kCommand));
    terminal.start(QStringLiteral(QUILLBOX_FAKE_TERMINAL),
        {QStringLiteral("gnome-terminal-server"), QStringLiteral("Gnome-terminal"),
            QStringLiteral("ShiftPasteTarget")});
    ASSERT_TRUE(waitFor([&] { return terminal.canReadLine(); }));
    ASSERT_EQ(terminal.readLine().trimmed(), "ready");

    pasteInto(QStringLiteral("ShiftPasteTarget"));
    ASSERT_TRUE(waitFor([&] { return terminal.canReadLine(); })) << "the terminal received nothing";
    // readLine() keeps the line's newline, which chopped(1) drops.
    EXPECT_EQ(QString::fromUtf8(terminal.readLine()).chopped(1), QString(QStringLiteral("paste:") + kCommand));
}

} // namespace
} // namespace quillbox::test
