/*
 * Checks the translation between stored key codes, X keysyms, characters and modifier masks,
 * without needing an X server. Most tests go through a list of pairs and look up both directions,
 * since a hotkey or a posted key has to come back as the key it started from. Others walk the
 * whole key code range or the shared key table, so rows missing from the spot checks are covered
 * too.
 */
#include "platform/x11/X11KeyCodeMap.h"

#include "platform/KeyCodeTable.h"
#include "platform/KeyCodes.h"

#include <QString>

#include <gtest/gtest.h>

#include <X11/X.h>
// X.h's None would swallow KeyCodes::None.
#undef None
#include <X11/keysym.h>

using namespace quillbox;

namespace {

// Pairs a key code with the keysym it must give. Note that KeyCodes::Delete goes with
// XK_BackSpace, while XK_Delete belongs to code 117.
struct KeyCase
{
    int keyCode;
    quint32 keysym;
};

// Spot checks across the table's kinds of keys: the codes stored preferences use.
constexpr KeyCase kKeys[] = {
    {0, XK_a},
    {1, XK_s},
    {6, XK_z},
    {KeyCodes::C, XK_c},
    {KeyCodes::V, XK_v},
    {16, XK_y},
    {17, XK_t},
    {18, XK_1},
    {22, XK_6},
    {23, XK_5},
    {29, XK_0},
    {44, XK_slash},
    {50, XK_grave},
    {KeyCodes::Return, XK_Return},
    {KeyCodes::Tab, XK_Tab},
    {KeyCodes::Space, XK_space},
    {KeyCodes::Delete, XK_BackSpace},
    {KeyCodes::Escape, XK_Escape},
    {117, XK_Delete},
    {122, XK_F1},
    {120, XK_F2},
    {111, XK_F12},
    {82, XK_KP_0},
    {76, XK_KP_Enter},
    {KeyCodes::LeftArrow, XK_Left},
    {KeyCodes::RightArrow, XK_Right},
    {KeyCodes::DownArrow, XK_Down},
    {KeyCodes::UpArrow, XK_Up},
};

TEST(X11KeyCodeMap, KeyCodesAndKeysymsTranslateBothWays)
{
    for (const auto &[keyCode, keysym] : kKeys) {
        SCOPED_TRACE(keyCode);
        EXPECT_EQ(X11KeyCodeMap::keysymForKeyCode(keyCode), keysym);
        EXPECT_EQ(X11KeyCodeMap::keyCodeForKeysym(keysym), keyCode);
    }
}

TEST(X11KeyCodeMap, EveryKeysymHasOneKeyCode)
{
    // If two codes shared a keysym, the reverse lookup could return only one of them and the other
    // would fail here. Codes without a key are passed over.
    for (int code = 0; code < 128; ++code) {
        if (const auto keysym = X11KeyCodeMap::keysymForKeyCode(code)) {
            EXPECT_EQ(X11KeyCodeMap::keyCodeForKeysym(*keysym), code) << code;
        }
    }
}

// The names the user reads and the keysyms posted come from one table: a
// row whose name and keysym name different keys would paste with one key
// and show another.
TEST(X11KeyCodeMap, EveryKeyIsNamedAfterWhatItTypes)
{
    for (const KeyCodeTable::Key &key : KeyCodeTable::keys()) {
        // Keys that type nothing, and the space, have names that cannot be compared with a
        // character.
        const auto character = X11KeyCodeMap::characterForKeysym(key.keysym);
        if (!character || *character == U' ')
            continue;
        // The length of 1 is needed because a single code point has no terminator. For XK_a the
        // typed text becomes "A"; a key typing 0 may be named "0" or "Num 0".
        const QString typed = QString::fromUcs4(&*character, 1).toUpper();
        const QString name = QString::fromUtf8(key.name);
        EXPECT_TRUE(name == typed || name == QStringLiteral("Num ") + typed) << key.keyCode << " " << key.name;
    }
}

TEST(X11KeyCodeMap, UnknownCodesAndUpperCaseLetters)
{
    EXPECT_FALSE(X11KeyCodeMap::keysymForKeyCode(KeyCodes::None));
    EXPECT_FALSE(X11KeyCodeMap::keysymForKeyCode(10));
    EXPECT_FALSE(X11KeyCodeMap::keysymForKeyCode(200));
    // Both cases of a letter lead to the same key, though the forward lookup gives the lower-case
    // keysym. A character without a key in the table gives KeyCodes::None instead.
    EXPECT_EQ(X11KeyCodeMap::keyCodeForKeysym(XK_V), KeyCodes::V);
    EXPECT_EQ(X11KeyCodeMap::keyCodeForKeysym(XK_eacute), KeyCodes::None);
}

TEST(X11KeyCodeMap, CharactersAndKeysyms)
{
    struct Case
    {
        char32_t character;
        quint32 keysym;
    };
    // Latin-1 characters are their own keysyms and the euro has a named one. Others are 0x1000000
    // plus the code point: U+65E5 gives 0x10065e5, and U+1F600 gives 0x101f600, beyond 16 bits.
    constexpr Case cases[] = {
        {U'a', XK_a},
        {U'V', XK_V},
        {U' ', XK_space},
        {U'é', XK_eacute},
        {U'ñ', XK_ntilde},
        {U'€', XK_EuroSign},
        {U'日', 0x10065e5},
        {U'😀', 0x101f600},
    };
    for (const auto &[character, keysym] : cases) {
        SCOPED_TRACE(static_cast<uint>(character));
        EXPECT_EQ(X11KeyCodeMap::keysymForCharacter(character), keysym);
        EXPECT_EQ(X11KeyCodeMap::characterForKeysym(keysym), character);
    }
    // Control characters from both ranges, and DEL between them, have no keysym here; 0 is X's
    // NoSymbol.
    for (const char32_t control : {U'\0', U'\n', U'\t', U'\x7f', U'\x85'})
        EXPECT_EQ(X11KeyCodeMap::keysymForCharacter(control), 0u);
    EXPECT_FALSE(X11KeyCodeMap::characterForKeysym(XK_F1));
    EXPECT_FALSE(X11KeyCodeMap::characterForKeysym(XK_Return));
}

TEST(X11KeyCodeMap, ModifierFlags)
{
    using namespace ModifierFlags;
    struct Case
    {
        quint64 flags;
        unsigned mask;
    };
    // Command becomes Ctrl and Control becomes Mod4, so the two must not be swapped in either
    // direction. The last row checks that the bits combine.
    constexpr Case cases[] = {
        {0, 0},
        {Command, ControlMask},
        {Option, Mod1Mask},
        {Control, Mod4Mask},
        {Shift, ShiftMask},
        {Command | Shift | Option | Control, ControlMask | ShiftMask | Mod1Mask | Mod4Mask},
    };
    for (const auto &[flags, mask] : cases) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(X11KeyCodeMap::modifierMaskForFlags(flags), mask);
        EXPECT_EQ(X11KeyCodeMap::flagsForModifierMask(mask), flags);
    }
    // Caps Lock is reported, Num Lock (Mod2) and mouse buttons are not; device bits are not posted.
    EXPECT_EQ(X11KeyCodeMap::flagsForModifierMask(LockMask | Mod2Mask | Button1Mask), AlphaShift);
    EXPECT_EQ(X11KeyCodeMap::modifierMaskForFlags(AlphaShift | NumericPad | Function), 0);
}

TEST(X11KeyCodeMap, HotKeyModifiers)
{
    using namespace HotKeyModifiers;
    // Hotkey modifiers use other bit values than the event flags above and have their own
    // translation, but must reach the same X masks.
    EXPECT_EQ(X11KeyCodeMap::modifierMaskForHotKeyModifiers(Command), ControlMask);
    EXPECT_EQ(X11KeyCodeMap::modifierMaskForHotKeyModifiers(Shift), ShiftMask);
    EXPECT_EQ(X11KeyCodeMap::modifierMaskForHotKeyModifiers(Option), Mod1Mask);
    EXPECT_EQ(X11KeyCodeMap::modifierMaskForHotKeyModifiers(Control), Mod4Mask);
    EXPECT_EQ(X11KeyCodeMap::modifierMaskForHotKeyModifiers(Command | Shift | Option | Control),
        ControlMask | ShiftMask | Mod1Mask | Mod4Mask);
    // Other Carbon bits (such as Caps Lock, 1024) grab nothing extra.
    EXPECT_EQ(X11KeyCodeMap::modifierMaskForHotKeyModifiers(1024), 0);
}

} // namespace
