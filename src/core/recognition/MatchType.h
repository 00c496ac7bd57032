#pragma once

#include <QtGlobal>

#include <optional>

namespace quillbox {

/// What a clipboard's content was recognised as. The integer values are stored
/// in records ("matchType") and in exported files, so they never change.
enum class MatchType : int {
    FinderItems = -2, ///< file names; set by capture, never recomputed
    ImageAndText = -1, ///< an item with image and text forms; treated as not text
    NotText = 0, ///< image, PDF, URL with a picture, unknown type; never recomputed
    Number = 1, ///< telephone-number-like digit groups
    MultipleFields = 2, ///< alphanumeric groups joined by hyphens
    MultipleWords = 3, ///< runs separated by spaces
    PlainText = 4, ///< text that matches nothing, or a text clipboard of several items
    Address3Lines = 5, ///< a 3-line postal address
    Address4Lines = 6, ///< a 4-line postal address
    MultipleItems = 7, ///< tokens separated by tabs or line breaks
    Url = 8, ///< text opened by a URL scheme
};

/// The stored integer of \a type.
[[nodiscard]] constexpr int toInt(MatchType type) noexcept
{
    return static_cast<int>(type);
}

/// The type stored as \a code, or std::nullopt for a code no version ever wrote
/// (a damaged or foreign record).
[[nodiscard]] constexpr std::optional<MatchType> matchTypeFromInt(qint64 code) noexcept
{
    if (code < toInt(MatchType::FinderItems) || code > toInt(MatchType::Url))
        return std::nullopt;
    return static_cast<MatchType>(code);
}

} // namespace quillbox
