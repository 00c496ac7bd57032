/*
 * Maps a hotkey to pointers to its three members, which a caller applies to a PreferenceValues
 * object to read or write them.
 */
#include "core/preferences/PreferenceValues.h"

namespace quillbox {

PreferenceValues::HotKeyMembers PreferenceValues::hotKeyMembers(PreferenceKeys::HotKey hotKey)
{
    using P = PreferenceValues;
    using HotKey = PreferenceKeys::HotKey;
    switch (hotKey) {
    case HotKey::Main:
        // Code and flags share one pointer type, so swapping them would still compile.
        return {&P::hotKeyEnable, &P::hotKeyCode, &P::hotKeyModifierFlags};
    case HotKey::P:
        return {&P::pHotKeyEnable, &P::pHotKeyCode, &P::pHotKeyModifierFlags};
    case HotKey::N:
        return {&P::nHotKeyEnable, &P::nHotKeyCode, &P::nHotKeyModifierFlags};
    case HotKey::C:
        return {&P::cHotKeyEnable, &P::cHotKeyCode, &P::cHotKeyModifierFlags};
    case HotKey::D:
        return {&P::dHotKeyEnable, &P::dHotKeyCode, &P::dHotKeyModifierFlags};
    case HotKey::U:
        return {&P::uHotKeyEnable, &P::uHotKeyCode, &P::uHotKeyModifierFlags};
    case HotKey::T:
        return {&P::tHotKeyEnable, &P::tHotKeyCode, &P::tHotKeyModifierFlags};
    case HotKey::S:
        return {&P::sHotKeyEnable, &P::sHotKeyCode, &P::sHotKeyModifierFlags};
    // F breaks to the last return, which also serves values outside the enumerators, so every path
    // returns members.
    case HotKey::F:
        break;
    }
    return {&P::fHotKeyEnable, &P::fHotKeyCode, &P::fHotKeyModifierFlags};
}

} // namespace quillbox
