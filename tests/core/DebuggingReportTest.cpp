/*
 * Pins down the text DebuggingReport produces and the mail link that carries it. The report tests
 * fill a Sources by hand, or lay out files of known content in a TemporaryHome, then compare
 * passages of the built string, down to its blank lines. The ignored clipboards are checked twice
 * from the same folder: as the list read back, and as the section built from it. The mail tests
 * pass plain strings to mailUrl and decode the link again, so they do not depend on the report's
 * layout.
 */
#include "core/support/DebuggingReport.h"

#include "TemporaryHome.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::test;

namespace {

// One constant serves the checks for presence and for absence: if the heading is reworded, the
// cases that expect a section fail, so the case that expects none cannot pass unnoticed.
const QString kIgnoreHeader =
    QStringLiteral("------------   Ignore Clipboards Info (Most Recent First)   --------------");

} // namespace

// The files form a ring of ten, read downwards from the number in the index. With index 2 and
// files 2, 1, 0, 9 and 7, reading goes 2, 1, 0, wraps to 9 and ends because 8 is missing, so 7 is
// left out although it exists. A full ring has no gap to end at, so reading must also stop after
// ten entries.
TEST(DebuggingReportTest, IgnoredClipboardsAreReadBackFromTheIndexMostRecentFirst)
{
    const struct
    {
        const char *name;
        QByteArray index; // absent when empty
        QList<int> files;
        QList<int> expected; // the files read, in order
        bool section;
    } cases[] = {
        {"no index: no section", {}, {0, 1, 2}, {}, false},
        {"wraps from 0 to 9 and stops at the first missing file", "2", {2, 1, 0, 9, 7}, {2, 1, 0, 9}, true},
        {"a full ring gives ten entries", "9", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, true},
        {"a damaged index starts at 0", "garbage", {0}, {0}, true},
    };
    for (const auto &c : cases) {
        // Each case needs its own folder. The last one starts at 0 and expects a single entry;
        // with the ten files of the case before it still there, reading would wrap to 9 and carry
        // on.
        TemporaryHome home;
        const QString folder = home.filePath(QStringLiteral("support"));
        QDir().mkpath(folder);
        if (!c.index.isEmpty())
            writeFile(folder + QStringLiteral("/IgnoreIndex"), c.index);
        // The text holds the file's number, so comparing the lists checks the order as well as
        // which files were read.
        for (int file : c.files)
            writeFile(folder + QStringLiteral("/Ignore%1").arg(file), QByteArray("entry ") + QByteArray::number(file));

        QStringList expected;
        for (int file : c.expected)
            expected.append(QStringLiteral("entry %1").arg(file));
        // The optional tells a folder without an index, which gives no section at all, from one
        // whose entries could be read.
        const auto ignored = DebuggingReport::ignoredClipboards(folder);
        ASSERT_EQ(ignored.has_value(), c.section) << c.name;
        if (ignored) {
            EXPECT_EQ(*ignored, expected) << c.name;
        }

        DebuggingReport::Sources sources;
        sources.ignoreLogFolder = folder;
        const QString report = DebuggingReport::build(sources);
        EXPECT_EQ(report.contains(kIgnoreHeader), c.section) << c.name;
        // Expects the heading, one blank line, then the entries one to a line with nothing between
        // them.
        if (c.section) {
            EXPECT_TRUE(report.contains(
                kIgnoreHeader + QLatin1Char('\n') + QLatin1Char('\n') + expected.join(QLatin1Char('\n'))))
                << c.name;
        }
    }
}

TEST(DebuggingReportTest, HoldsItsSectionsInOrderAndNoSecret)
{
    TemporaryHome home;
    DebuggingReport::Sources sources;
    sources.version = QStringLiteral("1.2.3");
    sources.operatingSystem = QStringLiteral("Debian GNU/Linux 13");
    // This text brings its own two leading line feeds while setsInfo below has none; both must end
    // up exactly one blank line below their headings.
    sources.debugInfo = QStringLiteral("\n\nApplication rule for /apps/firefox.desktop: window class firefox");
    sources.clipboardInfo = QStringLiteral("\n\nLast Clipboard at now from Editor with items: 1, types: 2");
    sources.setsInfo = QStringLiteral("{\"sets\": []}");
    sources.preferences.insert(QStringLiteral("saveCount"), 40);
    // Both values are distinctive words, so searching the whole report for them shows a leak in
    // whichever section it happens. The harmless saveCount must still be printed.
    sources.preferences.insert(QStringLiteral("storePassword"), QStringLiteral("hunter2"));
    sources.preferences.insert(QStringLiteral("apiToken"), QStringLiteral("t0k3n"));
    sources.logLines = {QStringLiteral("quillbox[12]: missing clipboards"), QStringLiteral("quillbox[12]: started")};
    // Two stacks in one crash report: the first, of thread 12, has to survive and the second, of
    // thread 13, has to be dropped.
    sources.crashReports = {QStringLiteral("PID: 12\nStack trace of thread 12:\n#0 crash\n\nStack trace of thread "
                                           "13:\n#0 poll")};
    const QString report = DebuggingReport::build(sources);

    EXPECT_TRUE(report.startsWith(QStringLiteral("Quillbox 1.2.3 Debugging info is included below.")));
    const QStringList inOrder = {QStringLiteral("\nOS Debian GNU/Linux 13\n"),
        QStringLiteral("--------------------------   Debug Info   --------------------------\n\nApplication rule"),
        QStringLiteral("--------------------------   Clipboard Info   --------------------------\n\nLast Clipboard"),
        QStringLiteral("--------------------------   Sets Info   --------------------------\n\n{\"sets\""),
        QStringLiteral("--------------------------   Preferences   --------------------------\n\n"),
        QStringLiteral("\"saveCount\": 40"),
        QStringLiteral("--------------------------   Log Entries   --------------------------\n\nquillbox[12]: "
                       "missing clipboards\nquillbox[12]: started\n"),
        QStringLiteral("--------------------------   User Crash Report   --------------------------\n\nPID: 12")};
    // Holds where the last part was found, and each search starts there, so a part that only
    // occurs earlier counts as missing. A missing part gives -1, and std::max then keeps the old
    // position so that the remaining parts are still checked in order.
    qsizetype at = 0;
    for (const QString &part : inOrder) {
        const qsizetype found = report.indexOf(part, at);
        EXPECT_GE(found, at) << part.toStdString();
        at = std::max(at, found);
    }
    EXPECT_FALSE(report.contains(QLatin1Char('\r'))) << "lines end as they do on Linux";
    EXPECT_FALSE(report.contains(QStringLiteral("hunter2")));
    EXPECT_FALSE(report.contains(QStringLiteral("t0k3n")));
    EXPECT_TRUE(report.contains(QStringLiteral("#0 crash")));
    EXPECT_FALSE(report.contains(QStringLiteral("#0 poll"))) << "only the crashing thread's stack";
}

TEST(DebuggingReportTest, ListsTheSizesOfTheCurrentSetsFilesButNoEmptyFolder)
{
    TemporaryHome home;
    const QString set = home.filePath(QStringLiteral("Converted/clipboardsWork"));
    // The sizes all differ, so a number in the report can belong to one file only.
    writeFile(set + QStringLiteral("/metadata"), QByteArray(10, 'm'));
    writeFile(set + QStringLiteral("/item-a"), QByteArray(3, 'a'));
    writeFile(set + QStringLiteral("/.hidden"), QByteArray(7, 'h'));
    QDir().mkpath(set + QStringLiteral("/empty"));
    writeFile(set + QStringLiteral("/previews/p1"), QByteArray(5, 'p'));

    DebuggingReport::Sources sources;
    sources.currentSetFolder = set;
    const QString report = DebuggingReport::build(sources);
    // Matching the end of the report fixes the order of the files, the subfolder following its
    // parent under a heading of its own, and that nothing comes after the last size.
    EXPECT_TRUE(
        report.endsWith(QStringLiteral("--------------------------   clipboardsWork   --------------------------"
                                       "\nmetadata 10\nitem-a 3"
                                       "\n\n--------------------------   previews   --------------------------"
                                       "\np1 5")))
        << report.toStdString();
    // Searches the whole report, so this word must not turn up in any other section's text either.
    EXPECT_FALSE(report.contains(QStringLiteral("empty")));
    EXPECT_FALSE(report.contains(QStringLiteral(".hidden")));
}

TEST(DebuggingReportTest, TheMailLinkCarriesTheWholeReportAsItsBodyOrSaysItWasCut)
{
    const QString address = QStringLiteral("support@example.org");
    // Characters with a meaning of their own in a URL: a bare & would end the body early and a
    // bare # would start the fragment, so the report returns whole only if they are escaped.
    const QString report = QStringLiteral("a&b=c?d#e%f +g\nline two");
    const QUrl url = DebuggingReport::mailUrl(address, report);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), address);
    const QUrlQuery query(url);
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), QStringLiteral("Quillbox Debugging Info"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("\n\n") + report);

    // Each & takes three characters once escaped as %26, so this text grows to about 900000. The
    // limit applies to the encoded link, not to the report's own length.
    const QString longReport(300000, QLatin1Char('&'));
    const QUrl cut = DebuggingReport::mailUrl(address, longReport);
    EXPECT_LE(cut.toEncoded().size(), DebuggingReport::MaxMailUrlLength);
    const QString body = QUrlQuery(cut).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith(QStringLiteral("\n\n&&&&")));
    // The closing note has to survive the cut, so its length must be counted within the limit too.
    EXPECT_TRUE(body.endsWith(QStringLiteral("choose Web Mail to have all of it on the clipboard.]")));
}

TEST(DebuggingReportTest, WithoutASupportAddressTheUserChoosesTheRecipient)
{
    const QUrl url = DebuggingReport::mailUrl(QString(), QStringLiteral("report"));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(url.path().isEmpty()) << "no recipient: " << url.toString().toStdString();
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("\n\nreport"));

    const struct
    {
        QString address;
        QString said; ///< what the question and the message must say
    } cases[] = {
        {QString(), QStringLiteral("choose")},
        {QStringLiteral("help@quillbox.test"), QStringLiteral("an email to help@quillbox.test")},
    };
    for (const auto &c : cases) {
        // Both texts are built from the same address, so each must cope with an empty one.
        for (const QString &text :
            {DebuggingReport::deliveryQuestion(c.address), DebuggingReport::onClipboardMessage(c.address)}) {
            EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("to .")) || text.endsWith(QStringLiteral(" to")))
                << "no sentence left without its recipient: " << text.toStdString();
        }
    }
}
