/*
 * Drives clipboard capture from a simulated copy to the stored record, and checks what is kept,
 * what is skipped and what the log says. The fixture joins a fake pasteboard and workspace to a
 * real store under a temporary home. A test puts an application in front, simulates a copy, runs a
 * check and reads the current set or the ignored-clipboard log. The copy helpers use the check
 * that finishes before it returns, while the last two tests hold reads back to exercise the one
 * that leaves its read outstanding. A separate test converts HTML to text without the fixture.
 */
#include "core/capture/ClipboardCapture.h"

#include "StoreFixture.h"
#include "TestImages.h"
#include "core/capture/IgnoredClipboardLog.h"
#include "core/capture/RichTextPlainText.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/ContentRecognizer.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"

#include <QFile>
#include <QImage>
#include <QUrl>

#include <functional>

namespace quillbox::test {
namespace {

namespace Types = PasteboardTypes;

const QString kEditor = QStringLiteral("org.example.Editor");

// The pairs are representations of one and the same thing, so they go into a single item. Several
// copied things, such as two files, need several items in the list given to copy().
PasteboardItem item(std::initializer_list<std::pair<QLatin1StringView, QByteArray>> representations)
{
    PasteboardItem result;
    for (const auto &[type, data] : representations)
        result.setData(QString(type), data);
    return result;
}

// Two calls with the same size give the same picture, which the samePicture case relies on.
QByteArray png(int width, int height)
{
    return solidPng(width, height, Qt::darkCyan);
}

QStringList strings(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *text : list)
        out.append(QString::fromUtf8(text));
    return out;
}

// A file that cannot be opened reads as an empty string, so callers cannot tell a missing file
// from an empty one. ignoredLines() uses this to pass over slots not yet written.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

/// Capture wired to the fake platform and a real store under a temporary home.
class CaptureTest : public ::testing::Test
{
public:
    // The store has to be open before capture is built on its manager. The application put in
    // front here is the one that log lines and placeholder names refer to unless a test calls
    // from().
    void SetUp() override
    {
        store.createAndOpen();
        workspace.bringToFront({kEditor, QStringLiteral("Editor"), {}, 1});
        capture = std::make_unique<ClipboardCapture>(
            pasteboard, workspace, *store.manager, store.preferences, prefs, recognizer, log);
    }

    // The check runs to its end before this returns, so a test can look at the set or the log on
    // the next line.
    void copy(const QList<PasteboardItem> &items)
    {
        pasteboard.simulateCopy(items);
        capture->actuallyCheckClipboard();
    }
    void copyText(const QString &text) { copy({item({{Types::PlainText, text.toUtf8()}})}); }
    // The identifier doubles as the display name. Call this before the copy, since capture
    // attributes a clipboard to the application in front when it checks.
    void from(const QString &bundleIdentifier) { workspace.bringToFront({bundleIdentifier, bundleIdentifier, {}, 2}); }

    ClipboardList &clipboards() { return store.manager->clipboards(); }
    QStringList shown() { return texts(clipboards()); }
    /// The lines of the ignored-clipboards log, oldest file first.
    QStringList ignoredLines() const
    {
        QStringList lines;
        // Slot order is age order just until the ring wraps after ten lines. The tests that use
        // this log one line at most, so the number of lines found is also the number of clipboards
        // skipped.
        for (int i = 0; i < IgnoredClipboardLog::RingSize; ++i) {
            const QString line = readFile(log.ignoreFilePath(i));
            if (!line.isEmpty())
                lines.append(line);
        }
        return lines;
    }

    // The order of these members matters. The store and the log need the home, the log also needs
    // the store's clock, and capture works on the objects above it, so it comes last and is
    // destroyed first.
    TemporaryHome home;
    StoreInstance store {home.paths()};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    VXPrefs prefs {home.paths()};
    ContentRecognizer recognizer;
    IgnoredClipboardLog log {home.paths().applicationSupport(), store.clock};
    std::unique_ptr<ClipboardCapture> capture;
};

TEST_F(CaptureTest, PlainTextLandsAtTheInsertionPointWithItsMatchType)
{
    copyText(QStringLiteral("first"));
    copyText(QStringLiteral("https://example.org/page"));
    ASSERT_EQ(shown(), (QStringList {QStringLiteral("https://example.org/page"), QStringLiteral("first")}));
    const ClipboardEntry &url = clipboards().first();
    EXPECT_EQ(url.matchType(), toInt(MatchType::Url));
    EXPECT_FALSE(url.noSave());
    // The flag is stored explicitly as false rather than left unset, which the line above alone
    // could not show.
    EXPECT_TRUE(url.hasNoSave());
    ASSERT_TRUE(url.items());
    EXPECT_EQ(url.items()->items().first().data(QString(Types::PlainText)), QByteArray("https://example.org/page"));
    // The path is present but empty here. An absent optional would not compare equal to an empty
    // string.
    EXPECT_EQ(url.toolTipImagePath(), QString());
    EXPECT_TRUE(store.manager->clipboardsChanged());
    EXPECT_TRUE(ignoredLines().isEmpty());
}

TEST_F(CaptureTest, NothingNewIsNotReadAgain)
{
    copyText(QStringLiteral("once"));
    // Counting reads shows more than the size of the set does: a second read of the same text
    // would be dropped as a duplicate and leave the set unchanged as well.
    const int reads = pasteboard.readCount();
    capture->actuallyCheckClipboard();
    capture->actuallyCheckClipboard();
    EXPECT_EQ(pasteboard.readCount(), reads);
    EXPECT_EQ(clipboards().size(), 1);
}

struct SkipCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    // Runs on the live fixture of the test, which is why the members of CaptureTest are public.
    std::function<void(CaptureTest &)> act;
    // Ends with a space because the expected line puts the application's identifier directly after
    // it.
    QString reason;
    qsizetype captured = 0; // the first copy of a duplicate is taken
    bool sized = false; // the line ends with the size the report names
};

class SkipTest : public CaptureTest, public ::testing::WithParamInterface<SkipCase>
{
};

TEST_P(SkipTest, IsLoggedOnceWithTheApplicationAndNotCaptured)
{
    const qsizetype before = clipboards().size();
    GetParam().act(*this);
    EXPECT_EQ(clipboards().size(), before + GetParam().captured);
    // The timestamp can be a literal because the log takes its time from the store's clock, which
    // is expected to stand at this moment.
    QString expected = QStringLiteral("2024-05-06 10:00:00 +0000: ") + GetParam().reason + kEditor;
    if (GetParam().sized) {
        // Takes what follows the first separator, so a report ending in \", size: more than N\"
        // yields \"more than N\". The log line must then carry the same wording as the report.
        const QString size = capture->clipboardInfo().section(QStringLiteral(", size: "), 1);
        ASSERT_FALSE(size.isEmpty()) << qPrintable(capture->clipboardInfo());
        expected += QStringLiteral(", size: ") + size;
    }
    EXPECT_EQ(ignoredLines(), QStringList {expected});
    // The index file names the slot written last. A 0 here confirms that exactly one line went
    // into a fresh ring.
    EXPECT_EQ(readFile(log.indexFilePath()), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Reasons, SkipTest,
    ::testing::Values(SkipCase {"ownWrite",
                          [](CaptureTest &f) {
                              // The flag is set ahead of the copy and makes the next new clipboard
                              // count as the program's own write, whatever application is in
                              // front.
                              f.capture->setIgnoreNextNewPasteboardItem(true);
                              f.copyText(QStringLiteral("written by us"));
                          },
                          QStringLiteral("ignoreNext ")},
        SkipCase {"ignoredApplication",
            [](CaptureTest &f) {
                f.store.preferences.ignoreArray = {kEditor};
                f.copyText(QStringLiteral("never"));
            },
            QStringLiteral("ignoreExclusion ")},
        SkipCase {"transientMark",
            [](CaptureTest &f) {
                f.copy({item({{Types::PlainText, "scratch"}, {Types::Transient, "1"}})});
            },
            QStringLiteral("transient ")},
        SkipCase {"concealedPassword",
            [](CaptureTest &f) {
                // A concealed clipboard with this value is logged under the same reason as a
                // transient one. The value matters: the test of concealed clipboards below shows
                // \"public\" being taken.
                f.copy({item({{Types::PlainText, "hunter2"}, {Types::Concealed, "secret"}})});
            },
            QStringLiteral("transient ")},
        SkipCase {"otherToolsMark",
            [](CaptureTest &f) {
                // A marker type defined by another program has the same effect as the Transient
                // type used above.
                f.copy({item(
                    {{Types::PlainText, "x"}, {QLatin1StringView("de.petermaurer.TransientPasteboardType"), "1"}})});
            },
            QStringLiteral("transient ")},
        SkipCase {"nothingWithData",
            [](CaptureTest &f) {
                // The type is offered but its data is a null array, so the clipboard counts as
                // empty. The emptyString case differs: its plain text exists and has length zero,
                // which is logged under another reason.
                f.copy({item({{Types::Png, QByteArray()}})});
            },
            QStringLiteral("empty clipboard ")},
        SkipCase {"tooLarge",
            [](CaptureTest &f) {
                f.store.preferences.dontSaveLargerThan = true;
                // The limit is 2,097,152 bytes and the text below is one byte longer. The read
                // bound lies a margin above the limit, so the exact size is known and the report
                // shows a figure starting with 2097.
                f.store.preferences.largerThanSize = qint64(2048) * 1024;
                // Just past the limit: read whole, refused on its stored size.
                f.copyText(QString(2048 * 1024 + 1, QLatin1Char('x')));
                EXPECT_TRUE(f.capture->clipboardInfo().contains(QStringLiteral(", size: 2097")))
                    << qPrintable(f.capture->clipboardInfo());
            },
            QStringLiteral("too large "), 0, true},
        // The report describes the clipboard skipped, not the one before it.
        SkipCase {"readStoppedAtTheBound",
            [](CaptureTest &f) {
                // This first copy is what the report would wrongly describe if it were not renewed
                // for a skipped clipboard. It also accounts for the one captured record.
                f.copyText(QStringLiteral("kept"));
                f.store.preferences.dontSaveLargerThan = true;
                f.store.preferences.largerThanSize = 1024;
                // At 204,800 bytes against a limit of 1024 the text exceeds even the read bound.
                // The read stops early, so the report can say just \"more than\" and gives no
                // exact size.
                f.copyText(QString(200 * 1024, QLatin1Char('x')));
                EXPECT_TRUE(f.capture->clipboardInfo().contains(
                    QStringLiteral(" not kept: too large to read, size: more than ")))
                    << qPrintable(f.capture->clipboardInfo());
            },
            QStringLiteral("too large "), 1, true},
        SkipCase {"ownerDoesNotAnswer",
            [](CaptureTest &f) {
                // Copied while the owner still answers. Making the owner unresponsive any earlier
                // would lose this record and add a second log line.
                f.copyText(QStringLiteral("kept"));
                // Keeps the wait short, and the report repeats this figure in its message.
                f.capture->setReadTimeout(std::chrono::milliseconds {50});
                f.pasteboard.setOwnerUnresponsive(true);
                f.copyText(QStringLiteral("hung"));
                EXPECT_TRUE(f.capture->clipboardInfo().contains(
                    QStringLiteral(" not kept: its owner did not answer within 50 ms")))
                    << qPrintable(f.capture->clipboardInfo());
            },
            QStringLiteral("timed out "), 1},
        SkipCase {"transientReported",
            [](CaptureTest &f) {
                f.copyText(QStringLiteral("kept"));
                f.copy({item({{Types::PlainText, "scratch"}, {Types::Transient, "1"}})});
                EXPECT_TRUE(f.capture->clipboardInfo().contains(QStringLiteral(" not kept: marked transient")))
                    << qPrintable(f.capture->clipboardInfo());
            },
            QStringLiteral("transient "), 1},
        SkipCase {"emptyString",
            [](CaptureTest &f) {
                f.copy({item({{Types::PlainText, QByteArrayLiteral("")}})});
            },
            QStringLiteral("zero length ")},
        SkipCase {"unreadableRtfd",
            [](CaptureTest &f) {
                // The empty string alone would be logged as zero length. Offering RTFD data that
                // cannot be read as such changes the reason to bad.
                f.copy({item({{Types::PlainText, QByteArrayLiteral("")}, {Types::Rtfd, "rtfd"}})});
            },
            QStringLiteral("bad ")},
        SkipCase {"sameText",
            [](CaptureTest &f) {
                // The first copy is captured and the second is compared with it, hence one new
                // record and one log line. Equal text is logged as same non-data, equal pictures
                // as same data.
                f.copyText(QStringLiteral("twice"));
                f.copyText(QStringLiteral("twice"));
            },
            QStringLiteral("same non-data "), 1},
        SkipCase {"samePicture",
            [](CaptureTest &f) {
                f.copy({item({{Types::Png, png(40, 30)}})});
                f.copy({item({{Types::Png, png(40, 30)}})});
            },
            QStringLiteral("same data "), 1}),
    [](const ::testing::TestParamInfo<SkipCase> &p) { return std::string(p.param.name); });

TEST_F(CaptureTest, IgnoredLogIsARingOfTen)
{
    // Counts from 0 to 10, eleven lines for ten slots. Reason 10 wraps round and overwrites reason
    // 0 in slot 0, while slot 9 keeps reason 9 and the index returns to 0.
    for (int i = 0; i <= IgnoredClipboardLog::RingSize; ++i)
        ASSERT_TRUE(log.ignoring(QStringLiteral("reason %1").arg(i)));
    EXPECT_EQ(readFile(log.indexFilePath()), QStringLiteral("0"));
    EXPECT_TRUE(readFile(log.ignoreFilePath(0)).endsWith(QStringLiteral("reason 10")));
    EXPECT_TRUE(readFile(log.ignoreFilePath(9)).endsWith(QStringLiteral("reason 9")));
    // Not ASCII: nothing is written and the ring does not move.
    EXPECT_FALSE(log.ignoring(QStringLiteral("caf\u00e9")));
    EXPECT_EQ(readFile(log.indexFilePath()), QStringLiteral("0"));
}

// An owner may offer more than any clipboard we keep, or never stop: the
// read itself stops a margin past the size limit, and says too large.
TEST_F(CaptureTest, ReadStopsPastTheSizeLimit)
{
    copyText(QStringLiteral("unbounded preference"));
    // With no size preference set, the read is still bounded, by the general maximum.
    EXPECT_EQ(pasteboard.lastReadBound(), Pasteboard::MaxReadBytes);

    store.preferences.dontSaveLargerThan = true;
    store.preferences.largerThanSize = 1024;
    copyText(QString(200 * 1024, QLatin1Char('x')));
    // The bound has to sit above the limit, or a clipboard just past it could not be measured, and
    // well below the 204,800 bytes offered, or the read would not stop early.
    EXPECT_GT(pasteboard.lastReadBound(), 1024);
    EXPECT_LT(pasteboard.lastReadBound(), 200 * 1024);
    EXPECT_EQ(shown(), QStringList {QStringLiteral("unbounded preference")});
    ASSERT_EQ(ignoredLines().size(), 1);
    EXPECT_TRUE(ignoredLines().first().contains(QStringLiteral(": too large "))) << qPrintable(ignoredLines().first());
}

TEST_F(CaptureTest, OwnerThatDoesNotAnswerCostsOneReadPerChange)
{
    copyText(QStringLiteral("kept"));
    pasteboard.setOwnerUnresponsive(true);
    copyText(QStringLiteral("hung"));
    // Counted after the read that timed out. The change is treated as dealt with, so the next
    // check neither asks the owner again nor writes a second line.
    const int reads = pasteboard.readCount();
    capture->actuallyCheckClipboard();
    EXPECT_EQ(pasteboard.readCount(), reads);
    EXPECT_EQ(shown(), QStringList {QStringLiteral("kept")});
    EXPECT_EQ(ignoredLines().size(), 1) << "one line for the one change";
}

// An empty set normally makes capture look at an unchanged clipboard again. The first half shows
// that a declined clipboard is exempt, since it would otherwise be read and logged on each tick;
// the second shows that a clipboard taken earlier is captured again.
TEST_F(CaptureTest, EmptySetTakesWhatIsThereButDoesNotRereadADeclinedClipboard)
{
    store.preferences.ignoreArray = {kEditor};
    copyText(QStringLiteral("from an ignored application"));
    const int reads = pasteboard.readCount();
    for (int i = 0; i < 3; ++i)
        capture->actuallyCheckClipboard();
    EXPECT_EQ(ignoredLines().size(), 1);
    EXPECT_EQ(pasteboard.readCount(), reads);

    // Examined again without a change once the set is empty and it was not declined.
    store.preferences.ignoreArray.clear();
    copyText(QStringLiteral("taken"));
    // Empties the set without touching the pasteboard, so the next check sees no change and can
    // capture the text only because the set is empty.
    clipboards().clear();
    capture->actuallyCheckClipboard();
    EXPECT_EQ(shown(), QStringList {QStringLiteral("taken")});
}

TEST_F(CaptureTest, ExcludedApplicationsClipboardLivesUntilTheNextOne)
{
    copyText(QStringLiteral("older"));
    store.preferences.exclusionArray = {QStringLiteral("org.example.Vault")};
    from(QStringLiteral("org.example.Vault"));
    copyText(QStringLiteral("short-lived"));
    ASSERT_EQ(clipboards().size(), 2);
    // The record is shown like the others but flagged as not to be saved. The next capture then
    // removes it, leaving \"older\" in place.
    EXPECT_TRUE(clipboards().first().noSave());
    from(kEditor);
    copyText(QStringLiteral("next"));
    EXPECT_EQ(shown(), (QStringList {QStringLiteral("next"), QStringLiteral("older")}));
}

TEST_F(CaptureTest, ConcealedIsTakenOnlyFromAlwaysApplicationsOrWithoutTheSecretValue)
{
    const auto concealed = [](const char *value) {
        return QList<PasteboardItem> {item({{Types::PlainText, "hunter2"}, {Types::Concealed, value}})};
    };
    copy(concealed("secret"));
    EXPECT_TRUE(clipboards().isEmpty());
    copy(concealed("public"));
    EXPECT_EQ(shown(), QStringList {QStringLiteral("hunter2")});
    // The text of the next copy is the same, so without clearing, the old record would satisfy the
    // last expectation by itself.
    clipboards().clear();
    store.preferences.alwaysArray = {kEditor};
    copy(concealed("secret"));
    EXPECT_EQ(shown(), QStringList {QStringLiteral("hunter2")});
}

struct DuplicateCase
{
    const char *name;
    bool ignoreFormatting;
    bool eliminateDuplicates;
    std::vector<const char *> expected; // shown texts after copying "dup" in bold
    // False means the copy was judged the same as the top record, so the set stays as it was and
    // one line is logged.
    bool formattedCaptured;
};

class DuplicateTest : public CaptureTest, public ::testing::WithParamInterface<DuplicateCase>
{
};

TEST_P(DuplicateTest, FormattingAndEliminationDecide)
{
    const DuplicateCase &c = GetParam();
    // The value comes first and the key second in setBool().
    prefs.setBool(c.ignoreFormatting, QString(PreferenceKeys::ignoreFormatting));
    prefs.setBool(c.eliminateDuplicates, QString(PreferenceKeys::eliminateDuplicates));
    ClipboardEntry locked = textRecord(QStringLiteral("dup"), true);
    ClipboardEntry labelled = textRecord(QStringLiteral("dup"));
    labelled.setLabel(QStringLiteral("keep me"));
    // Five records, four of them \"dup\": two plain, one locked and one labelled. Both rows of the
    // table leave elimination off, so a captured copy must give six records and a refused one must
    // leave these five.
    clipboards() = {textRecord(QStringLiteral("dup")), textRecord(QStringLiteral("other")),
        textRecord(QStringLiteral("dup")), locked, labelled};
    store.manager->setCurrentClipboardIndex(0);
    // The same words in bold: equal to the top record only without formatting.
    copy({item({{Types::PlainText, "dup"}, {Types::Html, "<b>dup</b>"}})});
    QStringList expected;
    for (const char *text : c.expected)
        expected.append(QString::fromUtf8(text));
    EXPECT_EQ(shown(), expected);
    // The bold copy is stored as attributed text, while the records set up above are plain. The
    // type of the first item therefore tells whether the new copy is on top.
    EXPECT_EQ(std::holds_alternative<AttributedString>(clipboards().first().displayItem()), c.formattedCaptured);
    EXPECT_EQ(ignoredLines().size(), c.formattedCaptured ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DuplicateTest,
    ::testing::Values(
        DuplicateCase {"formattedIsNew", false, false, {"dup", "dup", "other", "dup", "dup", "dup"}, true},
        DuplicateCase {"withoutFormattingItIsTheSame", true, false, {"dup", "other", "dup", "dup", "dup"}, false}),
    [](const ::testing::TestParamInfo<DuplicateCase> &p) { return std::string(p.param.name); });

TEST_F(CaptureTest, EliminationRemovesOlderPlainDuplicatesOnly)
{
    prefs.setBool(true, QString(PreferenceKeys::eliminateDuplicates));
    ClipboardEntry locked = textRecord(QStringLiteral("dup"), true);
    ClipboardEntry labelled = textRecord(QStringLiteral("dup"));
    labelled.setLabel(QStringLiteral("keep me"));
    clipboards() = {textRecord(QStringLiteral("other")), textRecord(QStringLiteral("dup")), locked, labelled};
    copyText(QStringLiteral("dup"));
    // The new record goes on top and the plain \"dup\" that stood second is removed, so the count
    // stays at four. The locked and the labelled duplicates survive.
    EXPECT_EQ(shown(), strings({"dup", "other", "dup", "dup"}));
    EXPECT_TRUE(clipboards().at(2).isLocked());
    EXPECT_TRUE(clipboards().at(3).hasLabel());
}

/// A large picture and one that differs from it in a single pixel: their
/// thumbnails are the same bytes.
std::pair<QByteArray, QByteArray> alikePictures()
{
    QImage image(1600, 800, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    const QByteArray first = pngBytes(image);
    // Shrinking 1600 by 800 to 160 by 80 turns ten by ten pixels into one, so a single step of red
    // is lost in the thumbnail. The first picture must be encoded before this change.
    image.setPixelColor(801, 401, QColor(21, 120, 200));
    return {first, pngBytes(image)};
}

// The thumbnail of a picture is no proof of sameness: only the same content
// is a duplicate, whether the older record holds its hash, its items in
// memory, or only its items file (a record saved before the hash was kept).
TEST_F(CaptureTest, PicturesAreDuplicatesOnlyWithTheSameContent)
{
    prefs.setBool(true, QString(PreferenceKeys::eliminateDuplicates));
    const auto [first, second] = alikePictures();
    copy({item({{Types::Png, first}})});
    ASSERT_EQ(clipboards().size(), 1);
    ASSERT_TRUE(clipboards().first().contentHash());

    copy({item({{Types::Png, second}})});
    ASSERT_EQ(clipboards().size(), 2) << "the alike picture was taken for the same";
    // Guards the test itself: were the thumbnails different, the check above would say nothing
    // about comparing contents.
    EXPECT_EQ(clipboards().at(0).displayItem(), clipboards().at(1).displayItem()) << "the fixture's thumbnails differ";
    EXPECT_EQ(clipboards().at(0).items()->items().first().data(QString(Types::Png)), second);
    EXPECT_EQ(clipboards().at(1).items()->items().first().data(QString(Types::Png)), first);

    // Older records: written to disk, without the hash.
    store.manager->saveCurrentClipboardSet();
    // The records are about to be reduced to a path, so their items files have to be on disk
    // first.
    store.manager->waitForSaves();
    for (ClipboardEntry &record : clipboards()) {
        // Carries over just the display item and the path. With neither hash nor items in memory,
        // the comparison has to load the items file.
        ClipboardEntry older(record.displayItem());
        older.setItemsPath(record.itemsPath().value_or(QString()));
        record = older;
    }
    copy({item({{Types::Png, second}})});
    // The second picture is already on top, so this copy is refused and the set is unchanged.
    EXPECT_EQ(clipboards().size(), 2);
    ASSERT_EQ(ignoredLines().size(), 1);
    EXPECT_TRUE(ignoredLines().first().contains(QStringLiteral(": same data "))) << qPrintable(ignoredLines().first());
    // The same picture as the older one below: it replaces it.
    copy({item({{Types::Png, first}})});
    // The picture was second in the set. Its new record goes on top and elimination removes the
    // old one, so the count stays at two while the order is reversed. The new record has a hash
    // although the one it replaces had none.
    ASSERT_EQ(clipboards().size(), 2);
    EXPECT_EQ(clipboards().first().items()->items().first().data(QString(Types::Png)), first);
    EXPECT_TRUE(clipboards().first().contentHash());
}

TEST_F(CaptureTest, FilesShowTheirNamesAndSeveralShowThePicture)
{
    const auto file = [](const char *path) {
        return item({{Types::FileUrl, QByteArray("file://") + path}, {Types::FileNames, path}});
    };
    copy({file("/tmp/one.txt")});
    ASSERT_EQ(clipboards().size(), 1);
    EXPECT_EQ(clipboards().first().displayItem(), ClipboardEntry::DisplayItem(QStringLiteral("/tmp/one.txt")));
    EXPECT_EQ(clipboards().first().matchType(), -2);

    copy({file("/tmp/a.txt"), file("/tmp/b.txt")});
    const ClipboardEntry &two = clipboards().first();
    ASSERT_TRUE(two.displaysImage());
    // Several files are shown as a picture, which must fit the thumbnail box of 160 by 80. Their
    // names remain available as the text representation, one to a line.
    const QImage picture = QImage::fromData(std::get<QByteArray>(two.displayItem()));
    EXPECT_FALSE(picture.isNull());
    EXPECT_LE(picture.width(), 160);
    EXPECT_LE(picture.height(), 80);
    EXPECT_EQ(two.textRepresentation(), QStringLiteral("/tmp/a.txt\n/tmp/b.txt"));
    EXPECT_EQ(two.matchType(), -2);
    EXPECT_EQ(two.items()->items().size(), 2);
}

TEST_F(CaptureTest, RichTextIsKeptOnlyWhenItSaysWhatThePlainStringSays)
{
    // The first space after \\b0 ends the control word and the second is the real one, so the
    // words match the plain string. The closing \\par has no counterpart there and must not count
    // as a difference.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\b Caf\\'e9\\b0  time\\par}";
    copy({item({{Types::PlainText, QStringLiteral("Caf\u00e9 time").toUtf8()}, {Types::Rtf, rtf}})});
    ASSERT_EQ(clipboards().size(), 1);
    EXPECT_EQ(clipboards().first().displayItem(),
        ClipboardEntry::DisplayItem(AttributedString::fromRtf(QStringLiteral("Caf\u00e9 time"), rtf)));

    // The words differ, so the plain string is displayed and the rich text is not.
    copy({item({{Types::PlainText, "plain words"}, {Types::Rtf, "{\\rtf1\\ansi other words}"}})});
    EXPECT_EQ(clipboards().first().displayItem(), ClipboardEntry::DisplayItem(QStringLiteral("plain words")));

    // HTML alone is text: its words are the string.
    copy({item({{Types::Html, "<p>Hello <b>there</b></p>"}})});
    // Gives a null pointer if the record holds a plain string or a picture, so it is checked
    // before use.
    const auto *html = std::get_if<AttributedString>(&clipboards().first().displayItem());
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(html->text(), QStringLiteral("Hello there"));
    EXPECT_EQ(html->richType(), QString(Types::Html));
}

// Copied HTML is read without loading anything it names: a linked style
// sheet could be a named pipe that hangs capture, or any file of the user's.
TEST_F(CaptureTest, HtmlLoadsNothingItNames)
{
    const QString sheet = home.filePath(QStringLiteral("sheet.css"));
    QFile file(sheet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("p { white-space: pre }");
    // The rule must really be on disk. Otherwise a loader that did follow the link would find
    // nothing and the test would still pass.
    file.close();
    const QByteArray html =
        "<link rel=\"stylesheet\" href=\"" + QUrl::fromLocalFile(sheet).toEncoded() + "\"><p>spread   out</p>";
    copy({item({{Types::Html, html}})});
    ASSERT_EQ(clipboards().size(), 1);
    // The linked rule would preserve the three spaces. Their collapse into one shows that the
    // sheet was not applied.
    EXPECT_EQ(clipboards().first().displayText(), QStringLiteral("spread out"));
}

TEST(RichTextPlainTextTest, HtmlTextAsARichTextViewShowsIt)
{
    struct Case
    {
        const char *what;
        QByteArray html;
        QString text;
    };
    // Nested blocks give a single line break, not one for each level, and table cells are
    // separated likewise. A picture becomes the object replacement character. An unknown
    // reference, or one without its semicolon, stays as written. An angle bracket followed by a
    // space is text, while an unterminated tag or style swallows the rest.
    const Case cases[] = {
        {"inline markup and collapsed white space", "  <b>Hello</b>\n   <i>there</i>  ", QStringLiteral("Hello there")},
        {"blocks and breaks", "<div><p>one</p><p>two<br>three</p></div><ul><li>four</li><li>five</li></ul>",
            QStringLiteral("one\ntwo\nthree\nfour\nfive")},
        {"table cells", "<table><tr><td>a</td><td>b</td></tr></table>", QStringLiteral("a\nb")},
        {"preformatted text keeps its spaces", "<pre>x   y\n  z</pre>", QStringLiteral("x   y\n  z")},
        {"character references", "a&amp;b &lt;c&gt; &#233;&#x20AC;&nbsp;&unknown; &amp",
            QStringLiteral("a&b <c> \u00e9\u20ac\u00a0&unknown; &amp")},
        {"hidden elements, comments and declarations",
            "<!DOCTYPE html><html><head><title>T</title><style>p{}</style>"
            "</head><body><!-- note --><script>var a = '<p>';</script>shown</body></html>",
            QStringLiteral("shown")},
        {"a picture", "<img src=\"https://example.com/a.png\" alt=\"x > y\">", QStringLiteral("\ufffc")},
        {"a lone angle bracket", "1 < 2 and 3 > 2", QStringLiteral("1 < 2 and 3 > 2")},
        {"an unterminated tag", "text<b", QStringLiteral("text")},
        {"an unterminated style", "text<style>p {", QStringLiteral("text")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RichTextPlainText::fromHtml(c.html), c.text);
    }
}

TEST_F(CaptureTest, PicturesKeepTheirBytesAndGetAThumbnailAndAPreviewFile)
{
    // The 1000 by 500 original keeps its two-to-one shape in both reductions: 160 by 80 for the
    // thumbnail and 600 by 300 for the preview. The stored item must still hold the original
    // bytes.
    const QByteArray big = png(1000, 500);
    copy({item({{Types::Png, big}})});
    ASSERT_EQ(clipboards().size(), 1);
    const ClipboardEntry &picture = clipboards().first();
    EXPECT_EQ(picture.items()->items().first().data(QString(Types::Png)), big);
    EXPECT_EQ(QImage::fromData(std::get<QByteArray>(picture.displayItem())).size(), QSize(160, 80));
    ASSERT_TRUE(picture.toolTipImagePath());
    // The preview file is an archive holding a CBOR byte array, not a bare image file, so it has
    // to be unarchived before decoding.
    const std::optional<QCborValue> preview = store.files.unarchive(*picture.toolTipImagePath());
    ASSERT_TRUE(preview && preview->isByteArray());
    EXPECT_EQ(QImage::fromData(preview->toByteArray()).size(), QSize(600, 300));
    EXPECT_EQ(picture.matchType(), 0);

    // Without saving the preview stays in the record.
    store.preferences.saveClipboards = false;
    // The bytes are PNG although offered as TIFF, and a preview is still expected. It is now held
    // as data in the record, with no path.
    copy({item({{Types::Tiff, png(30, 20)}})});
    EXPECT_FALSE(clipboards().first().toolTipImagePath());
    EXPECT_TRUE(clipboards().first().toolTipImageData());
}

TEST_F(CaptureTest, UnknownContentShowsTheApplicationsName)
{
    copy({item({{QLatin1StringView("application/x-example"), "bytes"}})});
    ASSERT_EQ(clipboards().size(), 1);
    // Nothing here can be shown as text or picture, so the display text is built from the name of
    // the front application, set in SetUp().
    EXPECT_EQ(clipboards().first().displayText(), QStringLiteral("<<Editor Clipboard>>"));
    EXPECT_EQ(clipboards().first().matchType(), 0);
}

TEST_F(CaptureTest, LockedSetSendsTheClipboardToMain)
{
    store.addSet(QStringLiteral("Work"));
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Work"), false);
    store.manager->setsToggleLock(true);
    // Without a locked current set the copy would simply stay in Work, so this is a precondition
    // of the test. Capture then makes Main current instead of adding to Work.
    ASSERT_TRUE(store.manager->currentClipboardSetIsLocked());
    copyText(QStringLiteral("to main"));
    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), QStringLiteral("Main"));
    EXPECT_EQ(shown(), QStringList {QStringLiteral("to main")});
}

TEST_F(CaptureTest, ApplicationSetTakesItsClipboardsAndTheNextOtherReturns)
{
    store.addSet(QStringLiteral("Code"));
    // Maps the application's identifier to a set by name, so the set has to exist under that very
    // name.
    store.preferences.applicationSetDictionary.insert(QStringLiteral("org.example.Ide"), QStringLiteral("Code"));
    copyText(QStringLiteral("in main"));
    from(QStringLiteral("org.example.Ide"));
    copyText(QStringLiteral("in code"));
    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), QStringLiteral("Code"));
    // The list shown belongs to the current set, so the text captured in Main is out of sight
    // until capture switches back.
    EXPECT_EQ(shown(), QStringList {QStringLiteral("in code")});
    from(kEditor);
    copyText(QStringLiteral("back in main"));
    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), QStringLiteral("Main"));
    // What Main held before the switch was saved, not lost.
    EXPECT_EQ(shown(), (QStringList {QStringLiteral("back in main"), QStringLiteral("in main")}));
}

// The tick never waits for the owner: it leaves its read outstanding, starts
// no second one meanwhile, and takes the answer when it comes, looking again
// for a change announced while it waited.
TEST_F(CaptureTest, TickLeavesItsReadOutstandingAndTakesTheAnswerWhenItComes)
{
    // Held reads stay unanswered until answerHeldReads(), which lets the test act while one is
    // outstanding.
    pasteboard.setHoldReads(true);
    pasteboard.simulateCopyText(QStringLiteral("first"));
    capture->checkClipboard();
    EXPECT_TRUE(capture->isReading());
    EXPECT_EQ(pasteboard.heldReadCount(), 1);
    EXPECT_TRUE(clipboards().isEmpty());

    pasteboard.simulateCopyText(QStringLiteral("second"));
    capture->checkClipboard();
    EXPECT_EQ(pasteboard.heldReadCount(), 1) << "no second read while one is outstanding";

    int checked = 0;
    // Connected after the first read began, so it counts the checks finished by the answers that
    // follow.
    QObject::connect(capture.get(), &ClipboardCapture::clipboardChecked, [&checked] { ++checked; });
    // An answer carries what the owner holds at that moment, so \"first\" is gone by now and is
    // not captured.
    pasteboard.answerHeldReads(); // the owner now holds "second"
    EXPECT_EQ(shown(), strings({"second"}));
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(pasteboard.heldReadCount(), 1) << "the change announced meanwhile is read again";
    // The repeated read brings \"second\" once more. It matches the top record, so nothing is
    // added, and no change is left to look at.
    pasteboard.answerHeldReads();
    EXPECT_FALSE(capture->isReading());
    EXPECT_FALSE(capture->hasClipboardToCheck());
    EXPECT_EQ(shown(), strings({"second"}));
}

// A check that must finish before its caller goes on (a hotkey) abandons the
// tick's read and reads that change itself; the abandoned answer, should it
// still come, is not taken for a later clipboard.
TEST_F(CaptureTest, WaitingCheckAbandonsTheTicksRead)
{
    pasteboard.setHoldReads(true);
    pasteboard.simulateCopyText(QStringLiteral("first"));
    capture->checkClipboard();
    // Reads to the end by itself even though the tick's read is still held, so \"first\" is
    // captured at once and no read counts as outstanding.
    capture->actuallyCheckClipboard();
    EXPECT_FALSE(capture->isReading());
    EXPECT_EQ(shown(), strings({"first"}));

    pasteboard.simulateCopyText(QStringLiteral("second"));
    // The abandoned read is answered after the clipboard has moved on. Taking it would capture
    // \"second\" outside a check of that change, so the set must stay as it is and the change must
    // remain to be checked.
    pasteboard.answerHeldReads();
    EXPECT_EQ(shown(), strings({"first"})) << "an abandoned read's answer was taken";
    EXPECT_TRUE(capture->hasClipboardToCheck());
    // A regular tick now starts a fresh read for the pending change, and its answer is accepted.
    capture->checkClipboard();
    pasteboard.answerHeldReads();
    EXPECT_EQ(shown(), strings({"second", "first"}));
}

} // namespace
} // namespace quillbox::test
