#pragma once

#include <QtGlobal>

#include <array>
#include <string_view>

namespace quillbox {

/// What one linear scan learns about a text's UTF-8 bytes, enough for each
/// recognition pattern to rule itself out cheaply before the regex engine
/// runs. Like regexec, it sees the text up to its first NUL byte.
struct RecognitionFacts
{
    /// A set of byte values, one bit each.
    using ByteSet = std::array<quint64, 4>;

    std::string_view text; ///< the bytes regexec sees
    ByteSet bytes {}; ///< every byte value present in text
    /// Line ends the address patterns accept: each LF, CR and U+2028.
    qsizetype lineEnds = 0;
    /// Some line (between line feeds) holds ", " and ends, after one CR or
    /// U+2028 and any tabs, in a digit or '-': the last line of an address.
    bool addressLastLine = false;
    /// Some line starts with a token free of blanks, tabs and line breaks,
    /// followed by a run of tabs, CRs and LFs and then another such token.
    bool itemsLine = false;

    /// Scans \a utf8 up to its terminating NUL.
    [[nodiscard]] static RecognitionFacts of(const char *utf8);

    /// The set of the bytes in \a members.
    [[nodiscard]] static constexpr ByteSet byteSet(std::string_view members)
    {
        ByteSet set {};
        for (const char c : members) {
            const auto byte = static_cast<unsigned char>(c);
            set[byte >> 6] |= quint64 {1} << (byte & 63);
        }
        return set;
    }

    /// Whether every byte of the text is in \a allowed.
    [[nodiscard]] bool onlyBytesIn(const ByteSet &allowed) const
    {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if ((bytes[i] & ~allowed[i]) != 0)
                return false;
        }
        return true;
    }

    /// Whether the text holds \a c.
    [[nodiscard]] bool has(char c) const
    {
        const auto byte = static_cast<unsigned char>(c);
        return (bytes[byte >> 6] >> (byte & 63) & 1) != 0;
    }
};

} // namespace quillbox
