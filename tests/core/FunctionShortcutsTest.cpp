/*
 * Checks the table that assigns modifier combinations to paste functions. The tests look up
 * functions by held modifiers and match type, ask which combination opens the menu, convert stored
 * lists of numbers to the current length, and read the names and help line shown to the user. Most
 * of them run against two presets, defaults() and formerDefaults(), and against a table without
 * assignments, which stands for a user who has set nothing.
 */
#include "core/functions/FunctionShortcuts.h"

#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// Flags as they arrive with an event, widened to 64 bits so that they can be combined with each
// other and with further bits. The table's own masks, such as FunctionShortcuts::ShiftMask, are
// what setShortcut() takes.
constexpr quint64 Command = ModifierFlags::Command;
constexpr quint64 Option = ModifierFlags::Option;
constexpr quint64 Control = ModifierFlags::Control;
constexpr quint64 Shift = ModifierFlags::Shift;
constexpr quint64 CapsLock = ModifierFlags::AlphaShift;

TEST(FunctionShortcuts, ChoosesTheFunctionForModifiersAndMatchType)
{
    // Besides the former default table: Shift on three rows with overlapping
    // types, and Super+Shift on "Lock", which accepts every clipboard.
    FunctionShortcuts shared = FunctionShortcuts::formerDefaults();
    // These three rows share Shift, so the match type has to decide. Type 8 is claimed by more
    // than one of them and goes to the first; type 6 is left to the last.
    shared.setShortcut(PasteFunction::PasteAsUnformattedText, FunctionShortcuts::ShiftMask);
    shared.setShortcut(PasteFunction::GoToUrl, FunctionShortcuts::ShiftMask);
    shared.setShortcut(PasteFunction::CreateMultipleClipboards, FunctionShortcuts::ShiftMask);
    shared.setShortcut(PasteFunction::Lock, FunctionShortcuts::ControlMask | FunctionShortcuts::ShiftMask);

    struct Case
    {
        const char *what;
        // A reference, so the tables used by the rows are named locals that live as long as the
        // array.
        const FunctionShortcuts &table;
        quint64 flags;
        int matchType;
        // nullopt means that nothing is to be done, which differs from the plain "Paste" given
        // when no modifier is held.
        std::optional<QString> expected;
    };
    const FunctionShortcuts defaults = FunctionShortcuts::defaults();
    const FunctionShortcuts former = FunctionShortcuts::formerDefaults();
    // Shows that a press without modifiers is answered before the table is consulted: it pastes
    // even when no row is assigned.
    const FunctionShortcuts empty;
    // Bits that are not one of the four modifiers are dropped before the comparison. Caps Lock
    // alone therefore counts as no modifier and pastes, and Command with Caps Lock and the number
    // pad bit still equals Command. A combination that matches a row whose types do not include
    // the clipboard's yields nothing instead of falling back to "Paste".
    const Case cases[] = {
        {"no modifiers pastes", defaults, 0, 0, QStringLiteral("Paste")},
        {"no modifiers pastes with an empty table", empty, 0, 5, QStringLiteral("Paste")},
        {"Ctrl on a number", defaults, Command, 1, QStringLiteral("Paste As Separate")},
        {"Shift on a number", defaults, Shift, 1, QStringLiteral("Together")},
        {"Ctrl on an image", defaults, Command, 0, std::nullopt},
        {"-1 to -1 is an empty range", defaults, Command, -1, std::nullopt},
        {"Shift on words", defaults, Shift, 3, std::nullopt},
        {"Ctrl+Shift on files", defaults, Command | Shift, -2, QStringLiteral("Delete")},
        {"Alt is on no default row", defaults, Option, 1, std::nullopt},
        {"Super is on no default row", defaults, Control, 1, std::nullopt},
        {"formerly Alt on a number", former, Option, 1, QStringLiteral("Together")},
        {"the menu row is never chosen", former, Control, 0, std::nullopt},
        {"unassigned combination", former, Shift, 1, std::nullopt},
        {"latched Caps Lock alone still pastes", defaults, CapsLock, 4, QStringLiteral("Paste")},
        {"Caps Lock does not hide Command", defaults, Command | CapsLock | ModifierFlags::NumericPad, 1,
            QStringLiteral("Paste As Separate")},
        {"low 16 bits are ignored", defaults, Command | 0x108, 1, QStringLiteral("Paste As Separate")},
        {"lower row wins where both apply", shared, Shift, 8, QStringLiteral("Paste As Unformatted Text")},
        {"later row keeps the types only it takes", shared, Shift, 6, QStringLiteral("Create Multiple Clipboards")},
        {"no sharing row takes images", shared, Shift, 0, std::nullopt},
        {"Lock acts on files", shared, Control | Shift, -2, QStringLiteral("Lock")},
        {"Lock acts on URLs", shared, Control | Shift, 8, QStringLiteral("Lock")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.table.functionForKeyModifiers(c.flags, c.matchType), c.expected);
    }
}

// The whole set of held modifiers must equal the menu's entry: one more modifier spoils the match,
// while Caps Lock does not count.
TEST(FunctionShortcuts, OpensMenuOnlyForItsExactCombination)
{
    const FunctionShortcuts former = FunctionShortcuts::formerDefaults();
    EXPECT_TRUE(former.opensMenu(Control));
    EXPECT_TRUE(former.opensMenu(Control | CapsLock));
    EXPECT_FALSE(former.opensMenu(Control | Shift));
    EXPECT_FALSE(former.opensMenu(0));
    // A zero entry means "not assigned". If it were compared like the others, a click without
    // modifiers would open the menu.
    EXPECT_FALSE(FunctionShortcuts().opensMenu(0));
    // By default only the right button opens it.
    for (const quint64 held : {quint64(0), Control, Option, Command, Shift})
        EXPECT_FALSE(FunctionShortcuts::defaults().opensMenu(held)) << held;
}

// Lists of other lengths are brought to thirteen entries, where the position of an entry says
// which function it belongs to.
TEST(FunctionShortcuts, BringsStoredListsToThirteenEntries)
{
    struct Case
    {
        const char *what;
        QList<quint64> stored;
        QList<quint64> expected;
    };
    // Seven entries get a zero inserted at index 4, which moves 5, 6 and 7 to indexes 5 to 7, and
    // are then filled up with zeros. Other short lists are filled at the end, and longer ones lose
    // what follows the thirteenth entry.
    const Case cases[] = {
        {"seven entries predate the address row", {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 0, 5, 6, 7, 0, 0, 0, 0, 0}},
        {"twelve entries", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}},
        {"empty", {}, QList<quint64>(13, 0)},
        {"thirteen kept", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"extra entries dropped", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FunctionShortcuts::fromStored(c.stored).toStored(), c.expected);
    }
    // Index 2 is the separate paste, 3 the joined one and 7 Delete, whose value combines the other
    // two: 0x100100 | 0x20200 = 0x120300. The parentheses keep the commas of the list from
    // splitting the macro's arguments.
    EXPECT_EQ(FunctionShortcuts::defaults().toStored(),
        (QList<quint64> {0, 0, 0x100100, 0x20200, 0, 0, 0, 0x120300, 0, 0, 0, 0, 0}));
    EXPECT_EQ(FunctionShortcuts::formerDefaults().toStored(),
        (QList<quint64> {0x41000, 0, 0x100100, 0x80800, 0, 0, 0, 0x180900, 0, 0, 0, 0, 0}));
}

TEST(FunctionShortcuts, NamesModifiersForDisplay)
{
    struct Case
    {
        quint64 mask;
        QString expected;
    };
    // The names come in the fixed order Ctrl, Alt, Shift, Super, whatever the order of the masks.
    // The command mask is shown as Ctrl and the control mask as Super.
    const Case cases[] = {
        {FunctionShortcuts::ControlMask | FunctionShortcuts::ShiftMask, QStringLiteral("Shift+Super")},
        {FunctionShortcuts::OptionMask | FunctionShortcuts::CommandMask, QStringLiteral("Ctrl+Alt")},
        {FunctionShortcuts::ShiftMask | FunctionShortcuts::ControlMask | FunctionShortcuts::OptionMask |
                FunctionShortcuts::CommandMask,
            QStringLiteral("Ctrl+Alt+Shift+Super")},
        {0, QString()},
    };
    for (const Case &c : cases) {
        // A new table for each row, so no earlier mask remains. Print merely carries the mask; its
        // name plays no part in the result.
        FunctionShortcuts table;
        table.setShortcut(PasteFunction::Print, c.mask);
        EXPECT_EQ(table.humanReadableModifiersForFunction(PasteFunction::Print), c.expected) << c.mask;
    }
}

TEST(FunctionShortcuts, BuildsTheHelpLine)
{
    // The defaults name only keys window managers leave to applications.
    EXPECT_EQ(FunctionShortcuts::defaults().modifiersHelpString(),
        QStringLiteral("\u00a0Paste\u00a0Separate:Ctrl\u00a0 "
                       "\u00a0Paste\u00a0Together:Shift\u00a0 "
                       "\u00a0Delete:Ctrl+Shift\u00a0 "));
    // The entries follow the table's order, and unassigned rows are left out. No-break spaces hold
    // an entry together, so a line can wrap only at the ordinary space after it.
    EXPECT_EQ(FunctionShortcuts::formerDefaults().modifiersHelpString(),
        QStringLiteral("\u00a0Menu:Super\u00a0 "
                       "\u00a0Paste\u00a0Separate:Ctrl\u00a0 "
                       "\u00a0Paste\u00a0Together:Alt\u00a0 "
                       "\u00a0Delete:Ctrl+Alt\u00a0 "));
    EXPECT_EQ(FunctionShortcuts().modifiersHelpString(), QString());
}

} // namespace
