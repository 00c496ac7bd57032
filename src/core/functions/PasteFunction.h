#pragma once

#include <QString>

#include <array>
#include <optional>

namespace quillbox {

/// A row of the paste-function table: the functions a modifier combination
/// can choose (see FunctionShortcuts) and that the grid's help line names.
/// The values are the row numbers, which are also the positions in the
/// stored "shortcuts" list, so they must never be renumbered.
enum class PasteFunction : int {
    Menu = 0,
    PasteAsUnformattedText = 1,
    PasteAsSeparate = 2,
    Together = 3,
    PasteAsAddress = 4,
    Lock = 5,
    Unlock = 6,
    Delete = 7,
    GoToUrl = 8,
    PasteAsTinyUrl = 9,
    CreateMultipleClipboards = 10,
    Print = 11,
    TypeAsUnformattedText = 12,
};

namespace PasteFunctions {

inline constexpr int Count = 13;

/// Every row in table order.
[[nodiscard]] const std::array<PasteFunction, Count> &all();

/// The row at \a index, or std::nullopt outside 0 to 12.
[[nodiscard]] std::optional<PasteFunction> fromIndex(qsizetype index);

/// The name passed to the dispatcher (see FunctionNames).
[[nodiscard]] QString functionName(PasteFunction function);

/// The short name of the grid's help line. Words are joined by no-break
/// spaces so the line never wraps inside a name ("Create Multiple
/// Clipboards" excepted).
[[nodiscard]] QString helpFunction(PasteFunction function);

/// Whether \a function applies to clipboards of \a matchType (-2 to 8).
/// "Menu" claims only non-text content, but it is never chosen this way.
[[nodiscard]] bool appliesTo(PasteFunction function, int matchType);

} // namespace PasteFunctions

} // namespace quillbox
