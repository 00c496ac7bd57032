/*
 * Checks that simulated key strokes are not distorted by modifier keys the user is still holding.
 * The fixture builds a hotkey controller on top of the paste fixture's engine, dispatcher and fake
 * keyboard, and the tests start an action by a hotkey, by choosing a clipboard or by calling the
 * engine. The fake keyboard logs what arrives, with "release" and "restore" around output that
 * needed the modifiers up. Waiting goes through recorded sleeps, so the tests can check its length
 * without spending the time.
 */
#include "PasteFixture.h"
#include "core/functions/FunctionNames.h"
#include "core/hotkeys/HotKeyController.h"
#include "platform/fake/FakeHotKeys.h"

namespace quillbox::test {
namespace {

using PreferenceKeys::HotKey;
namespace Names = FunctionNames;

constexpr quint64 Shift = ModifierFlags::Shift;
constexpr quint64 Command = ModifierFlags::Command;
constexpr quint64 Option = ModifierFlags::Option;

/// The dispatcher and the hotkeys while the user still holds modifier keys:
/// those of the hotkey just pressed, or of the click that chose a function.
class HeldModifiersTest : public PasteFixture
{
public:
    // The base must be set up first, since the controller takes its store, capture, engine and
    // dispatcher.
    void SetUp() override
    {
        PasteFixture::SetUp();
        controller = std::make_unique<HotKeyController>(hotKeys, store.preferences, *store.manager, *capture, *engine,
            *dispatcher, pasteboards, workspace, QStringLiteral("Quillbox"));
        for (const HotKey hotKey : {HotKey::P, HotKey::C, HotKey::U}) {
            const auto members = PreferenceValues::hotKeyMembers(hotKey);
            store.preferences.*members.enable = true;
            store.preferences.*members.code = keyOf(hotKey);
            store.preferences.*members.modifierFlags = static_cast<int>(HotKeyModifiers::Command);
        }
        // Fatal, because a hotkey that was not registered would make the later presses fail for a
        // misleading reason.
        ASSERT_EQ(controller->registerHotKeys(), 3);
        setClipboards({typedRecord(QStringLiteral("hello"), 4)});
    }
    // Gives each hotkey a key code of its own, so that a press cannot reach another one.
    static int keyOf(HotKey hotKey) { return 10 + static_cast<int>(hotKey); }
    void press(HotKey hotKey) { ASSERT_TRUE(hotKeys.press(keyOf(hotKey), HotKeyModifiers::Command)); }

    // Declared before the controller, which is built on it: members are destroyed in reverse
    // order, so the controller goes first.
    FakeHotKeys hotKeys;
    std::unique_ptr<HotKeyController> controller;
};

TEST_F(HeldModifiersTest, KeySequencesGoOutAsTextWithTheHeldModifiersReleasedAndPressedAgain)
{
    struct Row
    {
        const char *name;
        quint64 held;
        // Receives the fixture as an argument, so the rows need not capture it.
        std::function<void(HeldModifiersTest &)> act;
        QStringList received;
    };
    // The inner lambda holds a copy of the function name, because it runs in the loop, long after
    // this call has returned.
    const auto choose = [](const QString &function) {
        return [function](HeldModifiersTest &t) { t.dispatcher->clipboardChosenAtIndex(0, function); };
    };
    const Row rows[] = {
        {"typed from the grid with Ctrl held", Command, choose(QString(Names::TypeAsUnformattedText)),
            list({"release", "type:hello", "restore"})},
        {"pasted from the grid with Alt held", Option, choose(QString(Names::PasteAsUnformattedText)),
            list({"release", "paste:hello", "restore"})},
        // Ctrl held over Ctrl+V is still Ctrl+V: nothing to release.
        {"pasted from the grid with Ctrl held", Command, choose(QString(Names::PasteAsUnformattedText)),
            list({"paste:hello"})},
        {"typed by the paste hotkey with Ctrl+Alt held", Command | Option,
            [](HeldModifiersTest &t) {
                // With both defaults on, the row would not show which of them made the hotkey
                // type, so one is turned off.
                t.store.preferences.pasteTextClipboardsAsUnformattedByDefault = false;
                t.store.preferences.typeTextClipboardsByDefault = true;
                t.press(HotKey::P);
            },
            list({"release", "type:hello", "restore"})},
        {"copied by the copy hotkey with Shift held", Shift, [](HeldModifiersTest &t) { t.press(HotKey::C); },
            list({"release", "copy", "restore"})},
        {"pasted by the unformatted hotkey with Shift held", Shift, [](HeldModifiersTest &t) { t.press(HotKey::U); },
            list({"release", "paste:hello", "restore"})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The log, the typing preference and the clipboards are put back for each row, since an
        // earlier one may have changed them: the paste hotkey, for example, moves its clipboard to
        // the end.
        keys.received.clear();
        store.preferences.typeTextClipboardsByDefault = false;
        setClipboards({typedRecord(QStringLiteral("hello"), 4)});
        keys.holdModifiers(row.held);
        row.act(*this);
        EXPECT_EQ(keys.received, row.received);
        // The user has not let go, so the keyboard must end with the modifiers it started with.
        EXPECT_EQ(keys.heldModifierFlags(), row.held) << "the user's keys are down again";
    }
}

TEST_F(HeldModifiersTest, FieldsAreSplitWithOneReleaseForTheWholeSequence)
{
    setClipboards({typedRecord(QStringLiteral("555-123-4567"), 1)});
    keys.holdModifiers(Shift);
    dispatcher->clipboardChosenAtIndex(0, QString(Names::PasteAsSeparate));
    // Three pastes and two Tabs lie between one release and one restore. Restoring between the
    // steps would put Shift back down in the middle of the sequence.
    EXPECT_EQ(keys.received, list({"release", "paste:555", "tab", "paste:123", "tab", "paste:4567", "restore"}));
}

TEST_F(HeldModifiersTest, KeysThatCannotBeReleasedStopTheSequenceRatherThanActAsShortcuts)
{
    // Held on the user's own keyboard past the wait: typing "hello" would be Ctrl+H, Ctrl+E...
    keys.setHeldModifiersReleasable(false);
    keys.holdModifiers(Command);
    dispatcher->clipboardChosenAtIndex(0, QString(Names::TypeAsUnformattedText));
    EXPECT_TRUE(keys.received.isEmpty()) << qPrintable(keys.received.join(u','));
    // The engine gives up after exactly the wait limit, having sent nothing.
    EXPECT_EQ(sleptInTotal(), PasteEngine::ModifierWaitLimit);
    EXPECT_EQ(keys.heldModifierFlags(), Command);
}

TEST_F(HeldModifiersTest, ReleasedKeysArePressedAgainWhenTheSequenceFails)
{
    keys.setCanPostEvents(false);
    keys.holdModifiers(Command | Shift);
    engine->typeString(QStringLiteral("hello"));
    engine->tab();
    // The text and the Tab are lost, as nothing can be posted, but each call still closes its own
    // release with a restore. Otherwise the user's Ctrl and Shift would seem to be up.
    EXPECT_EQ(keys.received, list({"release", "restore", "release", "restore"}));
    EXPECT_EQ(keys.heldModifierFlags(), Command | Shift);
}

TEST_F(HeldModifiersTest, KeysLetGoDuringTheWaitAreNotTouched)
{
    // The keys count as held for three polls and then as up.
    keys.holdModifiers(Option, 3);
    engine->typeString(QStringLiteral("hello"));
    EXPECT_EQ(keys.received, list({"type:hello"}));
    // Three polls were enough, so the engine went on without using up the limit, and no release or
    // restore was needed.
    EXPECT_EQ(sleptInTotal(), 3 * PasteEngine::ModifierPollInterval);
}

} // namespace
} // namespace quillbox::test
