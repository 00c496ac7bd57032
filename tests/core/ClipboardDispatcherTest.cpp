/*
 * Drives ClipboardDispatcher by function name and checks what comes out: the keys and pastes the
 * frontmost application received, the general pasteboard afterwards, the clipboard set, and the
 * URLs, windows and alerts asked for. A table of DispatchCase rows feeds one parameterized body,
 * which loads a set, puts a known text on the pasteboard, chooses a clipboard and compares.
 * Separate tests follow moves and copies into another set on disk, and the rules that preferences,
 * positions, capture and focus place on pasting. The order inside a test matters: preferences are
 * set before the records are loaded, and the pasteboard is primed after that.
 */
#include "PasteFixture.h"
#include "core/functions/FunctionNames.h"

namespace quillbox::test {
namespace {

namespace Names = FunctionNames;

// The neighbour of the chosen record. Its text differs from the texts under test, so a check can
// tell which of the two a function acted on.
const QString kOlder = QStringLiteral("older words");

/// One function name chosen on the clipboard at position 0 of a set that
/// holds the case's record followed by kOlder.
struct DispatchCase
{
    // Also the start of the generated test name, so it has to keep some letters or digits once
    // other characters are stripped.
    QLatin1StringView function;
    // A factory, so the list is put together inside the running test. The argument of withRecord,
    // however, is already built together with the table.
    std::function<ClipboardList()> records;
    /// What the frontmost application received, in order.
    QStringList received;
    /// The general pasteboard afterwards; std::nullopt when untouched.
    std::optional<QString> pasteboard;
    /// Further checks of the set, the URLs, the windows asked for.
    std::function<void(PasteFixture &)> check = [](PasteFixture &) {};
    // Runs before the records are loaded. Rows that pass {} here to reach the index leave an empty
    // function behind in place of this default, which is why the test body tests it before the
    // call.
    std::function<void(PreferenceValues &, ClipboardDispatcher &)> setUp = [](PreferenceValues &,
                                                                               ClipboardDispatcher &) {};
    // -1 goes with the functions that do not act on one position, such as LockAllClipboards or
    // Dismiss. Unlock uses 1, because its locked record is grouped behind the unlocked one.
    int index = 0;
};

// The given record comes first, so it sits at index 0 when it is unlocked. Locked records move
// behind kOlder once the set is loaded.
std::function<ClipboardList()> withRecord(ClipboardEntry first)
{
    // Captured by value, since the returned function is called long after this one has ended.
    return [first] { return ClipboardList {first, typedRecord(kOlder, 3)}; };
}

// Three lines leave one address field empty: its row expects two tabs after the street, so that
// the town lands in the fourth field. The four-line address in the row after it fills that field,
// and both rows come to five tabs.
const QString kAddress = QStringLiteral("Jane Roe\n1 Elm Street\nSpringfield, IL 62704");
// Holds a query with several parameters, so a change to the characters after the question mark
// would show in the opened or shortened URL.
const QString kUrl = QStringLiteral("https://example.org/a?b=1&c=2");

// Rows are positional: function, records, received, pasteboard, check, setUp, index. A new member
// in the middle of DispatchCase would shift the later columns of the rows that fill them.
std::vector<DispatchCase> cases()
{
    // Local to this function, so a check that needs it, as the one for DeleteUnlockedClipboards
    // does, must capture it by value: it runs after the table has been returned.
    const QString plain = QStringLiteral("plain words");
    // The pasteboard column is what remains at the end, not the last piece pasted. For example,
    // 555-123-4567 goes out as three pieces with tabs between them, and the whole number is on the
    // pasteboard afterwards. The last row sends nothing and still expects the plain text there.
    return {
        // Pasted as is: the pasteboard keeps the clipboard's items.
        {Names::Paste, withRecord(richRecord(plain)), list({"items:public.html+public.utf8-plain-text"}),
            QStringLiteral("items:public.html+public.utf8-plain-text")},
        {Names::Paste, withRecord(imageRecord()), list({"items:public.png"}), QStringLiteral("items:public.png")},
        {Names::PasteAsIs, withRecord(richRecord(plain)), list({"items:public.html+public.utf8-plain-text"}),
            QStringLiteral("items:public.html+public.utf8-plain-text")},
        {Names::PasteAsUnformattedText, withRecord(richRecord(plain)), list({"paste:plain words"}), plain},
        {Names::TypeAsUnformattedText, withRecord(richRecord(plain)), list({"type:plain words"}), plain},
        {Names::PasteAsSeparate, withRecord(typedRecord(QStringLiteral("555-123-4567"), 1)),
            list({"paste:555", "tab", "paste:123", "tab", "paste:4567"}), QStringLiteral("555-123-4567")},
        {Names::PasteAsSeparateFields, withRecord(typedRecord(QStringLiteral("AB12-CD34"), 2)),
            list({"paste:AB12", "tab", "paste:CD34"}), QStringLiteral("AB12-CD34")},
        {Names::PasteAsSeparateWords, withRecord(typedRecord(QStringLiteral("one  two"), 3)),
            list({"paste:one", "tab", "paste:two"}), QStringLiteral("one  two")},
        // A split that does not fit the clipboard pastes nothing but still
        // leaves its plain text behind.
        {Names::PasteAsSeparate, withRecord(richRecord(plain)), {}, plain},
        {Names::Together, withRecord(typedRecord(QStringLiteral("(555) 123-4567"), 1)), list({"paste:5551234567"}),
            QStringLiteral("(555) 123-4567")},
        {Names::PasteDigitsTogether, withRecord(typedRecord(QStringLiteral("555-1234"), 1)), list({"paste:5551234"}),
            QStringLiteral("555-1234")},
        {Names::PasteFieldsTogether, withRecord(typedRecord(QStringLiteral("AB12-CD34"), 2)), list({"paste:AB12CD34"}),
            QStringLiteral("AB12-CD34")},
        {Names::PasteAsAddress, withRecord(typedRecord(kAddress, 5)),
            list({"paste:Jane Roe", "tab", "paste:1 Elm Street", "tab", "tab", "paste:Springfield", "tab", "paste:IL",
                "tab", "paste:62704"}),
            kAddress},
        {Names::Address, withRecord(typedRecord(QStringLiteral("A\nB\nC\nTown, ST 12345"), 6)),
            list({"paste:A", "tab", "paste:B", "tab", "paste:C", "tab", "paste:Town", "tab", "paste:ST", "tab",
                "paste:12345"}),
            QStringLiteral("A\nB\nC\nTown, ST 12345")},
        {Names::GoToUrl, withRecord(typedRecord(QStringLiteral("  ") + kUrl + QStringLiteral("\n"), 8)), {},
            std::nullopt, [](PasteFixture &f) { EXPECT_EQ(f.urls.opened, QStringList {kUrl}); }},
        {Names::GoToAllUrls,
            [] {
                // Needs its own list, because a record that is not a URL has to lie between two
                // that are.
                return ClipboardList {typedRecord(QStringLiteral("https://a.example"), 8), typedRecord(kOlder, 3),
                    typedRecord(QStringLiteral("https://b.example"), 8)};
            },
            {}, std::nullopt,
            [](PasteFixture &f) {
                // The words in the middle are passed over, and the URLs open in the order of the
                // set.
                EXPECT_EQ(f.urls.opened, list({"https://a.example", "https://b.example"}));
            }},
        // The short URL is pasted; the pasteboard then gets the current clipboard back.
        {Names::PasteAsTinyUrl, withRecord(typedRecord(kUrl, 8)), list({"paste:https://tiny.example/abc"}), kUrl,
            [](PasteFixture &f) { EXPECT_EQ(f.urls.shortened, QStringList {kUrl}); }},
        {Names::CreateMultipleClipboards, withRecord(typedRecord(QStringLiteral("A\tB\n\nC\t"), 7)), {},
            QStringLiteral("A"),
            [](PasteFixture &f) {
                // The text is split at tabs and line breaks, and the empty pieces between the two
                // breaks and after the last tab are dropped. The new clipboards go to the front in
                // reading order, and the source stays behind them. "A" is then first, which
                // matches the pasteboard column.
                EXPECT_EQ(texts(f.clipboards()), list({"A", "B", "C", "A\tB\n\nC\t", "older words"}));
            }},
        {Names::Print, withRecord(richRecord(plain)), {}, std::nullopt,
            [](PasteFixture &f) {
                // The entry joins the kind of transfer and the position, so a request for the
                // wrong clipboard fails as well.
                EXPECT_EQ(f.transfers, QStringList {QStringLiteral("print@0")});
                // Printing leaves the grid open, unlike Export below, which closes it once.
                EXPECT_EQ(f.gridClosed, 0);
            }},
        {Names::Edit, withRecord(richRecord(plain)), {}, std::nullopt,
            [](PasteFixture &f) {
                // The list holds the positions handed to the editor, so one entry of 0 means one
                // request for the first clipboard.
                EXPECT_EQ(f.edits, QList<int> {0});
                EXPECT_EQ(f.gridClosed, 0);
            }},
        {Names::Menu, withRecord(richRecord(plain)), {}, std::nullopt,
            [](PasteFixture &f) {
                // Nothing is carried out: no window, no transfer, the grid as it was.
                EXPECT_TRUE(f.transfers.isEmpty());
                EXPECT_TRUE(f.edits.isEmpty());
                EXPECT_EQ(f.gridClosed, 0);
            }},
        {Names::Export, withRecord(richRecord(plain)), {}, std::nullopt,
            [](PasteFixture &f) {
                EXPECT_EQ(f.transfers, QStringList {QStringLiteral("export@0")});
                EXPECT_EQ(f.gridClosed, 1);
            }},
        {Names::MakeACopy, withRecord(typedRecord(plain, 3)), {}, std::nullopt,
            [](PasteFixture &f) {
                // The copy and its source share a text, so this shows that both stand before the
                // older record, not which of them is the new one.
                EXPECT_EQ(texts(f.clipboards()), list({"plain words", "plain words", "older words"}));
            }},
        {Names::Lock, withRecord(typedRecord(plain, 3)), {}, std::nullopt,
            [](PasteFixture &f) {
                // Locked clipboards are kept at the end.
                EXPECT_EQ(texts(f.clipboards()), list({"older words", "plain words"}));
                // Looked up at the end, because locking moved the record away from index 0.
                EXPECT_TRUE(f.clipboards().last().isLocked());
                EXPECT_EQ(f.store.manager->lockedCount(), 1);
            }},
        {Names::Unlock, withRecord(typedRecord(plain, 3, true)), {}, std::nullopt,
            [](PasteFixture &f) {
                // The locked record was passed in first but is grouped at the end, hence index 1
                // in this row.
                EXPECT_EQ(f.store.manager->lockedCount(), 0);
                // Both ends are checked, so the result does not depend on where the record goes
                // once it is unlocked.
                EXPECT_FALSE(f.clipboards().first().isLocked() || f.clipboards().last().isLocked());
            },
            {}, 1},
        {Names::LockAllClipboards, withRecord(typedRecord(plain, 3)), {}, std::nullopt,
            [](PasteFixture &f) { EXPECT_EQ(f.store.manager->lockedCount(), 2); }, {}, -1},
        {Names::UnlockAllClipboards, withRecord(typedRecord(plain, 3, true)), {}, std::nullopt,
            [](PasteFixture &f) { EXPECT_EQ(f.store.manager->lockedCount(), 0); }, {}, -1},
        {Names::Delete, withRecord(typedRecord(plain, 3)), {}, std::nullopt,
            [](PasteFixture &f) { EXPECT_EQ(texts(f.clipboards()), QStringList {kOlder}); }},
        {Names::DeleteAllClipboards, withRecord(typedRecord(plain, 3, true)), {}, QStringLiteral("items:"),
            [](PasteFixture &f) { EXPECT_TRUE(f.clipboards().isEmpty()); }, {}, -1},
        {Names::DeleteUnlockedClipboards, withRecord(typedRecord(plain, 3, true)), {}, std::nullopt,
            [plain](PasteFixture &f) { EXPECT_EQ(texts(f.clipboards()), QStringList {plain}); }, {}, -1},
        {Names::Select, withRecord(typedRecord(plain, 3)), {}, std::nullopt,
            [](PasteFixture &f) {
                EXPECT_TRUE(f.clipboards().first().isSelected());
                // The dispatcher keeps its own count of selected unlocked clipboards, which has to
                // agree with the flag on the record.
                EXPECT_EQ(f.dispatcher->gSelectedUnlockedCount(), 1);
            }},
        {Names::SearchAgainInAnotherSet, withRecord(typedRecord(plain, 3)), {}, std::nullopt,
            [](PasteFixture &f) { EXPECT_EQ(f.gridClosed, 0); }},
        {Names::Dismiss, withRecord(typedRecord(plain, 3)), {}, std::nullopt,
            [](PasteFixture &f) { EXPECT_GE(f.gridClosed, 1); }, {}, -1},
        // Tab outside paste-multiple mode does nothing; inside, it is a Tab.
        {Names::Tab, withRecord(typedRecord(plain, 3)), {}, std::nullopt, [](PasteFixture &) {}, {}, -1},
        {Names::Tab, withRecord(typedRecord(plain, 3)), list({"tab"}), std::nullopt, [](PasteFixture &) {},
            [](PreferenceValues &p, ClipboardDispatcher &) { p.pasteMultiple = true; }, -1},
        {Names::CannotLockAllClipboards, withRecord(typedRecord(plain, 3)), {}, plain},
    };
}

// GoogleTest finds this by argument-dependent lookup and prints it in failure messages in place of
// raw bytes. It has to stay in the namespace of DispatchCase to be found.
void PrintTo(const DispatchCase &c, std::ostream *os)
{
    *os << QString(c.function).toStdString() << " at " << c.index;
}

// Joins the table row to the shared fixture, so rows run against the same store, dispatcher and
// recorders as the tests written out below.
class DispatchTable : public PasteFixture, public ::testing::WithParamInterface<DispatchCase>
{
};

// One body for the whole table: what a row does not state is expected to be untouched, through an
// empty received list and the primed pasteboard text.
TEST_P(DispatchTable, EveryFunctionDoesItsOwnThing)
{
    const DispatchCase &c = GetParam();
    if (c.setUp)
        c.setUp(store.preferences, *dispatcher);
    setClipboards(c.records());
    // No row expects this text, so finding it afterwards means the pasteboard was left alone.
    const QString before = QStringLiteral("before");
    pasteboards.general().simulateCopyText(before);
    // Marks the simulated copy as already seen. Without it a capture check would take "before" for
    // a new copy and add it to the set. It must follow the copy, which is what changes the count.
    capture->setPasteboardChangeCount(pasteboards.general().changeCount());

    dispatcher->clipboardChosenAtIndex(c.index, QString(c.function));

    EXPECT_EQ(keys.received, c.received);
    // A row with std::nullopt is compared with the primed text, so an unwanted write fails here.
    EXPECT_EQ(pasteboardContents(), c.pasteboard.value_or(before));
    if (c.check)
        c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(AllFunctionNames, DispatchTable, ::testing::ValuesIn(cases()),
    [](const ::testing::TestParamInfo<DispatchCase> &param) {
        // This index is the row's place in the table, not DispatchCase::index. It keeps names
        // apart where a function has several rows, as Paste, PasteAsSeparate and Tab do;
        // GoogleTest refuses duplicate names.
        QString name = QString(param.param.function) + QString::number(param.index);
        // GoogleTest does not accept spaces or punctuation in test names.
        name.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
        return name.toStdString();
    });

// --- Transfers -----------------------------------------------------------------------

class Transfer : public PasteFixture
{
};

TEST_F(Transfer, MoveAndCopyReachTheOtherSetOnDisk)
{
    setClipboards({typedRecord(QStringLiteral("moving"), 3), typedRecord(QStringLiteral("copied"), 3)});
    // Saves the set first, so the transfers start from records that have been through a save.
    store.saveNow();

    // The target is part of the function name: the set's name is appended directly to the prefix,
    // with no separator.
    dispatcher->clipboardChosenAtIndex(0, QString(Names::MoveToClipboardSet) + QStringLiteral("Work"));
    // Index 0 again: the move has taken the first clipboard away, so "copied" has moved up into
    // its place.
    dispatcher->clipboardChosenAtIndex(0, QString(Names::CopyToClipboardSet) + QStringLiteral("Work"));

    EXPECT_EQ(texts(clipboards()), QStringList {QStringLiteral("copied")});
    ClipboardList work = store.manager->savedClipboardsForName(QStringLiteral("Work"));
    // The later arrival stands in front, so the copied clipboard comes before the moved one.
    EXPECT_EQ(texts(work), list({"copied", "moving"}));
    // The records carry their contents into the other set's folder.
    for (ClipboardEntry &record : work) {
        // itemsPath is optional and is dereferenced next, so a record without one must stop the
        // test here.
        ASSERT_TRUE(record.itemsPath());
        // Takes just the file name from the record and looks for it in the folder of "Work", so a
        // file left in the source folder does not pass.
        EXPECT_TRUE(QFileInfo::exists(store.manager->filePathForClipboardSet(QStringLiteral("Work")) +
            QLatin1Char('/') + QFileInfo(*record.itemsPath()).fileName()));
    }
    EXPECT_TRUE(keys.received.isEmpty());
}

TEST_F(Transfer, MovingTheSelectionDeletesExactlyTheMovedClipboards)
{
    setClipboards({typedRecord(QStringLiteral("a"), 3), typedRecord(QStringLiteral("b"), 3),
        typedRecord(QStringLiteral("c"), 3)});
    // Select mode comes first; the two choices that follow build up a selection at positions 0 and
    // 2, around "b".
    dispatcher->setSelectMode(true);
    dispatcher->clipboardChosenAtIndex(0, QString(Names::Select));
    dispatcher->clipboardChosenAtIndex(2, QString(Names::Select));

    // With -1 the move applies to the selection rather than to one position.
    dispatcher->clipboardChosenAtIndex(-1, QString(Names::MoveToClipboardSet) + QStringLiteral("Work"));

    EXPECT_EQ(texts(clipboards()), QStringList {QStringLiteral("b")});
    const ClipboardList work = store.manager->savedClipboardsForName(QStringLiteral("Work"));
    // A selection moved together keeps its order, whereas clipboards sent one by one end up with
    // the latest in front.
    EXPECT_EQ(texts(work), list({"a", "c"}));
    // The selected clipboards are gone from this set, so the count must return to zero with them.
    EXPECT_EQ(dispatcher->gSelectedUnlockedCount(), 0);
}

TEST_F(Transfer, AFullTargetRefusesWithItsMessageAndChangesNothing)
{
    // Two places, both taken by locked clipboards below, so nothing in the target can give way to
    // the new record.
    store.preferences.saveCount = 2;
    setClipboards({typedRecord(QStringLiteral("x"), 3)});
    {
        // Fill "Work" with locked clipboards only.
        ClipboardList full {typedRecord(QStringLiteral("l1"), 3, true), typedRecord(QStringLiteral("l2"), 3, true)};
        // Writes the target directly to its path, so the dispatcher meets a set that was already
        // full.
        store.manager->saveClipboards(full, store.manager->filePathForClipboardSet(QStringLiteral("Work")));
    }
    dispatcher->clipboardChosenAtIndex(0, QString(Names::MoveToClipboardSet) + QStringLiteral("Work"));

    EXPECT_EQ(alerts, QStringList {QStringLiteral("Move/Copy to Clipboard Set")});
    // The source must survive a refused move; deleting before the target has accepted the
    // clipboard would lose it.
    EXPECT_EQ(texts(clipboards()), QStringList {QStringLiteral("x")});
    EXPECT_EQ(texts(store.manager->savedClipboardsForName(QStringLiteral("Work"))), list({"l1", "l2"}));
}

TEST_F(Transfer, GroupingAtTheStartPutsAnUnlockedClipboardAfterTheLockedOnes)
{
    // One grouping is switched off as the other is switched on, since the other tests rely on
    // locked clipboards standing at the end.
    store.preferences.groupLockedEnd = false;
    store.preferences.groupLockedStart = true;
    setClipboards({typedRecord(QStringLiteral("x"), 3)});
    ClipboardList target {typedRecord(QStringLiteral("l1"), 3, true), typedRecord(QStringLiteral("l2"), 3, true),
        typedRecord(QStringLiteral("u"), 3)};
    store.manager->saveClipboards(target, store.manager->filePathForClipboardSet(QStringLiteral("Work")));

    dispatcher->clipboardChosenAtIndex(0, QString(Names::CopyToClipboardSet) + QStringLiteral("Work"));

    // "x" goes before "u" as the newest unlocked clipboard, but stays behind the locked "l1" and
    // "l2".
    EXPECT_EQ(texts(store.manager->savedClipboardsForName(QStringLiteral("Work"))), list({"l1", "l2", "x", "u"}));
}

// --- Rules around pasting -------------------------------------------------------------

class PasteRules : public PasteFixture
{
};

TEST_F(PasteRules, PositionsOutsideTheSetDoNothing)
{
    setClipboards({typedRecord(QStringLiteral("x"), 3)});
    // The set has one record, so 1 is just past its end and 100 far past it. -2 lies below -1, the
    // value used for functions without a position.
    for (const int index : {1, -2, 100}) {
        dispatcher->clipboardChosenAtIndex(index, QString(Names::Delete));
        dispatcher->clipboardChosenAtIndex(index, QString(Names::Paste));
    }
    EXPECT_EQ(texts(clipboards()), QStringList {QStringLiteral("x")});
    EXPECT_TRUE(keys.received.isEmpty());
    EXPECT_EQ(gridClosed, 0);
}

TEST_F(PasteRules, LockingKeepsOnePlaceUnlocked)
{
    // With three places and two clipboards locked, locking "a" would leave no place for a new
    // copy, so the request changes nothing.
    store.preferences.saveCount = 3;
    setClipboards({typedRecord(QStringLiteral("a"), 3), typedRecord(QStringLiteral("b"), 3, true),
        typedRecord(QStringLiteral("c"), 3, true)});
    dispatcher->clipboardChosenAtIndex(0, QString(Names::Lock));
    EXPECT_EQ(store.manager->lockedCount(), 2);
    EXPECT_FALSE(clipboards().first().isLocked());
}

TEST_F(PasteRules, DeleteModeRemovesOnlyUnlockedPastedClipboards)
{
    // The first paste removes "gone", which brings "kept" to index 0. The second paste still
    // delivers "kept" but leaves it in the set because it is locked.
    store.preferences.deleteMode = true;
    setClipboards({typedRecord(QStringLiteral("kept"), 3, true), typedRecord(QStringLiteral("gone"), 3)});
    // Locked clipboards are grouped at the end: "gone" is first.
    dispatcher->clipboardChosenAtIndex(0, QString(Names::Paste));
    dispatcher->clipboardChosenAtIndex(0, QString(Names::Paste));
    EXPECT_EQ(texts(clipboards()), QStringList {QStringLiteral("kept")});
    EXPECT_EQ(keys.received, list({"paste:gone", "paste:kept"}));
}

TEST_F(PasteRules, UrlsOpenByDefaultWithoutTouchingThePasteboard)
{
    store.preferences.goToURLClipboardsByDefault = true;
    setClipboards({typedRecord(kUrl, 8)});
    // Primed after the set is loaded, so the last check compares with this text and not with
    // something left by the loading.
    pasteboards.general().simulateCopyText(QStringLiteral("before"));
    dispatcher->clipboardChosenAtIndex(0, QString(Names::Paste));
    EXPECT_EQ(urls.opened, QStringList {kUrl});
    EXPECT_TRUE(keys.received.isEmpty());
    EXPECT_EQ(pasteboardContents(), QStringLiteral("before"));
}

// Runs one formatted record through six combinations of preferences. The entries for an
// application win over the general default, and the record's own flag is enough to drop the
// formatting.
TEST_F(PasteRules, TextPasteFollowsTheDefaultsAndTheApplicationRules)
{
    struct Row
    {
        const char *what;
        bool unformattedByDefault;
        bool typeByDefault;
        QStringList alwaysUnformatted;
        QStringList alwaysFormatted;
        bool displayOnlyAsUnformatted;
        QString expected;
    };
    // Must be the name of the fixture's frontmost application; otherwise the two rows that name it
    // would fall back to the defaults.
    const QString editorName = QStringLiteral("Editor");
    const QString items = QStringLiteral("items:public.html+public.utf8-plain-text");
    const QString text = QStringLiteral("paste:rich text");
    const Row rows[] = {
        {"as is by default", false, false, {}, {}, false, items},
        {"unformatted by default", true, false, {}, {}, false, text},
        {"formatted for this application", true, false, {}, {editorName}, false, items},
        {"unformatted for this application", false, false, {editorName}, {}, false, text},
        {"typed by default", false, true, {}, {}, false, QStringLiteral("type:rich text")},
        {"a clipboard kept unformatted", false, false, {}, {}, true, text},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The four preferences are assigned on each pass, because the fixture lives through the
        // loop and a value from the previous row would carry over.
        store.preferences.pasteTextClipboardsAsUnformattedByDefault = row.unformattedByDefault;
        store.preferences.typeTextClipboardsByDefault = row.typeByDefault;
        store.preferences.pasteUnformattedArray = row.alwaysUnformatted;
        store.preferences.pasteFormattedArray = row.alwaysFormatted;
        ClipboardEntry record = richRecord(QStringLiteral("rich text"));
        // This flag belongs to the record, not to the preferences, so it is set before the record
        // is loaded.
        record.setDisplayOnlyAsUnformatted(row.displayOnlyAsUnformatted);
        setClipboards({record});
        // Drops what the previous row sent, so the comparison sees one paste.
        keys.received.clear();
        dispatcher->clipboardChosenAtIndex(0, QString(Names::Paste));
        EXPECT_EQ(keys.received, QStringList {row.expected});
    }
}

TEST_F(PasteRules, OurOwnWritesAreSkippedByCaptureExactlyOnce)
{
    setClipboards({typedRecord(QStringLiteral("555-123-4567"), 1)});
    dispatcher->clipboardChosenAtIndex(0, QString(Names::PasteAsSeparate));
    // Several writes, one paste: capture sees one change and drops it.
    capture->actuallyCheckClipboard();
    // The second check shows that nothing is left over from the separate writes to be picked up
    // later.
    capture->actuallyCheckClipboard();
    EXPECT_EQ(texts(clipboards()), QStringList {QStringLiteral("555-123-4567")});
    // Were the mark still set here, the user's next copy would be dropped in place of our own
    // write.
    EXPECT_FALSE(capture->ignoreNextNewPasteboardItem());

    pasteboards.general().simulateCopyText(QStringLiteral("copied by the user"));
    capture->actuallyCheckClipboard();
    EXPECT_EQ(texts(clipboards()).first(), QStringLiteral("copied by the user"));
}

TEST_F(PasteRules, FocusGoesBackToTheRememberedApplicationBeforeThePaste)
{
    setClipboards({typedRecord(QStringLiteral("x"), 3)});
    // Brings another application in front of the editor, so that the paste has to move the focus
    // back first.
    workspace.bringToFront({QStringLiteral("Quillbox"), QStringLiteral("Quillbox"), {}, 99});
    dispatcher->clipboardChosenAtIndex(0, QString(Names::PasteAsUnformattedText));
    EXPECT_EQ(workspace.frontmostApplication(), editor);
    EXPECT_EQ(keys.received, QStringList {QStringLiteral("paste:x")});
}

} // namespace
} // namespace quillbox::test
