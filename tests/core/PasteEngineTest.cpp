/*
 * Drives the paste engine through the fake keyboard, pasteboard and workspace and checks what the
 * front application would have received and how long the engine would have waited. Nothing really
 * sleeps: the fixture's sleeper appends each pause to sleeps, and the keyboard appends each stroke
 * to keys.received. Both lists grow for the whole test, so a test with several phases clears them
 * before it compares again. Static helpers such as typingDelay and titleBarClickPoint are checked
 * directly with plain values.
 */
#include "PasteFixture.h"

namespace quillbox::test {
namespace {

using std::chrono::microseconds;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class PasteEngineTest : public PasteFixture
{
};

TEST_F(PasteEngineTest, LatchedLocksNeverStallAPaste)
{
    // These three flags stay set without a finger on a key, so waiting for their release could
    // last until the limit.
    keys.holdModifiers(ModifierFlags::AlphaShift | ModifierFlags::NumericPad | ModifierFlags::Function);
    engine->pasteString(QStringLiteral("x"));
    engine->tab();
    EXPECT_EQ(keys.received, list({"paste:x", "tab"}));
    // One pause is recorded for both calls together. Any wait on the held flags would add poll
    // intervals to this list.
    EXPECT_EQ(sleeps, QList<microseconds> {PasteEngine::DefaultKeystrokePause});
}

TEST_F(PasteEngineTest, ModifierWaitWaitsForReleaseAndGivesUpAfterItsLimit)
{
    // Command is allowed before a paste, but not before Tab.
    keys.holdModifiers(ModifierFlags::Command);
    EXPECT_TRUE(engine->waitForModifierRelease(true));
    EXPECT_TRUE(sleeps.isEmpty());

    // The second argument makes the fake report Shift for three polls and then let go, so the wait
    // costs exactly three intervals.
    keys.holdModifiers(ModifierFlags::Shift, 3);
    EXPECT_TRUE(engine->waitForModifierRelease(true));
    EXPECT_EQ(sleptInTotal(), 3 * PasteEngine::ModifierPollInterval);

    // sleptInTotal() adds up everything recorded so far, so the three polls above must go before
    // the limit is measured.
    sleeps.clear();
    keys.holdModifiers(ModifierFlags::Option); // a stuck key
    EXPECT_FALSE(engine->waitForModifierRelease(true));
    EXPECT_EQ(sleptInTotal(), PasteEngine::ModifierWaitLimit);
}

TEST_F(PasteEngineTest, TypingPausesByTheSpeedBeforeEachCodeUnit)
{
    struct Row
    {
        double speed;
        qint64 microsecondsPerUnit;
    };
    // The delay is 2500 microseconds for each point below 100: speed 60 gives 40 * 2500 = 100000
    // and 99.5 gives 0.5 * 2500 = 1250. Speeds above 100 give zero, not a negative delay.
    for (const Row row : {Row {100, 0}, Row {60, 100'000}, Row {0, 250'000}, Row {99.5, 1250}, Row {150, 0}}) {
        SCOPED_TRACE(row.speed);
        EXPECT_EQ(PasteEngine::typingDelay(row.speed).count(), row.microsecondsPerUnit);
    }

    store.preferences.theTypeSpeed = 60;
    engine->typeString(QStringLiteral("ab😀"));
    EXPECT_EQ(keys.received, list({"type:a", "type:b", "type:😀"}));
    // The emoji is a surrogate pair, two UTF-16 units, so its pause is 2 * 100000. It is still
    // typed in one call, since half a pair is no character.
    EXPECT_EQ(sleeps, (QList<microseconds> {microseconds {100'000}, microseconds {100'000}, microseconds {200'000}}));

    keys.received.clear();
    sleeps.clear();
    store.preferences.theTypeSpeed = 100;
    engine->typeString(QStringLiteral("café 日本"));
    // With no delay there is nothing to wait for between characters, so the whole string goes out
    // in a single call.
    EXPECT_EQ(keys.received, list({"type:café 日本"}));
    EXPECT_TRUE(sleeps.isEmpty());
}

TEST_F(PasteEngineTest, BothItemFormsReachThePasteboard)
{
    // The leading number says which item a flavor belongs to. The first and third rows share item
    // 1, so three flavors become two pasteboard items, the first with both plain text and HTML.
    const QList<Flavor> flavors {
        {1, QStringLiteral("public.utf8-plain-text"), 0x300, "one"},
        {2, QStringLiteral("public.utf8-plain-text"), 0, "two"},
        {1, QStringLiteral("public.html"), 0, "<i>one</i>"},
    };
    ASSERT_TRUE(engine->setClipboardFromArray(ClipboardItems(flavors)));
    const QList<PasteboardItem> written = pasteboards.general().readItems().value();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].data(PasteboardTypes::Html), "<i>one</i>");
    EXPECT_EQ(written[1].data(PasteboardTypes::PlainText), "two");
    // Writing the general pasteboard sets this flag, so that capture does not take the engine's
    // own write for a new copy.
    EXPECT_TRUE(capture->ignoreNextNewPasteboardItem());

    // A named pasteboard is private: capture is not told.
    capture->setIgnoreNextNewPasteboardItem(false);
    EXPECT_TRUE(engine->setPasteboardFromArray(QStringLiteral("drag"), richRecord(QStringLiteral("r")).items()));
    EXPECT_EQ(pasteboards.named(QStringLiteral("drag")).readItems()->size(), 1);
    EXPECT_FALSE(capture->ignoreNextNewPasteboardItem());

    // No list empties the pasteboard and counts as no write.
    EXPECT_FALSE(engine->setClipboardFromArray(std::nullopt));
    EXPECT_TRUE(pasteboards.general().readItems()->isEmpty());
}

TEST_F(PasteEngineTest, ARecordWhoseItemsCannotBeWrittenIsPastedAsItsText)
{
    ClipboardEntry lost {QStringLiteral("only text")};
    // The items path names a file that does not exist, so the record has no items to write and its
    // text is pasted instead.
    lost.setItemsPath(home.paths().applicationSupport() + QStringLiteral("/missing"));
    engine->pasteItem(lost);

    ClipboardEntry unformatted = richRecord(QStringLiteral("shown plain"));
    // This record does have HTML items; the flag alone makes the engine leave them out and paste
    // plain text.
    unformatted.setDisplayOnlyAsUnformatted(true);
    engine->pasteRecord(unformatted);

    EXPECT_EQ(keys.received, list({"paste:only text", "paste:shown plain"}));
}

TEST_F(PasteEngineTest, PlainTextOfEveryKindOfRecord)
{
    EXPECT_EQ(PasteEngine::plainTextForItem(ClipboardEntry {QStringLiteral("p")}), QStringLiteral("p"));
    // An attributed string with markup but empty text has nothing to show as plain text, so the
    // placeholder is returned.
    EXPECT_EQ(PasteEngine::plainTextForItem(ClipboardEntry {AttributedString::fromHtml({}, "<img>")}),
        QStringLiteral("<<Unknown Clipboard Type>>"));
    ClipboardEntry files {QByteArray("icon")};
    files.setTextRepresentation(QStringLiteral("/home/u/a.txt"));
    EXPECT_EQ(PasteEngine::plainTextForItem(files), QStringLiteral("/home/u/a.txt"));
}

TEST_F(PasteEngineTest, CopyAndPasteUseTheKeysOfTheLayout)
{
    EXPECT_EQ(engine->gPasteCode(), KeyCodes::V);
    EXPECT_EQ(engine->gCopyCode(), KeyCodes::C);
    engine->copyClipboard();
    EXPECT_EQ(keys.received, QStringList {QStringLiteral("copy")});
    EXPECT_EQ(keys.keyStrokes().first(), (FakeKeyEvents::KeyStroke {KeyCodes::C, ModifierFlags::Command}));
}

TEST_F(PasteEngineTest, RestoringTheGridHappensOnlyInItsModes)
{
    engine->setGridDisplayed(true);
    int shown = 0;
    QObject::connect(engine.get(), &PasteEngine::showGridRequested, [&shown] { ++shown; });
    // The grid is displayed, but pasteMultiple is still off, so no Tab may be sent.
    engine->restoreGridWindowIfNeededAndTab(true);
    EXPECT_TRUE(keys.received.isEmpty());

    store.preferences.pasteMultiple = true;
    engine->restoreGridWindowIfNeededAndTab(true);
    EXPECT_EQ(keys.received, QStringList {QStringLiteral("tab")});
    EXPECT_EQ(shown, 1);
}

TEST_F(PasteEngineTest, TitleBarClickLandsOnTheTopRowOfTheFirstScreenItMeets)
{
    const QList<QRect> screens {QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800)};
    // The click lands 12 pixels in from the left edge, on the window's top row: 100 + 12 = 112, y
    // = 50.
    EXPECT_EQ(PasteEngine::titleBarClickPoint(QRect(100, 50, 300, 200), screens), QPoint(112, 50));
    // This window covers x 900 to 1199 and so touches both screens; the first in the list is used.
    EXPECT_EQ(PasteEngine::titleBarClickPoint(QRect(900, 0, 300, 200), screens), QPoint(912, 0));
    // The top edge is 100 pixels above the screen, so the click moves down to the first visible
    // row, y = 0.
    EXPECT_EQ(PasteEngine::titleBarClickPoint(QRect(1500, -100, 300, 200), screens), QPoint(1512, 0));
    // The screens end at x = 1999, so this window meets neither and there is no point to click.
    EXPECT_FALSE(PasteEngine::titleBarClickPoint(QRect(3000, 0, 10, 10), screens));
}

} // namespace
} // namespace quillbox::test
