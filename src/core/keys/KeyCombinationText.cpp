#include "core/keys/KeyCombinationText.h"

#include "platform/KeyCodes.h"

#include <utility>

namespace quillbox::KeyCombinationText {

namespace {

// What each virtual key code's key shows on a US layout: the keysym it types
// there, as the X11 backend maps it.
constexpr std::pair<int, const char *> kKeyNames[] = {
    {0, "A"},
    {1, "S"},
    {2, "D"},
    {3, "F"},
    {4, "H"},
    {5, "G"},
    {6, "Z"},
    {7, "X"},
    {8, "C"},
    {9, "V"},
    {11, "B"},
    {12, "Q"},
    {13, "W"},
    {14, "E"},
    {15, "R"},
    {16, "Y"},
    {17, "T"},
    {18, "1"},
    {19, "2"},
    {20, "3"},
    {21, "4"},
    {22, "6"},
    {23, "5"},
    {24, "="},
    {25, "9"},
    {26, "7"},
    {27, "-"},
    {28, "8"},
    {29, "0"},
    {30, "]"},
    {31, "O"},
    {32, "U"},
    {33, "["},
    {34, "I"},
    {35, "P"},
    {36, "Return"},
    {37, "L"},
    {38, "J"},
    {39, "'"},
    {40, "K"},
    {41, ";"},
    {42, "\\"},
    {43, ","},
    {44, "/"},
    {45, "N"},
    {46, "M"},
    {47, "."},
    {48, "Tab"},
    {49, "Space"},
    {50, "`"},
    {51, "Backspace"},
    {53, "Escape"},
    {54, "Ctrl"},
    {55, "Ctrl"},
    {56, "Shift"},
    {57, "Caps Lock"},
    {58, "Alt"},
    {59, "Super"},
    {60, "Shift"},
    {61, "Alt"},
    {62, "Super"},
    {64, "F17"},
    {65, "Num ."},
    {67, "Num *"},
    {69, "Num +"},
    {71, "Clear"},
    {72, "Volume Up"},
    {73, "Volume Down"},
    {74, "Mute"},
    {75, "Num /"},
    {76, "Enter"},
    {78, "Num -"},
    {79, "F18"},
    {80, "F19"},
    {81, "Num ="},
    {82, "Num 0"},
    {83, "Num 1"},
    {84, "Num 2"},
    {85, "Num 3"},
    {86, "Num 4"},
    {87, "Num 5"},
    {88, "Num 6"},
    {89, "Num 7"},
    {90, "F20"},
    {91, "Num 8"},
    {92, "Num 9"},
    {96, "F5"},
    {97, "F6"},
    {98, "F7"},
    {99, "F3"},
    {100, "F8"},
    {101, "F9"},
    {103, "F11"},
    {105, "F13"},
    {106, "F16"},
    {107, "F14"},
    {109, "F10"},
    {111, "F12"},
    {113, "F15"},
    {114, "Insert"},
    {115, "Home"},
    {116, "Page Up"},
    {117, "Delete"},
    {118, "F4"},
    {119, "End"},
    {120, "F2"},
    {121, "Page Down"},
    {122, "F1"},
    {123, "Left"},
    {124, "Right"},
    {125, "Down"},
    {126, "Up"},
};

} // namespace

QString modifiers(quint32 hotKeyModifiers)
{
    static constexpr std::pair<quint32, QLatin1StringView> Names[] = {
        {HotKeyModifiers::Command, QLatin1StringView("Ctrl")},
        {HotKeyModifiers::Option, QLatin1StringView("Alt")},
        {HotKeyModifiers::Shift, QLatin1StringView("Shift")},
        {HotKeyModifiers::Control, QLatin1StringView("Super")},
    };
    QString text;
    for (const auto &[flag, name] : Names) {
        if ((hotKeyModifiers & flag) == 0)
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('+');
        text += name;
    }
    return text;
}

QString key(int keyCode, const QString &layoutName)
{
    if (keyCode == KeyCodes::None)
        return {};
    // One character at a time, so that a letter without a one-letter capital
    // (ß) keeps its own form.
    if (layoutName.size() == 1)
        return QString(layoutName.front().toUpper());
    if (!layoutName.isEmpty())
        return layoutName;
    for (const auto &[code, name] : kKeyNames) {
        if (code == keyCode)
            return QString::fromUtf8(name);
    }
    return QStringLiteral("Key %1").arg(keyCode);
}

int keyCode(const QString &name)
{
    for (const auto &[code, keyName] : kKeyNames) {
        if (name.compare(QString::fromUtf8(keyName), Qt::CaseInsensitive) == 0)
            return code;
    }
    return KeyCodes::None;
}

QString combination(quint32 hotKeyModifiers, int keyCode, const QString &layoutName)
{
    const QString keyText = key(keyCode, layoutName);
    if (keyText.isEmpty())
        return {};
    const QString modifierText = modifiers(hotKeyModifiers);
    return modifierText.isEmpty() ? keyText : modifierText + QLatin1Char('+') + keyText;
}

} // namespace quillbox::KeyCombinationText
