/*
 * Drives the running program from outside to check its help button and its report. Commands go in
 * through the test pipe or a second run of the program, clicks through xdotool, and results come
 * back as answer files, window titles, the viewer's socket and the clipboard. Since these are
 * separate processes, nearly every step polls with waitFor() before the next one builds on it. The
 * fixture stores the preferences first and then starts the program for each test.
 */
#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "XclipOwner.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "help/HelpViewerHandOver.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPoint>

#include <gtest/gtest.h>

#include <optional>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;

/// The real program with a clipboard size limit of 1 KB, on the test's
/// display, driven through its test pipe.
class HelpEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare([](VXPrefs &prefs) {
            prefs.setBool(true, QString(Keys::dontSaveLargerThan));
            prefs.setInteger(1, QString(Keys::largerThanSize));
        }));
        ASSERT_TRUE(quillbox.start(true));
    }

    void TearDown() override
    {
        // The help button test quits the program itself; the report test leaves it running for
        // this step to end.
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    /// Asks the help viewer, through its socket, which page it shows; empty
    /// while no viewer answers.
    QString viewerLocation() const
    {
        const Paths &paths = quillbox.home().paths();
        QLocalSocket socket;
        socket.connectToServer(HelpViewerHandOver::socketPath(paths.runtimeDir, paths.configHome));
        if (!socket.waitForConnected(1000))
            return {};
        // The request is one line, ended by the newline, and the viewer's answer is read as one
        // line too.
        socket.write(QString(HelpViewerHandOver::Where).toLatin1() + '\n');
        if (!socket.waitForBytesWritten(1000))
            return {};
        // The answer can arrive in pieces, so this loops until a full line is buffered. The 2
        // seconds apply to each wait, not to the whole answer.
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(2000))
                return {};
        }
        return QString::fromUtf8(socket.readLine()).trimmed();
    }

    /// The screen position of the grid's widget named \a name, asked through the test pipe.
    std::optional<QPoint> locateWidget(const QString &name)
    {
        // A new number for each query keeps pointAnswer() from finding the file of an earlier one
        // and returning its old position: the first query uses widget-1, the next widget-2.
        const QString answerPath = quillbox.home().filePath(QStringLiteral("widget-%1").arg(++m_queries));
        if (!quillbox.command(QStringLiteral("widget %1 %2").arg(answerPath, name)))
            return std::nullopt;
        return pointAnswer(answerPath);
    }

    static QString windowsNamed(const QString &pattern)
    {
        // All matching ids come back, one to a line, and a failed search gives an empty string.
        // Callers only ask whether the result is empty.
        return output(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern})
            .value_or(QString());
    }

    QuillboxUnderTest quillbox;
    int m_queries = 0;
};

TEST_F(HelpEndToEnd, TheGridsHelpButtonOpensTheViewerAtTheGridAndQuitClosesIt)
{
    // "show" is refused until the program has finished starting.
    ASSERT_TRUE(waitFor([this] {
        const std::optional<QuillboxUnderTest::Ended> shown = quillbox.runAnother({QStringLiteral("show")});
        return shown && shown->exitCode == 0;
    }));
    ASSERT_TRUE(waitFor([] { return !windowsNamed(QStringLiteral("^Clipboards$")).isEmpty(); }));
    std::optional<QPoint> help;
    // The assignment inside the condition keeps the position for the click below. An answer of
    // "none" leads to another query; each query can itself wait up to kDeadlineMs for its file, so
    // this step may take longer than one deadline.
    ASSERT_TRUE(waitFor([&] { return (help = locateWidget(QStringLiteral("stripHelpButton"))).has_value(); }))
        << "the grid shows no help button";
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(help->x()), QString::number(help->y()),
        QStringLiteral("click"), QStringLiteral("1")}));

    QString location;
    // The click returns before a viewer has to be listening, so each round opens a new connection
    // until one answers with a location.
    ASSERT_TRUE(waitFor([&] { return !(location = viewerLocation()).isEmpty(); })) << "no help viewer answers";
    EXPECT_TRUE(location.endsWith(QStringLiteral("/QuillboxHelp/grid.html#grid"))) << location.toStdString();
    // toLocalFile() drops the "#grid" fragment, which leaves the plain path of the page to look up
    // on disk.
    EXPECT_TRUE(QFileInfo::exists(QUrl(location).toLocalFile())) << location.toStdString();
    // The search in the failure message runs only when the check fails. It leaves out
    // --onlyvisible, so it also names hidden windows with "Help" in the title.
    EXPECT_TRUE(waitFor([] { return !windowsNamed(QStringLiteral("^The clipboard grid - Quillbox Help$")).isEmpty(); }))
        << "the viewer's window does not show the grid's page: "
        << output(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("Help"),
                   QStringLiteral("getwindowname"), QStringLiteral("%@")})
               .value_or(QString())
               .toStdString();

    // Quitting the program closes the viewer that shows its book.
    ASSERT_TRUE(quillbox.quit());
    // quit() is about the program; the viewer's window may take a little longer to go, hence the
    // polling.
    EXPECT_TRUE(waitFor([] { return windowsNamed(QStringLiteral("Quillbox Help$")).isEmpty(); }))
        << "the viewer outlived the program";
}

TEST_F(HelpEndToEnd, TheReportOnTheClipboardHoldsThePreferencesAndTheIgnoredClipboards)
{
    // Too large for the 1 KB limit: left out, and logged.
    const QByteArray large(3000, 'x');
    {
        // The inner block ends the owner's life once the log file exists, before the report is
        // asked for.
        XclipOwner owner(QStringLiteral("UTF8_STRING"), large);
        ASSERT_TRUE(waitFor([&] {
            return QFileInfo::exists(quillbox.home().paths().applicationSupport() + QStringLiteral("/IgnoreIndex"));
        })) << "the large clipboard was not logged";
    }

    ASSERT_TRUE(quillbox.command(QStringLiteral("report web")));
    QString report;
    ASSERT_TRUE(waitFor([&] {
        // Until the report arrives the clipboard may hold something else or nothing, and a failed
        // xclip counts as empty text; both just lead to another look. The text is kept outside the
        // lambda for the checks below.
        report = output(
            QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")})
                     .value_or(QString());
        return report.startsWith(QStringLiteral("Quillbox "));
    })) << "the report never reached the clipboard: "
        << report.left(200).toStdString();
    EXPECT_TRUE(
        report.contains(QStringLiteral("--------------------------   Preferences   --------------------------")));
    // This is the value SetUp() stored, so the report must show the preferences of this run.
    EXPECT_TRUE(report.contains(QStringLiteral("\"largerThanSize\": 1")));
    EXPECT_TRUE(report.contains(QStringLiteral("Ignore Clipboards Info (Most Recent First)")));
    EXPECT_TRUE(report.contains(QStringLiteral("too large"))) << report.toStdString();
    // The first 100 of the 3000 bytes are enough to catch a report that quotes the clipboard in
    // full or in an excerpt of at least that length.
    EXPECT_FALSE(report.contains(QString::fromLatin1(large.left(100)))) << "no clipboard contents";
}

} // namespace
} // namespace quillbox::test
