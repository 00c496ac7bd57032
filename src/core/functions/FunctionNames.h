#pragma once

#include <QLatin1StringView>

namespace quillbox::FunctionNames {

// The names of every action on clipboards. They travel as plain strings
// because most of them arrive as menu entry titles; the dispatcher matches
// them exactly, or by the prefix or suffix marked below. Spell them only here.

inline constexpr QLatin1StringView Paste {"Paste"};
inline constexpr QLatin1StringView PasteAsIs {"Paste As Is"};
inline constexpr QLatin1StringView PasteAsUnformattedText {"Paste As Unformatted Text"};
inline constexpr QLatin1StringView TypeAsUnformattedText {"Type As Unformatted Text"};

/// Prefix: every name beginning with it pastes the fields one by one.
inline constexpr QLatin1StringView PasteAsSeparate {"Paste As Separate"};
inline constexpr QLatin1StringView PasteAsSeparateFields {"Paste As Separate Fields"};
inline constexpr QLatin1StringView PasteAsSeparateWords {"Paste As Separate Words"};
/// Suffix: every name ending with it pastes the fields joined into one text.
inline constexpr QLatin1StringView Together {"Together"};
inline constexpr QLatin1StringView PasteDigitsTogether {"Paste Digits Together"};
inline constexpr QLatin1StringView PasteFieldsTogether {"Paste Fields Together"};
/// Suffix: every name ending with it fills address fields.
inline constexpr QLatin1StringView Address {"Address"};
inline constexpr QLatin1StringView PasteAsAddress {"Paste As Address"};

inline constexpr QLatin1StringView GoToUrl {"Go To URL"};
inline constexpr QLatin1StringView GoToAllUrls {"Go To All URLs"};
inline constexpr QLatin1StringView PasteAsTinyUrl {"Paste As TinyURL"};

inline constexpr QLatin1StringView CreateMultipleClipboards {"Create Multiple Clipboards"};
inline constexpr QLatin1StringView Print {"Print..."};
inline constexpr QLatin1StringView Export {"Export..."};
inline constexpr QLatin1StringView Edit {"Edit..."};
inline constexpr QLatin1StringView MakeACopy {"Make A Copy"};

inline constexpr QLatin1StringView Lock {"Lock"};
inline constexpr QLatin1StringView Unlock {"Unlock"};
/// Shown instead of "Lock" when no place is left; always disabled.
inline constexpr QLatin1StringView CannotLockAllClipboards {"Cannot Lock All Clipboards"};
inline constexpr QLatin1StringView LockAllClipboards {"Lock All Clipboards"};
inline constexpr QLatin1StringView UnlockAllClipboards {"Unlock All Clipboards"};
inline constexpr QLatin1StringView Delete {"Delete"};
inline constexpr QLatin1StringView DeleteAllClipboards {"Delete All Clipboards"};
inline constexpr QLatin1StringView DeleteUnlockedClipboards {"Delete Unlocked Clipboards"};
inline constexpr QLatin1StringView Select {"Select"};

inline constexpr QLatin1StringView SearchAgainInAnotherSet {"Search Again In Another Set"};
inline constexpr QLatin1StringView Dismiss {"Dismiss"};
inline constexpr QLatin1StringView Tab {"Tab"};
/// Row 0 of the function table: its modifiers open a cell's function menu.
inline constexpr QLatin1StringView Menu {"Menu"};

/// Prefixes of the transfers; the target set's name follows them.
inline constexpr QLatin1StringView MoveToClipboardSet {"MoveToClipboardSet:"};
inline constexpr QLatin1StringView CopyToClipboardSet {"CopyToClipboardSet:"};

} // namespace quillbox::FunctionNames
