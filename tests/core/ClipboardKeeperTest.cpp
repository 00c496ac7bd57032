// The clipboard outlives the application that copied it: served again from
// its record when the owner goes, taken when it is handed over, and never
// brought back when capture declined it.

#include "core/capture/ClipboardKeeper.h"

#include "StoreFixture.h"
#include "TestImages.h"
#include "core/capture/ClipboardCapture.h"
#include "core/capture/IgnoredClipboardLog.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/ContentRecognizer.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"

#include <QCoreApplication>

#include <functional>

namespace quillbox::test {
namespace {

namespace Types = PasteboardTypes;
using Items = QList<PasteboardItem>;

const QString kEditor = QStringLiteral("org.example.Editor");

class KeeperTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        store.createAndOpen();
        workspace.bringToFront({kEditor, QStringLiteral("Editor"), {}, 1});
        capture = std::make_unique<ClipboardCapture>(
            pasteboard, workspace, *store.manager, store.preferences, prefs, recognizer, log);
        keeper = std::make_unique<ClipboardKeeper>(
            pasteboard, *capture, *store.manager, store.files, [this] { return running; });
        keeper->setKeeping(true);
        // Capture follows every announced change, as the running program does.
        QObject::connect(&pasteboard, &Pasteboard::changed, capture.get(), [this] { capture->checkClipboard(); });
    }

    void copy(const Items &items) { pasteboard.simulateCopy(items); }
    /// Capture looks once a change is announced on the event loop, as on
    /// X11, and has taken "before".
    void captureBeforeFromTheEventLoop()
    {
        QObject::disconnect(&pasteboard, &Pasteboard::changed, capture.get(), nullptr);
        QObject::connect(
            &pasteboard, &Pasteboard::changed, capture.get(), [this] { capture->checkClipboard(); },
            Qt::QueuedConnection);
        copy({PasteboardItem {{QString(Types::PlainText), "before"}}});
        QCoreApplication::processEvents();
        ASSERT_EQ(shown(), QStringList {QStringLiteral("before")});
    }
    Items onTheClipboard() { return pasteboard.readItems().value_or(Items {}); }
    QStringList shown() { return texts(store.manager->clipboards()); }

    TemporaryHome home;
    StoreInstance store {home.paths()};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    VXPrefs prefs {home.paths()};
    ContentRecognizer recognizer;
    IgnoredClipboardLog log {home.paths().applicationSupport(), store.clock};
    std::unique_ptr<ClipboardCapture> capture;
    std::unique_ptr<ClipboardKeeper> keeper;
    bool running = true;
};

TEST_F(KeeperTest, TheClipboardOfAnOwnerThatQuitsIsServedAgainWithEveryType)
{
    const Items picture {PasteboardItem {{QString(Types::Png), solidPng(40, 30, Qt::darkCyan)},
        {QStringLiteral("application/x-editor-private"), QByteArray("\0\1\2", 3)}}};
    copy(picture);
    ASSERT_EQ(store.manager->clipboards().size(), 1);
    const int writesBefore = pasteboard.writeCount();

    pasteboard.simulateOwnerQuit();
    EXPECT_EQ(onTheClipboard(), picture);
    EXPECT_EQ(pasteboard.writeCount(), writesBefore + 1);
    // Our own write is no new clipboard.
    EXPECT_EQ(store.manager->clipboards().size(), 1);

    // Its items on disk only, as after a save: still served.
    copy({PasteboardItem {{QString(Types::PlainText), "saved first"}}});
    store.manager->saveCurrentClipboardSet();
    store.manager->waitForSaves();
    ASSERT_FALSE(store.manager->clipboards().first().items().has_value()) << "the save kept the items in memory";
    pasteboard.simulateOwnerQuit();
    EXPECT_EQ(onTheClipboard(), (Items {PasteboardItem {{QString(Types::PlainText), "saved first"}}}));
}

TEST_F(KeeperTest, AnEqualClipboardFoundADuplicateIsServedToo)
{
    copy({PasteboardItem {{QString(Types::PlainText), "again"}}});
    copy({PasteboardItem {{QString(Types::PlainText), "again"}}});
    ASSERT_EQ(shown(), QStringList {QStringLiteral("again")});
    pasteboard.simulateOwnerQuit();
    EXPECT_EQ(onTheClipboard(), (Items {PasteboardItem {{QString(Types::PlainText), "again"}}}));
}

struct DeclinedCase
{
    const char *name;
    std::function<void(KeeperTest &)> act;
    bool declinedByCapture = true;
};

class DeclinedTest : public KeeperTest, public ::testing::WithParamInterface<DeclinedCase>
{
};

// What was declined stays gone, and an older clipboard does not take its
// place either: the owner meant the clipboard to be empty.
TEST_P(DeclinedTest, LeavesTheClipboardEmpty)
{
    copy({PasteboardItem {{QString(Types::PlainText), "older, saved"}}});
    GetParam().act(*this);
    pasteboard.simulateOwnerQuitWithHandOver();
    EXPECT_EQ(onTheClipboard(), Items {});
    if (GetParam().declinedByCapture) {
        EXPECT_FALSE(shown().contains(QStringLiteral("hunter2")));
    }
}

INSTANTIATE_TEST_SUITE_P(Declined, DeclinedTest,
    ::testing::Values(DeclinedCase {"concealed",
                          [](KeeperTest &f) {
                              f.copy({PasteboardItem {
                                  {QString(Types::PlainText), "hunter2"}, {QString(Types::Concealed), "secret"}}});
                          }},
        DeclinedCase {"ignoredApplication",
            [](KeeperTest &f) {
                f.store.preferences.ignoreArray = {kEditor};
                f.copy({PasteboardItem {{QString(Types::PlainText), "hunter2"}}});
            }},
        DeclinedCase {"tooLarge",
            [](KeeperTest &f) {
                f.store.preferences.dontSaveLargerThan = true;
                f.store.preferences.largerThanSize = 1024;
                f.copy({PasteboardItem {{QString(Types::PlainText), "hunter2" + QByteArray(4096, 'x')}}});
            }},
        DeclinedCase {"suspended",
            [](KeeperTest &f) {
                f.store.manager->toggleSuspendSaving();
                f.copy({PasteboardItem {{QString(Types::PlainText), "hunter2"}}});
            }},
        DeclinedCase {"keepingOff",
            [](KeeperTest &f) {
                f.keeper->setKeeping(false);
                f.copy({PasteboardItem {{QString(Types::PlainText), "hunter2"}}});
            },
            false},
        DeclinedCase {"notRunning",
            [](KeeperTest &f) {
                f.copy({PasteboardItem {{QString(Types::PlainText), "hunter2"}}});
                f.running = false;
            },
            false}),
    [](const ::testing::TestParamInfo<DeclinedCase> &param) { return std::string(param.param.name); });

// A "Do Not Save" record is in the history for the moment, yet its
// clipboard is not brought back.
TEST_F(KeeperTest, ADoNotSaveRecordIsNotServed)
{
    store.preferences.exclusionArray = {kEditor};
    copy({PasteboardItem {{QString(Types::PlainText), "one-time code"}}});
    ASSERT_EQ(shown(), QStringList {QStringLiteral("one-time code")});
    ASSERT_TRUE(store.manager->clipboards().first().noSave());
    pasteboard.simulateOwnerQuit();
    EXPECT_EQ(onTheClipboard(), Items {});
}

// The change our write makes is announced later (on X11, from another
// thread): a copy the user makes before that must not pass for it.
TEST_F(KeeperTest, ACopyRightAfterTheClipboardIsServedAgainIsStillCaptured)
{
    ASSERT_NO_FATAL_FAILURE(captureBeforeFromTheEventLoop());

    pasteboard.simulateOwnerQuit();
    ASSERT_EQ(onTheClipboard(), (Items {PasteboardItem {{QString(Types::PlainText), "before"}}}));
    copy({PasteboardItem {{QString(Types::PlainText), "right after"}}});
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), (QStringList {QStringLiteral("right after"), QStringLiteral("before")}));
}

// On a busy X server another application's copy can follow our write before
// the write returns; it is the user's, and must not be passed over with ours.
TEST_F(KeeperTest, ACopyThatFollowsTheServingWriteAtOnceIsStillCaptured)
{
    ASSERT_NO_FATAL_FAILURE(captureBeforeFromTheEventLoop());

    const Items during {PasteboardItem {{QString(Types::PlainText), "during"}}};
    pasteboard.simulateCopyRightAfterKeep(during);
    pasteboard.simulateOwnerQuit();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), (QStringList {QStringLiteral("during"), QStringLiteral("before")}));
    EXPECT_EQ(onTheClipboard(), during);
}

TEST_F(KeeperTest, AHandOverIsRecordedAndServedWhenItsOwnerQuitsBeforeAnyRead)
{
    EXPECT_TRUE(pasteboard.acceptsHandOvers());
    EXPECT_EQ(pasteboard.handOverBound(), capture->readBound());
    // Copied and gone before capture looked: the read it would start is held.
    pasteboard.setHoldReads(true);
    const Items copied {
        PasteboardItem {{QString(Types::PlainText), "handed over"}, {QString(Types::Html), "<b>h</b>"}}};
    copy(copied);
    ASSERT_TRUE(shown().isEmpty());
    pasteboard.simulateOwnerQuitWithHandOver();
    pasteboard.setHoldReads(false);
    pasteboard.answerHeldReads();
    EXPECT_EQ(shown(), QStringList {QStringLiteral("handed over")});
    EXPECT_EQ(onTheClipboard(), copied);

    // Keeping off: no hand-overs are taken.
    keeper->setKeeping(false);
    EXPECT_FALSE(pasteboard.acceptsHandOvers());
}

} // namespace
} // namespace quillbox::test
