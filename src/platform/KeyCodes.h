#pragma once

#include <QtGlobal>

namespace quillbox {

/// Virtual key codes as stored in preferences and used by the paste engine.
/// Backends translate them to and from their native key codes.
namespace KeyCodes {
inline constexpr int None = -1;
inline constexpr int A = 0;
inline constexpr int C = 8;
inline constexpr int V = 9;
inline constexpr int Return = 36;
inline constexpr int Tab = 48;
inline constexpr int Space = 49;
inline constexpr int Delete = 51;
inline constexpr int Escape = 53;
inline constexpr int Insert = 114; // Help on Apple keyboards
inline constexpr int LeftArrow = 123;
inline constexpr int RightArrow = 124;
inline constexpr int DownArrow = 125;
inline constexpr int UpArrow = 126;
} // namespace KeyCodes

/// Device-independent modifier flags of key and mouse events.
namespace ModifierFlags {
inline constexpr quint64 AlphaShift = 1u << 16; // Caps Lock
inline constexpr quint64 Shift = 1u << 17;
inline constexpr quint64 Control = 1u << 18;
inline constexpr quint64 Option = 1u << 19;
inline constexpr quint64 Command = 1u << 20;
inline constexpr quint64 NumericPad = 1u << 21;
inline constexpr quint64 Function = 1u << 23;
inline constexpr quint64 DeviceIndependentMask = 0xffff0000u;
} // namespace ModifierFlags

/// The classic modifier flags that hotkey preferences are stored in.
namespace HotKeyModifiers {
inline constexpr quint32 Command = 256;
inline constexpr quint32 Shift = 512;
inline constexpr quint32 Option = 2048;
inline constexpr quint32 Control = 4096;
} // namespace HotKeyModifiers

} // namespace quillbox
