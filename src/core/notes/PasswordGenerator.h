#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>

#include <cstddef>
#include <functional>
#include <optional>

namespace quillbox {

/// Random passwords for notes: every character class present, drawn from
/// the system's cryptographic random source.
namespace PasswordGenerator {

/// Lower-case letters (0-25), upper-case letters without I, O and U
/// (26-48), the digits 1 to 9 and 0 (49-58), symbols (59-70).
inline constexpr QLatin1StringView pwChars {"abcdefghijklmnopqrstuvwxyzABCDEFGHJKLMNPQRSTVWXYZ1234567890!-#$%+&()*[]"};
inline constexpr unsigned kLowerCount = 26;
inline constexpr unsigned kUpperCount = 23;
inline constexpr unsigned kDigitCount = 10;
inline constexpr unsigned kSymbolCount = 12;
/// The longest password; the length 0 asks for kDefaultLength.
inline constexpr unsigned kMaxLength = 47;
inline constexpr unsigned kDefaultLength = 8;

/// Fills the buffer with random bytes; false when the source failed.
using RandomSource = std::function<bool(void *buffer, std::size_t size)>;
/// getrandom(2), the kernel's cryptographic generator.
[[nodiscard]] RandomSource systemRandom();

/// A password of \a length characters (0: kDefaultLength; above kMaxLength:
/// kMaxLength; below the number of classes: that number, so every class
/// fits), with at least one character of each class; symbols only when
/// \a symbols. Each character is uniform over its range. Empty when the
/// random source failed.
[[nodiscard]] QByteArray GeneratePassword(unsigned length, bool symbols, const RandomSource &random = systemRandom());

/// What a tag of the length chooser asks for: 0 nothing, 1 to 100 that many
/// characters without symbols, 101 and up (tag - 100) with symbols.
struct Request
{
    unsigned length = 0;
    bool symbols = false;
};
[[nodiscard]] std::optional<Request> requestForTag(int tag);
/// The tags the chooser offers, none asking for more than kMaxLength.
[[nodiscard]] QList<int> offeredTags();

} // namespace PasswordGenerator

} // namespace quillbox
