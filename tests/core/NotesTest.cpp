/*
 * Checks password generation, the saving of notes and the editing of stored clipboards. Password
 * tests use the default random source or a scripted queue of numbers that makes the result exact.
 * Note tests call saveNote with the capture hook installed, then look at the current set in memory
 * and at saved sets on disk, which needs pending saves to finish first. Editor tests open a
 * clipboard, alter a copy of what the opening returned and hand both to apply, which finds the
 * clipboard again by itself.
 */
#include "PasteFixture.h"
#include "core/functions/FunctionNames.h"
#include "core/notes/ClipboardEditor.h"
#include "core/notes/NoteSaver.h"
#include "core/notes/PasswordGenerator.h"

#include <QCoreApplication>
#include <QSet>

#include <cstring>
#include <deque>
#include <string>

namespace quillbox::test {
namespace {

namespace PG = PasswordGenerator;

// --- Passwords -------------------------------------------------------------------------

int classOf(char c)
{
    // The class follows from the position in pwChars, so these bounds depend on its order: "a" at
    // 0 gives 0, "A" at 26 gives 1, "1" at 49 gives 2, and symbols start at 59. A character
    // outside the table gives -1, which matches no expected class.
    const qsizetype at = PG::pwChars.indexOf(QLatin1Char(c));
    if (at < 0)
        return -1;
    return at < 26 ? 0 : at < 49 ? 1 : at < 59 ? 2 : 3;
}

TEST(PasswordGeneratorTest, LengthsAreBoundedSoEveryClassFitsAndTheBufferLimitHolds)
{
    const struct
    {
        unsigned asked;
        bool symbols;
        // Zero asks for the default of 8 and is not raised to the minimum. Other lengths are
        // clamped: 1 with symbols becomes 4 and 2 without them becomes 3, one place for each
        // class, while 48 and 200 come down to 47.
        qsizetype length;
    } cases[] = {{0, false, 8}, {0, true, 8}, {12, false, 12}, {47, true, 47}, {48, true, 47}, {200, false, 47},
        {1, true, 4}, {2, false, 3}};
    for (const auto &c : cases) {
        const QByteArray password = PG::GeneratePassword(c.asked, c.symbols);
        EXPECT_EQ(password.size(), c.length) << c.asked << " symbols " << c.symbols;
        // A zero byte inside the password would end it early wherever it is read as a C string.
        EXPECT_FALSE(password.contains('\0'));
    }
}

TEST(PasswordGeneratorTest, EveryPasswordHoldsEachClassItAsksForAndNoOther)
{
    // The default source is random, so a class that is missing now and then would slip through a
    // single round.
    for (int round = 0; round < 300; ++round) {
        const QByteArray four = PG::GeneratePassword(4, true);
        QList<int> classes;
        for (const char c : four)
            classes.append(classOf(c));
        std::sort(classes.begin(), classes.end());
        // Four places for four classes leave no room for a repeat, so the sorted classes must be
        // exactly 0, 1, 2, 3.
        ASSERT_EQ(classes, (QList<int> {0, 1, 2, 3})) << four.constData();

        // Lengths run from 3 to 12. Longer passwords repeat classes, hence the set; a symbol would
        // add 3 to it and an unknown character -1.
        const QByteArray plain = PG::GeneratePassword(static_cast<unsigned>(3 + round % 10), false);
        QSet<int> seen;
        for (const char c : plain)
            seen.insert(classOf(c));
        ASSERT_EQ(seen, (QSet<int> {0, 1, 2})) << plain.constData();
    }
}

// A scripted source: the values given, in order.
PG::RandomSource scripted(std::deque<std::uint32_t> &values)
{
    // The queue is captured by reference: it must outlive the source, and the test can see
    // afterwards what was left undrawn. A request for anything but four bytes fails just as an
    // empty queue does.
    return [&values](void *buffer, std::size_t size) {
        if (values.empty() || size != sizeof(std::uint32_t))
            return false;
        const std::uint32_t value = values.front();
        values.pop_front();
        std::memcpy(buffer, &value, size);
        return true;
    };
}

TEST(PasswordGeneratorTest, DrawsAboveTheLastWholeRangeAreDrawnAgainRatherThanFoldedOntoTheFirstCharacters)
{
    // 4294967295 % 59 would fold onto a low character; it is drawn again.
    std::deque<std::uint32_t> values {4294967295U, 0, 26, 49};
    // 59 fits 72796055 times into the 32-bit range, so draws from 4294967245 upwards belong to an
    // incomplete last range and are rejected. The next three values pick positions 0, 26 and 49,
    // which already cover all three classes, so nothing needs repairing.
    EXPECT_EQ(PG::GeneratePassword(3, false, scripted(values)), QByteArray("aA1"));
    // An empty queue shows that the rejected value was really drawn and that no draw was skipped.
    EXPECT_TRUE(values.empty());

    // All lower case: the repairs land on free places, keeping the first "a".
    std::deque<std::uint32_t> repairs {0, 1, 2, /*upper at*/ 0, 1, 5, /*digit at*/ 1, 2, 0};
    // The first three draws give "abc". For the upper case letter, place 0 is refused because it
    // holds the only lower case letter being kept, so place 1 gets letter 5, "F". For the digit,
    // place 1 is now taken, so place 2 gets digit 0, "1".
    EXPECT_EQ(PG::GeneratePassword(3, false, scripted(repairs)), QByteArray("aF1"));
}

TEST(PasswordGeneratorTest, AFailingRandomSourceGivesNoPassword)
{
    std::deque<std::uint32_t> none;
    // A failed draw yields an empty result rather than a shorter or partly filled password, so
    // callers can test for emptiness.
    EXPECT_TRUE(PG::GeneratePassword(16, true, scripted(none)).isEmpty());
}

TEST(PasswordGeneratorTest, ChooserTagsAskForLengthsWithAndWithoutSymbols)
{
    EXPECT_FALSE(PG::requestForTag(0).has_value());
    const auto plain = PG::requestForTag(12);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->length, 12U);
    EXPECT_FALSE(plain->symbols);
    // The symbols variant of a length has a tag 100 higher: 116 stands for 16 characters with
    // symbols, 12 for 12 without.
    const auto symbols = PG::requestForTag(116);
    ASSERT_TRUE(symbols);
    EXPECT_EQ(symbols->length, 16U);
    EXPECT_TRUE(symbols->symbols);
    for (const int tag : PG::offeredTags())
        EXPECT_LE(PG::requestForTag(tag)->length, PG::kMaxLength) << tag;
}

// --- Notes -----------------------------------------------------------------------------

class NoteSaverTest : public PasteFixture
{
public:
    void SetUp() override
    {
        PasteFixture::SetUp();
        // As the program wires it: injecting captures at once.
        store.manager->setCaptureHook([this] { capture->actuallyCheckClipboard(); });
        // Locked clipboards stay where they are.
        store.preferences.groupLockedEnd = false;
        setClipboards({textRecord(QStringLiteral("older"))});
        // On disk too, as a set made current again is read from there.
        store.manager->markClipboardsChanged();
        store.saveNow();
        saver = std::make_unique<NoteSaver>(*store.manager, *capture, *engine, *dispatcher);
    }

    // Label and lock are set on each note, so a test can tell from them which record the saver
    // touched. An empty set name means the current set.
    NoteSaver::Note note(const QString &text, const QString &set = {})
    {
        NoteSaver::Note n;
        n.text = text;
        n.label = QStringLiteral("pin");
        n.locked = true;
        n.setName = set;
        return n;
    }

    /// A later poll finds nothing more to take.
    void tick()
    {
        // Polls once more and then delivers queued events, so that a second capture of the same
        // note would show up before the assertions.
        capture->checkClipboard();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<NoteSaver> saver;
};

TEST_F(NoteSaverTest, ANoteBecomesTheCurrentClipboardWithItsLabelAndLockOnce)
{
    dispatcher->setSelectMode(true);
    clipboards()[0].setSelected(true);
    // The flag was set directly on the record, so the dispatcher has to count the selection again
    // to know about it.
    dispatcher->recountSelection();

    EXPECT_EQ(saver->saveNote(note(QStringLiteral("remember the milk"))), NoteSaver::Result::Saved);
    tick();

    // The note goes on top and pushes the selected "older" down to index 1. A lock applied through
    // the selection would therefore hit the wrong record.
    ASSERT_EQ(texts(clipboards()), list({"remember the milk", "older"}));
    EXPECT_EQ(clipboards().at(0).label(), QStringLiteral("pin"));
    EXPECT_TRUE(clipboards().at(0).isLocked());
    EXPECT_FALSE(clipboards().at(1).isLocked()) << "select mode locks the note, not the selection";
    EXPECT_TRUE(dispatcher->gSelectMode());
}

TEST_F(NoteSaverTest, ANoteForAnotherSetLandsThereOnlyAndTheCurrentSetStays)
{
    // An empty set takes whatever the clipboard holds: it must not take the note too.
    setClipboards({});
    // The emptied set must reach the disk as well, since SetUp saved "older" there and a return to
    // this set reads the saved state.
    store.manager->markClipboardsChanged();
    store.saveNow();
    EXPECT_EQ(saver->saveNote(note(QStringLiteral("for work"), QStringLiteral("Work"))), NoteSaver::Result::Saved);
    // Main is current and empty again here, so this poll is its chance to pick up the note by
    // mistake.
    tick();

    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), QStringLiteral("Main"));
    EXPECT_TRUE(clipboards().isEmpty());
    // The check below reads the saved set, so a write still under way has to finish first.
    store.manager->waitForSaves();
    const ClipboardList work = store.manager->savedClipboardsForName(QStringLiteral("Work"));
    ASSERT_EQ(texts(work), list({"for work"}));
    EXPECT_EQ(work.at(0).label(), QStringLiteral("pin"));
    EXPECT_TRUE(work.at(0).isLocked());
    // The set notes go to is remembered when the user chooses it in the
    // note window, not by each note (a password goes to "Passwords" alone).
    EXPECT_EQ(store.manager->setsInfo()->noteCurrent, QStringLiteral("Main"));
}

TEST_F(NoteSaverTest, ALockedCurrentSetStillTakesTheNote)
{
    store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Work"), false);
    store.manager->setsToggleLock(true);
    // Without this precondition the test could pass on an unlocked set and prove nothing.
    ASSERT_TRUE(store.manager->currentClipboardSetIsLocked());

    EXPECT_EQ(saver->saveNote(note(QStringLiteral("into work"))), NoteSaver::Result::Saved);
    EXPECT_EQ(store.manager->clipboardSetsCurrentName(), QStringLiteral("Work"));
    EXPECT_EQ(texts(clipboards()), list({"into work"}));
    // The set's own lock must still be on afterwards, whatever was needed to let the note in.
    EXPECT_TRUE(store.manager->currentClipboardSetIsLocked());
}

TEST_F(NoteSaverTest, AnEmptyNoteSavesNothingAndLeavesTheClipboardAlone)
{
    const qint64 before = pasteboards.general().changeCount();
    EXPECT_EQ(saver->saveNote(note(QString())), NoteSaver::Result::Empty);
    // An equal change count rules out any write to the clipboard, even one that put the same
    // content back.
    EXPECT_EQ(pasteboards.general().changeCount(), before);
    EXPECT_EQ(texts(clipboards()), list({"older"}));
}

TEST_F(NoteSaverTest, ADeclinedNoteLabelsAndLocksNoOtherClipboard)
{
    // The application in front is one whose clipboards are ignored.
    store.preferences.ignoreArray = {editor.bundleIdentifier};
    // Covers the current set and another one. In the second round "older" must again be what the
    // current set shows, so the refusal also has to leave the user in the original set.
    for (const QString &set : {QString(), QStringLiteral("Work")}) {
        EXPECT_EQ(saver->saveNote(note(QStringLiteral("kept out"), set)), NoteSaver::Result::Declined);
        EXPECT_EQ(texts(clipboards()), list({"older"}));
        // "older" is on top when the note is refused, so a saver that labelled the top record
        // without checking that its note had arrived would mark it.
        EXPECT_FALSE(clipboards().at(0).hasLabel());
        EXPECT_FALSE(clipboards().at(0).isLocked());
    }
    store.manager->waitForSaves();
    EXPECT_TRUE(store.manager->savedClipboardsForName(QStringLiteral("Work")).isEmpty());
}

TEST_F(NoteSaverTest, ANoteThatIsTheCurrentClipboardAlreadyGetsItsLabel)
{
    EXPECT_EQ(saver->saveNote(note(QStringLiteral("older"))), NoteSaver::Result::Saved);
    // A single record means the repeated text was not stored twice; the label goes onto the one
    // already there.
    ASSERT_EQ(texts(clipboards()), list({"older"}));
    EXPECT_EQ(clipboards().at(0).label(), QStringLiteral("pin"));
}

// One place of a set always stays unlocked, or its next clipboard would be
// dropped: a note is locked only while its set keeps that place, whichever
// set it goes to, and the caller hears when it was not.
// A set full of locked clipboards takes no note at all, and says why.
TEST_F(NoteSaverTest, ANoteIsLockedOnlyWhileItsSetKeepsAPlaceUnlocked)
{
    // With three places, one locked clipboard plus a locked note makes two, leaving a place free.
    // With two locked, a locked note would fill the set, so it is saved unlocked. With three
    // locked there is no clipboard to give way.
    store.preferences.saveCount = 3;
    const struct
    {
        const char *set; // "" for the current set
        int locked; // of the set's clipboards: 1 or 2 of two, or all three
        NoteSaver::Result result;
    } cases[] = {
        {"", 1, NoteSaver::Result::Saved},
        {"", 2, NoteSaver::Result::SavedUnlocked},
        {"", 3, NoteSaver::Result::FullOfLocked},
        {"Work", 1, NoteSaver::Result::Saved},
        {"Work", 2, NoteSaver::Result::SavedUnlocked},
        {"Work", 3, NoteSaver::Result::FullOfLocked},
    };
    for (const auto &c : cases) {
        const QString set = QString::fromLatin1(c.set);
        const QString target = set.isEmpty() ? QStringLiteral("Main") : set;
        SCOPED_TRACE(target.toStdString() + ", locked: " + std::to_string(c.locked));
        // The target is made current only to fill it and save it. Switching back to Main
        // afterwards makes "Work" a set that is not current when the note arrives.
        store.manager->ClipboardsSetsMakeCurrent(target, false);
        // The first record is locked in each case and the second from two locked upwards; a third
        // exists only in the full case.
        ClipboardList records {textRecord(QStringLiteral("a"), true), textRecord(QStringLiteral("b"), c.locked > 1)};
        if (c.locked == 3)
            records.append(textRecord(QStringLiteral("c"), true));
        setClipboards(records);
        store.manager->markClipboardsChanged();
        store.saveNow();
        store.manager->ClipboardsSetsMakeCurrent(QStringLiteral("Main"), false);

        EXPECT_EQ(saver->saveNote(note(QStringLiteral("secret"), set)), c.result);
        // The saving state must be over after a refusal too, not just after a successful save.
        EXPECT_FALSE(saver->saving());
        // The result is read from disk for both targets, so the current set has to be written out
        // as well.
        store.manager->saveCurrentClipboardSet();
        store.manager->waitForSaves();
        const ClipboardList saved = store.manager->savedClipboardsForName(target);
        int locked = 0;
        bool found = false;
        for (const ClipboardEntry &record : saved) {
            locked += record.isLocked() ? 1 : 0;
            if (record.displayText() == QStringLiteral("secret")) {
                found = true;
                // The lock depends on the result, but the label is kept even when the note had to
                // stay unlocked.
                EXPECT_EQ(record.isLocked(), c.result == NoteSaver::Result::Saved);
                EXPECT_EQ(record.label(), QStringLiteral("pin"));
            }
        }
        // Three in each case: two records plus the note, or three locked ones with the note
        // refused.
        EXPECT_EQ(saved.size(), 3);
        EXPECT_EQ(found, c.result != NoteSaver::Result::FullOfLocked);
        // The full case starts with all three locked, so the bound can hold only for the others,
        // which both end with two.
        if (c.locked < 3) {
            EXPECT_LT(locked, store.preferences.saveCount) << "a place stays for the next clipboard";
        }
    }
}

// --- Editing ---------------------------------------------------------------------------

class ClipboardEditorTest : public PasteFixture
{
public:
    void SetUp() override
    {
        PasteFixture::SetUp();
        // The image case locks the record at index 0 and then looks for it there, so locked
        // records must not be grouped elsewhere.
        store.preferences.groupLockedEnd = false;
        editor = std::make_unique<ClipboardEditor>(*store.manager, *dispatcher, recognizer);
    }

    // Starts from the opened values, so whatever a test alters afterwards counts as the user's
    // change. For an image the text stays without a value.
    ClipboardEditor::Edit unchanged(const ClipboardEditor::Opening &opening) const
    {
        ClipboardEditor::Edit edit;
        edit.text = opening.text;
        edit.label = opening.label;
        edit.locked = opening.locked;
        return edit;
    }

    // Within this class the name hides the editor that NoteSaverTest uses as the application in
    // front.
    std::unique_ptr<ClipboardEditor> editor;
};

TEST_F(ClipboardEditorTest, TheEditorOpensWithWhatTheClipboardShows)
{
    ClipboardEntry labelled = richRecord(QStringLiteral("bold words"));
    labelled.setLabel(QStringLiteral("tag"));
    labelled.setLocked(true);
    setClipboards({labelled, imageRecord()});

    const auto text = editor->open(0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, QStringLiteral("bold words"));
    EXPECT_TRUE(text->formatted);
    EXPECT_EQ(text->label, QStringLiteral("tag"));
    EXPECT_TRUE(text->locked);
    // The current set is not offered as a target for a move.
    EXPECT_EQ(text->otherSets, QStringList {QStringLiteral("Work")});

    const auto image = editor->open(1);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->image);
    // The text is optional so that an image can be told from a clipboard with empty text.
    EXPECT_FALSE(image->text.has_value());
    // Index 2 is one past the two records, and opening it gives no value.
    EXPECT_FALSE(editor->open(2).has_value());
}

TEST_F(ClipboardEditorTest, EditsChangeOnlyWhatTheUserChanged)
{
    const struct
    {
        const char *name;
        // Each row brings functions to build its record, edit it and check it, so that one loop
        // can run the same open and apply steps for all.
        std::function<ClipboardEntry()> record;
        std::function<void(ClipboardEditor::Edit &)> change;
        std::function<void(const ClipboardEntry &)> check;
    } cases[] = {
        {"only the label of formatted text keeps its formatting", [] { return richRecord(QStringLiteral("bold")); },
            [](ClipboardEditor::Edit &e) { e.label = QStringLiteral("new label"); },
            [](const ClipboardEntry &r) {
                // The edit carries the opened text back unchanged. If apply took that as a new
                // text, the formatting would be lost.
                EXPECT_TRUE(std::holds_alternative<AttributedString>(r.displayItem()));
                EXPECT_FALSE(r.displayOnlyAsUnformatted());
                EXPECT_EQ(r.label(), QStringLiteral("new label"));
            }},
        {"a new text is shown and pasted unformatted, and recognised again",
            [] { return richRecord(QStringLiteral("some words here")); },
            [](ClipboardEditor::Edit &e) { e.text = QStringLiteral("555-1234"); },
            [](const ClipboardEntry &r) {
                EXPECT_EQ(r.displayItem(), ClipboardEntry::DisplayItem(QStringLiteral("555-1234")));
                // The words became a number, so the match type has to be computed again from the
                // new text; 1 is the code for "555-1234".
                EXPECT_EQ(r.matchType(), 1);
                EXPECT_TRUE(r.displayOnlyAsUnformatted());
                // Since the copied items remain, the unformatted flag is what makes the new text
                // the one that gets pasted.
                EXPECT_TRUE(r.items().has_value()) << "the items stay as copied";
            }},
        {"an emptied text leaves nothing to paste, so the text stays",
            [] { return typedRecord(QStringLiteral("keep me"), 3); },
            [](ClipboardEditor::Edit &e) { e.text = QString(); },
            [](const ClipboardEntry &r) {
                // An empty text is passed over, yet apply still reports the edit as applied.
                EXPECT_EQ(r.displayText(), QStringLiteral("keep me"));
                EXPECT_FALSE(r.displayOnlyAsUnformatted());
            }},
        {"an emptied label removes it",
            [] {
                ClipboardEntry r = typedRecord(QStringLiteral("x"), 4);
                r.setLabel(QStringLiteral("old"));
                return r;
            },
            [](ClipboardEditor::Edit &e) { e.label.clear(); },
            [](const ClipboardEntry &r) { EXPECT_FALSE(r.hasLabel()); }},
        {"an image keeps its content; lock and label change", [] { return imageRecord(); },
            [](ClipboardEditor::Edit &e) {
                // The text is dropped because the record shows an image, while the lock and label
                // from the same edit still take effect.
                e.text = QStringLiteral("ignored");
                e.locked = true;
                e.label = QStringLiteral("pic");
            },
            [](const ClipboardEntry &r) {
                EXPECT_TRUE(r.displaysImage());
                EXPECT_TRUE(r.isLocked());
                EXPECT_EQ(r.label(), QStringLiteral("pic"));
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setClipboards({c.record(), typedRecord(QStringLiteral("other"), 3)});
        // A copy of the neighbour, taken before the edit, to show that apply touched only the
        // opened record.
        const ClipboardEntry before = clipboards().at(1);
        const auto opening = editor->open(0);
        ASSERT_TRUE(opening);
        ClipboardEditor::Edit edit = unchanged(*opening);
        c.change(edit);
        ASSERT_EQ(editor->apply(*opening, edit), ClipboardEditor::Result::Applied);
        c.check(clipboards().at(0));
        EXPECT_EQ(clipboards().at(1).displayText(), before.displayText());
        // The manager's count must follow the edit: 1 in the image case, which sets the lock, and
        // 0 in the others.
        EXPECT_EQ(store.manager->lockedCount(), clipboards().at(0).isLocked() ? 1 : 0);
    }
}

TEST_F(ClipboardEditorTest, AMoveTakesTheOtherChangesAlongToTheChosenSet)
{
    setClipboards({typedRecord(QStringLiteral("draft"), 3), typedRecord(QStringLiteral("stays"), 3)});
    const auto opening = editor->open(0);
    ASSERT_TRUE(opening);
    ClipboardEditor::Edit edit = unchanged(*opening);
    edit.text = QStringLiteral("final text");
    edit.label = QStringLiteral("done");
    edit.moveToSet = QStringLiteral("Work");
    ASSERT_EQ(editor->apply(*opening, edit), ClipboardEditor::Result::Applied);

    EXPECT_EQ(texts(clipboards()), list({"stays"}));
    // Read without waiting for saves: the moved clipboard is expected to be there as soon as apply
    // returns.
    const ClipboardList work = store.manager->savedClipboardsForName(QStringLiteral("Work"));
    ASSERT_EQ(texts(work), list({"final text"}));
    EXPECT_EQ(work.at(0).label(), QStringLiteral("done"));
    // The flag that belongs to the new text has to travel with the record, or pasting from "Work"
    // could bring back the old content.
    EXPECT_TRUE(work.at(0).displayOnlyAsUnformatted());
}

TEST_F(ClipboardEditorTest, AnEditFollowsItsClipboardAndChangesNothingOnceItIsGone)
{
    setClipboards({typedRecord(QStringLiteral("edited"), 3), typedRecord(QStringLiteral("other"), 3)});
    const auto opening = editor->open(0);
    ASSERT_TRUE(opening);
    ClipboardEditor::Edit edit = unchanged(*opening);
    edit.label = QStringLiteral("mine");

    // A copy arrived while the editor was open: the clipboard moved down.
    store.capture(QStringLiteral("newer"));
    ASSERT_EQ(editor->apply(*opening, edit), ClipboardEditor::Result::Applied);
    // An edit applied by the index it was opened at would have labelled "newer", which now sits at
    // 0.
    EXPECT_FALSE(clipboards().at(0).hasLabel());
    EXPECT_EQ(clipboards().at(1).label(), QStringLiteral("mine"));

    store.manager->deleteClipboard(1);
    // The same opening is used again after its record, now at index 1, was deleted. It must be
    // reported as gone instead of falling to "other", which moved up into that place.
    EXPECT_EQ(editor->apply(*opening, edit), ClipboardEditor::Result::Gone);
    for (const ClipboardEntry &record : std::as_const(clipboards()))
        EXPECT_FALSE(record.hasLabel()) << record.displayText().toStdString();
}

} // namespace
} // namespace quillbox::test
