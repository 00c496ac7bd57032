/*
 * Builds random passwords that hold every requested character class, and turns the length
 * chooser's tags into requests. GeneratePassword() first draws each position over the whole
 * alphabet, then puts a character of each missing class into a position that no other class
 * depends on. All randomness comes through one RandomSource callback. Values that would skew the
 * draw are drawn again, and a failed read ends the work with an empty result.
 */
#include "core/notes/PasswordGenerator.h"

#include "core/notes/NotesLog.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quillbox::PasswordGenerator {

namespace {

struct CharacterClass
{
    unsigned first;
    unsigned count;
};

// Sorted by first position without gaps (0, 26, 49, 59), which classOf() relies on: 48 is in class
// 1, 49 in class 2. Symbols stay last, so leaving them out just shortens the alphabet to 59.
constexpr std::array<CharacterClass, 4> kClasses {{
    {0, kLowerCount},
    {kLowerCount, kUpperCount},
    {kLowerCount + kUpperCount, kDigitCount},
    {kLowerCount + kUpperCount + kDigitCount, kSymbolCount},
}};

unsigned classOf(unsigned position)
{
    unsigned c = 0;
    while (c + 1 < kClasses.size() && position >= kClasses.at(c + 1).first)
        ++c;
    return c;
}

/// Uniform draws below a bound: a plain remainder would favour the low
/// characters, which is a weakness in a password.
class Draws
{
public:
    // Only a reference is kept, so the source must outlive this object.
    explicit Draws(const RandomSource &random)
        : m_random(random)
    { }

    std::optional<unsigned> below(unsigned bound)
    {
        // A multiple of the bound, which must not be 0. For 71 the limit is 4294967287; the nine
        // values from there up are drawn again, since they would favour the remainders 0 to 8.
        const std::uint32_t limit =
            std::numeric_limits<std::uint32_t>::max() - (std::numeric_limits<std::uint32_t>::max() % bound);
        for (;;) {
            std::uint32_t value = 0;
            if (!m_random(&value, sizeof value))
                return std::nullopt;
            if (value < limit)
                return value % bound;
        }
    }

private:
    const RandomSource &m_random;
};

} // namespace

RandomSource systemRandom()
{
    return [](void *buffer, std::size_t size) {
        auto *bytes = static_cast<unsigned char *>(buffer);
        while (size > 0) {
            // One call may fill only part of the buffer, so the loop goes on with the rest; an
            // interrupted call is simply repeated.
            const ssize_t got = getrandom(bytes, size, 0);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                qCWarning(lcNotes) << "the system's random source failed:" << std::strerror(errno);
                return false;
            }
            bytes += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    };
}

QByteArray GeneratePassword(unsigned length, bool symbols, const RandomSource &random)
{
    const unsigned classes = symbols ? 4 : 3;
    unsigned n = length == 0 ? kDefaultLength : std::min(length, kMaxLength);
    // Raised after the cut to the maximum: a length of 2 with symbols gives 4 characters.
    n = std::max(n, classes);
    const unsigned alphabet = symbols ? static_cast<unsigned>(pwChars.size()) : kClasses.at(3).first;

    Draws draws(random);
    QByteArray password(static_cast<qsizetype>(n), '\0');
    std::array<bool, kMaxLength> reserved {};
    std::array<bool, 4> present {};
    for (unsigned i = 0; i < n; ++i) {
        const std::optional<unsigned> r = draws.below(alphabet);
        if (!r)
            return {};
        password[i] = pwChars.at(*r).toLatin1();
        // The first of its class is never overwritten by a later repair.
        const unsigned c = classOf(*r);
        if (!present.at(c)) {
            present.at(c) = true;
            reserved.at(i) = true;
        }
    }
    for (unsigned c = 0; c < classes; ++c) {
        if (present.at(c))
            continue;
        std::optional<unsigned> at;
        // This ends because a free position exists: one is reserved for each class placed so far,
        // which is fewer than the number of classes, and n is at least that number.
        do {
            at = draws.below(n);
            if (!at)
                return {};
        } while (reserved.at(*at));
        reserved.at(*at) = true;
        const std::optional<unsigned> r = draws.below(kClasses.at(c).count);
        if (!r)
            return {};
        password[*at] = pwChars.at(kClasses.at(c).first + *r).toLatin1();
    }
    return password;
}

std::optional<Request> requestForTag(int tag)
{
    if (tag <= 0)
        return std::nullopt;
    Request request;
    // Tag 112 asks for 12 characters with symbols. Tag 100 still asks for 100 without them, which
    // GeneratePassword() cuts to 47.
    request.symbols = tag > 100;
    request.length = static_cast<unsigned>(request.symbols ? tag - 100 : tag);
    return request;
}

QList<int> offeredTags()
{
    return {8, 12, 16, 20, 24, 32, 108, 112, 116, 120, 124, 132};
}

} // namespace quillbox::PasswordGenerator
