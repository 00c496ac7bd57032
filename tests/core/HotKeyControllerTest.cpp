/*
 * Checks what the global hotkeys do, from registration to the resulting pastes, signals and
 * changed clipboards. A fake hotkey service delivers the presses to the controller, which captures
 * the pasteboard and then acts through the dispatcher, the engine or the clipboard manager. The
 * fixture replaces the usual keyboard with one that answers the copy stroke by writing a chosen
 * selection, so that copying can be tested from end to end. Most tests set the clipboards, call
 * enableAll() and press; registration has to come before the press, because an unregistered key
 * reaches nobody.
 */
#include "core/hotkeys/HotKeyController.h"

#include "PasteFixture.h"
#include "platform/fake/FakeHotKeys.h"

#include <QSignalSpy>

namespace quillbox::test {
namespace {

using PreferenceKeys::HotKey;

constexpr quint32 Command = HotKeyModifiers::Command;
constexpr quint32 CommandOption = HotKeyModifiers::Command | HotKeyModifiers::Option;
// Compared with the application in front to find out whether one of our own windows is there.
const QString kOwnId = QStringLiteral("Quillbox");

/// The keyboard of an application that copies \a selection (when set) on Command-C.
class CopyingKeyEvents : public ReceivingKeyEvents
{
public:
    using ReceivingKeyEvents::ReceivingKeyEvents;
    // The stroke is logged first and the pasteboard changes afterwards, so "copy" appears in the
    // log even when no selection is set.
    bool postKeyStroke(int keyCode, quint64 flags) override
    {
        ReceivingKeyEvents::postKeyStroke(keyCode, flags);
        // The flags must equal Command exactly. A modifier still held would make this a different
        // shortcut, and nothing would be copied.
        if (keyCode == KeyCodes::C && flags == ModifierFlags::Command && selection)
            general->writeItems({*selection});
        return true;
    }
    // Not owned. The fixture sets it before the first stroke, and it is used only when there is a
    // selection.
    Pasteboard *general = nullptr;
    // Empty stands for an application in which nothing is selected, so the pasteboard stays as it
    // was.
    std::optional<PasteboardItem> selection;
};

class HotKeyControllerTest : public PasteFixture
{
public:
    void SetUp() override
    {
        PasteFixture::SetUp();
        copying.general = &pasteboards.general();
        // The engine again, with a keyboard whose application copies.
        dispatcher.reset();
        // The dispatcher was dropped first because it was built on the engine that is replaced
        // here, and it is made again below. Sleeps are recorded, not waited for.
        engine = std::make_unique<PasteEngine>(pasteboards, copying, workspace, *capture, store.files,
            store.preferences, [this](std::chrono::microseconds d) { sleeps.append(d); });
        engine->findPasteAndCopyCodes();
        // The new engine has not seen which application is in front, so it is told that the editor
        // is the target of pastes.
        engine->setFrontApplication(editor);
        dispatcher = std::make_unique<ClipboardDispatcher>(*store.manager, *capture, *engine, store.preferences);
        controller = std::make_unique<HotKeyController>(
            hotKeys, store.preferences, *store.manager, *capture, *engine, *dispatcher, pasteboards, workspace, kOwnId);
    }

    /// Every hotkey enabled, on key 10 + its position with Command.
    void enableAll()
    {
        for (const HotKey hotKey : PreferenceKeys::allHotKeys) {
            const auto members = PreferenceValues::hotKeyMembers(hotKey);
            // The hotkey's three preferences are reached through pointers to members. The dot
            // binds tighter than ".*", so members.enable is evaluated first and then applied to
            // the preferences.
            store.preferences.*members.enable = true;
            store.preferences.*members.code = keyOf(hotKey);
            store.preferences.*members.modifierFlags = static_cast<int>(Command);
        }
        // Fatal: a test that presses keys means nothing if one of them was refused.
        ASSERT_EQ(controller->registerHotKeys(), PreferenceKeys::hotKeyCount);
    }
    static int keyOf(HotKey hotKey) { return 10 + static_cast<int>(hotKey); }
    // Returns whether a registered hotkey took the press, which is how a refused or disabled one
    // is noticed.
    bool press(HotKey hotKey) { return hotKeys.press(keyOf(hotKey), Command); }

    CopyingKeyEvents copying {pasteboards.general()};
    FakeHotKeys hotKeys;
    std::unique_ptr<HotKeyController> controller;
    QStringList received() const { return copying.received; }
};

TEST_F(HotKeyControllerTest, RegistersTheEnabledHotKeysThatHaveAKeyAndUnregistersThemAll)
{
    struct Row
    {
        HotKey hotKey;
        bool enable;
        int code;
        quint32 modifiers;
        bool registered;
    };
    // Main and F share key 44 and differ in their modifiers, which is enough to register both. A
    // hotkey needs the preference and a key: P has no key and N is switched off.
    const Row rows[] = {
        {HotKey::Main, true, 44, Command, true},
        {HotKey::P, true, -1, Command, false}, // enabled, but no key
        {HotKey::N, false, 41, Command, false},
        {HotKey::C, true, 39, CommandOption, true},
        {HotKey::D, true, 50, CommandOption, true},
        {HotKey::U, false, -1, 0, false},
        {HotKey::T, true, 5, 6400, true},
        {HotKey::S, true, 1, 6400, true},
        {HotKey::F, true, 44, CommandOption, true},
    };
    QHash<int, FakeHotKeys::Registration> expected;
    for (const Row &row : rows) {
        const auto members = PreferenceValues::hotKeyMembers(row.hotKey);
        store.preferences.*members.enable = row.enable;
        store.preferences.*members.code = row.code;
        store.preferences.*members.modifierFlags = static_cast<int>(row.modifiers);
        // Rows that must not register add nothing, so the comparison of the whole table below also
        // catches one registration too many.
        if (row.registered)
            expected.insert(HotKeyController::identifier(row.hotKey), {row.code, row.modifiers});
    }
    EXPECT_EQ(controller->registerHotKeys(), expected.size());
    EXPECT_EQ(hotKeys.registrations(), expected);
    EXPECT_EQ(HotKeyController::signature(HotKey::F), QStringLiteral("htk9"));

    // Applying changed preferences again drops the old combinations.
    store.preferences.hotKeyEnable = false;
    controller->registerHotKeys();
    expected.remove(HotKeyController::identifier(HotKey::Main));
    EXPECT_EQ(hotKeys.registrations(), expected);

    controller->unregisterHotKeys();
    EXPECT_TRUE(hotKeys.registrations().isEmpty());
}

TEST_F(HotKeyControllerTest, ACombinationHeldByAnotherProgramIsReportedAndTheRestStillRegister)
{
    // Taken before our registration, so that the attempt for P fails.
    hotKeys.takeByOtherClient(keyOf(HotKey::P), Command);
    QSignalSpy refused(controller.get(), &HotKeyController::registrationRefused);
    for (const HotKey hotKey : PreferenceKeys::allHotKeys) {
        const auto members = PreferenceValues::hotKeyMembers(hotKey);
        store.preferences.*members.enable = true;
        store.preferences.*members.code = keyOf(hotKey);
        store.preferences.*members.modifierFlags = static_cast<int>(Command);
    }
    EXPECT_EQ(controller->registerHotKeys(), PreferenceKeys::hotKeyCount - 1); // all but P
    ASSERT_EQ(refused.size(), 1);
    // The signal says which hotkey was refused, so the user can be told to choose another
    // combination.
    EXPECT_EQ(refused.first().at(0).value<HotKey>(), HotKey::P);
    EXPECT_FALSE(controller->isRegistered(HotKey::P));
    EXPECT_TRUE(controller->isRegistered(HotKey::C));
    EXPECT_FALSE(press(HotKey::P));
}

TEST_F(HotKeyControllerTest, PasteInTurnPastesEachClipboardAndMovesItToTheEnd)
{
    // "L" is locked and must neither be pasted in turn nor lose its place at the end.
    setClipboards({textRecord(QStringLiteral("A")), textRecord(QStringLiteral("B")), textRecord(QStringLiteral("C")),
        textRecord(QStringLiteral("L"), true)});
    enableAll();

    ASSERT_TRUE(press(HotKey::P));
    EXPECT_EQ(texts(clipboards()), list({"B", "C", "A", "L"})); // locked ones stay grouped at the end
    // Saving may still be under way after the press, so it is waited for before the stored set is
    // read.
    store.manager->waitForSaves();
    EXPECT_EQ(texts(store.manager->savedClipboardsForName(QStringLiteral("Main"))), list({"B", "C", "A", "L"}));
    press(HotKey::P);
    press(HotKey::P);
    EXPECT_EQ(received(), list({"paste:A", "paste:B", "paste:C"}));
    // Three presses go once round the three unlocked clipboards, which restores the order at the
    // start.
    EXPECT_EQ(texts(clipboards()), list({"A", "B", "C", "L"}));
    // Our own pastes are not captured back.
    capture->actuallyCheckClipboard();
    EXPECT_EQ(clipboards().size(), 4);
}

TEST_F(HotKeyControllerTest, PasteInTurnFollowsThePasteDefaults)
{
    struct Row
    {
        const char *name;
        bool unformatted;
        bool typed;
        ClipboardEntry record;
        QStringList expected;
    };
    // The plain row offers both formats of the rich clipboard, while the other two send its text
    // alone. An image has no text to extract, so the unformatted default leaves it as it is.
    const Row rows[] = {
        {"as is", false, false, richRecord(QStringLiteral("R")), list({"items:public.html+public.utf8-plain-text"})},
        {"unformatted", true, false, richRecord(QStringLiteral("R")), list({"paste:R"})},
        {"typed", false, true, richRecord(QStringLiteral("R")), list({"type:R"})},
        {"image stays as is", true, false, imageRecord(), list({"items:public.png"})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Earlier rows have left their output here and moved their clipboard, so the log and the
        // clipboards start afresh.
        copying.received.clear();
        store.preferences.pasteTextClipboardsAsUnformattedByDefault = row.unformatted;
        store.preferences.typeTextClipboardsByDefault = row.typed;
        setClipboards({row.record, textRecord(QStringLiteral("next"))});
        enableAll();
        press(HotKey::P);
        EXPECT_EQ(received(), row.expected);
    }
}

TEST_F(HotKeyControllerTest, APressCapturesWhatWasCopiedLastBeforeActing)
{
    setClipboards({textRecord(QStringLiteral("A"))});
    enableAll();
    // Written after the hotkeys are enabled and without a capture, so only the press itself can
    // notice it.
    pasteboards.general().writeItems({PasteboardItem {{QString(PasteboardTypes::PlainText), "fresh"}}});
    press(HotKey::P);
    EXPECT_EQ(received(), list({"paste:fresh"}));
    // The captured text went to the front, was pasted as the first in turn and then moved to the
    // end.
    EXPECT_EQ(texts(clipboards()), list({"A", "fresh"}));
}

TEST_F(HotKeyControllerTest, CopyAndAppendJoinsTheCopiedTextWithTheChosenSeparator)
{
    const PasteboardItem copiedText {{QString(PasteboardTypes::PlainText), "more"}};
    const PasteboardItem copiedImage {{QString(PasteboardTypes::Png), "\x89PNG"}};
    struct Row
    {
        const char *name;
        int insert;
        std::optional<PasteboardItem> selection;
        QString expected;
        bool unformatted;
    };
    // The preference is a number: 0 and 1 insert one and two line feeds, 2 a space, and 5 nothing.
    // If the copy brings no text, not even the separator is added, so "A" stays unchanged.
    const Row rows[] = {
        {"line feed", 0, copiedText, QStringLiteral("A\nmore"), true},
        {"two line feeds", 1, copiedText, QStringLiteral("A\n\nmore"), true},
        {"space", 2, copiedText, QStringLiteral("A more"), true},
        {"nothing between", 5, copiedText, QStringLiteral("Amore"), true},
        {"copy without text", 1, copiedImage, QStringLiteral("A"), false},
        {"nothing copied", 1, std::nullopt, QStringLiteral("A"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        store.preferences.cHotKeyInsert = row.insert;
        setClipboards({textRecord(QStringLiteral("A")), textRecord(QStringLiteral("B"))});
        // A copy taken before the press, since the press changes the first clipboard.
        const ClipboardEntry before = clipboards().first();
        copying.selection = row.selection;
        enableAll();
        press(HotKey::C);

        const ClipboardEntry &current = clipboards().first();
        EXPECT_EQ(current.displayText(), row.expected);
        // Appending makes the clipboard appear as unformatted, because its stored formats do not
        // contain the added text.
        EXPECT_EQ(current.displayOnlyAsUnformatted(), row.unformatted);
        // The original formats and the match type survive: the joined text is kept beside them and
        // does not replace them.
        EXPECT_EQ(current.items(), before.items());
        EXPECT_EQ(current.matchType(), before.matchType());
        // The copy made for the hotkey is not captured as a clipboard of its own.
        capture->actuallyCheckClipboard();
        EXPECT_EQ(clipboards().size(), 2);
    }
}

TEST_F(HotKeyControllerTest, WhenNothingWasCopiedTheUsersNextCopyIsStillCaptured)
{
    setClipboards({textRecord(QStringLiteral("A"))});
    enableAll();
    // The hotkey expects a change of the pasteboard to skip, and here none comes. If it skipped
    // the next change regardless, the user's own copy below would be lost.
    copying.selection.reset();
    press(HotKey::C);
    pasteboards.general().writeItems({PasteboardItem {{QString(PasteboardTypes::PlainText), "next copy"}}});
    capture->actuallyCheckClipboard();
    EXPECT_EQ(texts(clipboards()), list({"next copy", "A"}));
}

TEST_F(HotKeyControllerTest, AppendedTextIsPastedByTheNextPasteInTurn)
{
    setClipboards({textRecord(QStringLiteral("A")), textRecord(QStringLiteral("B"))});
    copying.selection = PasteboardItem {{QString(PasteboardTypes::PlainText), "more"}};
    enableAll();
    press(HotKey::C);
    press(HotKey::P);
    // The paste uses the joined text and not the stored formats, which still say "A".
    EXPECT_EQ(received(), list({"copy", "paste:A\nmore"}));
}

TEST_F(HotKeyControllerTest, TheOtherHotKeysReachTheirActions)
{
    enableAll();

    // The locked clipboard shows that the delete hotkey removes "A" and leaves "K" alone.
    setClipboards({textRecord(QStringLiteral("A")), textRecord(QStringLiteral("K"), true)});
    press(HotKey::D);
    EXPECT_EQ(texts(clipboards()), list({"K"}));

    setClipboards({richRecord(QStringLiteral("R")), textRecord(QStringLiteral("next"))});
    // The plain text of a rich clipboard is pasted although the preferences were not changed for
    // it.
    press(HotKey::U);
    EXPECT_EQ(received(), list({"paste:R"}));

    // The note and search hotkeys ask for their windows.
    QSignalSpy note(controller.get(), &HotKeyController::noteDialogRequested);
    EXPECT_TRUE(press(HotKey::N));
    EXPECT_EQ(note.size(), 1);
    QSignalSpy search(controller.get(), &HotKeyController::searchDialogRequested);
    EXPECT_TRUE(press(HotKey::S));
    EXPECT_EQ(search.size(), 1);

    // The starting state is checked because the hotkey toggles: two presses must go to suspended
    // and back.
    ASSERT_FALSE(store.manager->suspendSaving());
    press(HotKey::F);
    EXPECT_TRUE(store.manager->suspendSaving());
    press(HotKey::F);
    EXPECT_FALSE(store.manager->suspendSaving());
}

TEST_F(HotKeyControllerTest, TheMainHotKeyShowsTheGridUnlessItIsShownOverOurs)
{
    enableAll();
    QSignalSpy shown(engine.get(), &PasteEngine::showGridRequested);
    QSignalSpy closed(controller.get(), &HotKeyController::closeGridRequested);

    press(HotKey::Main);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(engine->gridDisplayed());
    // Showing the grid must not change the target of pastes, which is still the editor.
    EXPECT_EQ(engine->frontApplication(), editor);

    // Now the grid is shown and our application is in front, the state in which the next press
    // closes it.
    workspace.bringToFront(ApplicationInfo {kOwnId, kOwnId, {}, 99});
    press(HotKey::Main);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(engine->gridDisplayed());

    // A window of ours other than the grid is in front (a notice telling the
    // user to press this very hotkey): the grid comes up.
    press(HotKey::Main);
    EXPECT_EQ(shown.size(), 2);
    EXPECT_TRUE(engine->gridDisplayed());
    press(HotKey::Main);
    EXPECT_EQ(closed.size(), 2);

    // Paste-multiple mode keeps the grid up over other applications: the
    // hotkey closes a shown grid even there, and shows a hidden one.
    store.preferences.pasteMultiple = true;
    // With the editor in front, the hotkey would normally show the grid. In this mode the decision
    // rests on whether the grid is displayed.
    workspace.bringToFront(editor);
    press(HotKey::Main);
    EXPECT_EQ(shown.size(), 3);
    press(HotKey::Main);
    EXPECT_EQ(closed.size(), 3);
}

TEST_F(HotKeyControllerTest, TheSizeHotKeySwitchesToTenAndBackWithoutStoringTheSwitch)
{
    enableAll();
    QSignalSpy sizes(controller.get(), &HotKeyController::gridSizeChanged);
    // Any size other than 10 would do; it is what the second press has to bring back.
    store.preferences.gridSize = 4;
    press(HotKey::T);
    EXPECT_EQ(store.preferences.gridSize, 10);
    // The live preference says 10 while the size to be stored stays 4, so quitting in between does
    // not make the switch permanent.
    EXPECT_EQ(controller->gridSizeToSave(), 4);
    press(HotKey::T);
    EXPECT_EQ(store.preferences.gridSize, 4);
    EXPECT_EQ(controller->gridSizeToSave(), 4);
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes.at(0).at(0).toInt(), 10);
    EXPECT_EQ(sizes.at(1).at(0).toInt(), 4);

    // Configured at 10 from the start: nothing to go back to.
    HotKeyController fresh(
        hotKeys, store.preferences, *store.manager, *capture, *engine, *dispatcher, pasteboards, workspace, kOwnId);
    store.preferences.gridSize = 10;
    // Called directly, since the fake service's registrations were made by the other controller.
    fresh.hotKeyPressed(HotKeyController::identifier(HotKey::T));
    EXPECT_EQ(store.preferences.gridSize, 10);
    EXPECT_EQ(fresh.gridSizeToSave(), 10);
}

TEST_F(HotKeyControllerTest, PressesWhileAModalWindowIsOpenOrOutsideTheTableDoNothing)
{
    setClipboards({textRecord(QStringLiteral("A")), textRecord(QStringLiteral("B"))});
    enableAll();
    // Left on the pasteboard to show that a press which is turned away does not even capture.
    pasteboards.general().writeItems({PasteboardItem {{QString(PasteboardTypes::PlainText), "unseen"}}});

    // Two separate states block the hotkeys: the preferences window here, and a modal function of
    // the engine below.
    controller->setPreferencesWindowOpen(true);
    for (const HotKey hotKey : PreferenceKeys::allHotKeys)
        press(hotKey);
    controller->setPreferencesWindowOpen(false);
    engine->beginModalFunction();
    for (const HotKey hotKey : PreferenceKeys::allHotKeys)
        press(hotKey);
    engine->endModalFunction();
    EXPECT_TRUE(received().isEmpty());
    // "unseen" is missing, and the delete hotkey has removed nothing.
    EXPECT_EQ(texts(clipboards()), list({"A", "B"}));
    EXPECT_FALSE(store.manager->suspendSaving());

    // An identifier of no hotkey only captures.
    controller->hotKeyPressed(0);
    controller->hotKeyPressed(10);
    EXPECT_TRUE(received().isEmpty());
    EXPECT_EQ(texts(clipboards()), list({"unseen", "A", "B"}));
}

TEST_F(HotKeyControllerTest, PasteHotKeysOnAnEmptySetPasteNothing)
{
    setClipboards({});
    enableAll();
    press(HotKey::P);
    press(HotKey::U);
    press(HotKey::C);
    // The append hotkey sends its copy stroke before it knows of any clipboard to append to. With
    // nothing copied, the set stays empty, and the two paste hotkeys send no stroke.
    EXPECT_EQ(received(), list({"copy"}));
    EXPECT_TRUE(clipboards().isEmpty());
}

} // namespace
} // namespace quillbox::test
