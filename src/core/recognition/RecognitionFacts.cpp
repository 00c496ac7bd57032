#include "core/recognition/RecognitionFacts.h"

#include <cstring>

namespace quillbox {

namespace {

using Byte = unsigned char;

bool isDigitOrHyphen(Byte c)
{
    return (c >= '0' && c <= '9') || c == '-';
}

bool isItemSeparator(Byte c)
{
    return c == '\t' || c == '\r' || c == '\n';
}

// U+2028 LINE SEPARATOR as UTF-8; callers know three bytes are readable.
bool isLineSeparatorAt(const Byte *p)
{
    return p[0] == 0xE2 && p[1] == 0x80 && p[2] == 0xA8;
}

// Whether the line [begin, end) ends like an address's last line: digits, an
// optional hyphen with digits, tabs, then at most one CR or U+2028.
bool endsLikeAddress(const Byte *begin, const Byte *end)
{
    if (end > begin && end[-1] == '\r')
        --end;
    else if (end - begin >= 3 && isLineSeparatorAt(end - 3))
        end -= 3;
    while (end > begin && end[-1] == '\t')
        --end;
    return end > begin && isDigitOrHyphen(end[-1]);
}

// Whether the line starting at begin (and ending at end, an LF or the NUL)
// opens with a token and a separator run followed by another token. The run
// may cross line feeds; the terminating NUL stops every loop.
bool opensWithItems(const Byte *begin, const Byte *end)
{
    const Byte *p = begin;
    while (p < end && *p != '\t' && *p != '\r' && *p != ' ')
        ++p;
    if (p == begin || *p == ' ' || *p == 0)
        return false;
    while (isItemSeparator(*p))
        ++p;
    return *p != 0 && *p != ' ';
}

} // namespace

RecognitionFacts RecognitionFacts::of(const char *utf8)
{
    RecognitionFacts facts;
    const auto *text = reinterpret_cast<const Byte *>(utf8);
    const Byte *lineBegin = text;
    bool commaSpace = false;
    const auto finishLine = [&](const Byte *lineEnd) {
        if (commaSpace && !facts.addressLastLine)
            facts.addressLastLine = endsLikeAddress(lineBegin, lineEnd);
        if (!facts.itemsLine)
            facts.itemsLine = opensWithItems(lineBegin, lineEnd);
    };

    const Byte *p = text;
    for (; *p != 0; ++p) {
        const Byte c = *p;
        facts.bytes[c >> 6] |= quint64 {1} << (c & 63);
        switch (c) {
        case '\n':
            ++facts.lineEnds;
            finishLine(p);
            lineBegin = p + 1;
            commaSpace = false;
            break;
        case '\r':
            ++facts.lineEnds;
            break;
        case 0xE2: // the NUL stops the comparison before it reads past the end
            if (p[1] == 0x80 && p[2] == 0xA8)
                ++facts.lineEnds;
            break;
        case ',':
            commaSpace = commaSpace || p[1] == ' ';
            break;
        default:
            break;
        }
    }
    finishLine(p);
    facts.text = std::string_view(utf8, static_cast<std::size_t>(p - text));
    return facts;
}

} // namespace quillbox
