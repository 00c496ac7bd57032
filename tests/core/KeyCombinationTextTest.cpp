#include "core/keys/KeyCombinationText.h"

#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

constexpr quint32 Command = HotKeyModifiers::Command;
constexpr quint32 Option = HotKeyModifiers::Option;
constexpr quint32 Control = HotKeyModifiers::Control;
constexpr quint32 Shift = HotKeyModifiers::Shift;

TEST(KeyCombinationText, NamesCombinationsAsTheLinuxDesktopDoes)
{
    struct Case
    {
        quint32 modifiers;
        int keyCode;
        QString layoutName;
        QString expected;
    };
    const Case cases[] = {
        // Command is Ctrl, Option is Alt, Control is Super; Linux order.
        {Control | Shift | Option | Command, KeyCodes::V, {}, QStringLiteral("Ctrl+Alt+Shift+Super+V")},
        {Command, 44, {}, QStringLiteral("Ctrl+/")},
        {Command | Option, 50, {}, QStringLiteral("Ctrl+Alt+`")},
        {0, 96, {}, QStringLiteral("F5")},
        {Shift, KeyCodes::Return, {}, QStringLiteral("Shift+Return")},
        {Option, 116, {}, QStringLiteral("Alt+Page Up")},
        {Command, 83, {}, QStringLiteral("Ctrl+Num 1")},
        // The layout's name for the key wins, capitalised as printed on it.
        {Command, 44, QStringLiteral("-"), QStringLiteral("Ctrl+-")},
        {Command, KeyCodes::A, QStringLiteral("q"), QStringLiteral("Ctrl+Q")},
        {Command, 27, QStringLiteral("\u00df"), QStringLiteral("Ctrl+\u00df")},
        // Bits that are no modifier are ignored; a code without a name still shows.
        {Command | 1, 10, {}, QStringLiteral("Ctrl+Key 10")},
        {Command, KeyCodes::None, {}, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyCombinationText::combination(c.modifiers, c.keyCode, c.layoutName), c.expected) << c.keyCode;

    EXPECT_EQ(KeyCombinationText::modifiers(0), QString());
    EXPECT_EQ(KeyCombinationText::modifiers(Option | Control), QStringLiteral("Alt+Super"));
}

} // namespace
