/*
 * Holds the fixed table behind the paste functions: the dispatcher name, the help name and the
 * match types of each row. Lookups go through rowOf(), which uses the enum value as the array
 * index, so the order of the rows must follow the enum. The table is constant, and the lookups
 * keep no state.
 */
#include "core/functions/PasteFunction.h"

#include "core/functions/FunctionNames.h"

namespace quillbox::PasteFunctions {

namespace {

// An inclusive range of match types; -1 to -1 marks an empty place.
struct MatchTypeRange
{
    int first;
    int last;

    [[nodiscard]] constexpr bool contains(int matchType) const
    {
        // -1 is also a real match type. Without this test an empty place would contain it, and
        // functions such as "Go To URL" would apply to type -1.
        if (first == -1 && last == -1)
            return false;
        return first <= matchType && matchType <= last;
    }
};

struct Row
{
    QLatin1StringView functionName;
    const char16_t *helpFunction;
    MatchTypeRange firstTypes;
    MatchTypeRange secondTypes;
};

constexpr MatchTypeRange None {-1, -1};
// Spans the whole span of match types, -1 included, since only a range that both starts and ends
// at -1 counts as empty.
constexpr MatchTypeRange Every {-2, 8};

// Help names separate their words with U+00A0.
constexpr std::array<Row, Count> Rows {{
    {FunctionNames::Menu, u"Menu", {0, 0}, {0, 0}},
    {FunctionNames::PasteAsUnformattedText, u"Paste\u00a0Unformatted", {1, 4}, {8, 8}},
    {FunctionNames::PasteAsSeparate, u"Paste\u00a0Separate", {1, 3}, None},
    {FunctionNames::Together, u"Paste\u00a0Together", {1, 2}, None},
    {FunctionNames::PasteAsAddress, u"Paste\u00a0Address", {5, 6}, None},
    {FunctionNames::Lock, u"Lock", Every, None},
    {FunctionNames::Unlock, u"Unlock", Every, None},
    {FunctionNames::Delete, u"Delete", Every, None},
    {FunctionNames::GoToUrl, u"Go\u00a0To\u00a0URL", {8, 8}, None},
    {FunctionNames::PasteAsTinyUrl, u"Paste\u00a0As\u00a0TinyURL", {8, 8}, None},
    {FunctionNames::CreateMultipleClipboards, u"Create Multiple Clipboards", {5, 6}, {7, 7}},
    {FunctionNames::Print, u"Print...", Every, None},
    {FunctionNames::TypeAsUnformattedText, u"Type\u00a0Unformatted", {1, 4}, {8, 8}},
}};

constexpr std::array<PasteFunction, Count> AllFunctions = [] {
    std::array<PasteFunction, Count> functions {};
    for (int i = 0; i < Count; ++i)
        functions[static_cast<std::size_t>(i)] = static_cast<PasteFunction>(i);
    return functions;
}();

// Does no range check, so a number from outside has to pass fromIndex() first: 12 gives the last
// row, 13 gives std::nullopt there.
const Row &rowOf(PasteFunction function)
{
    return Rows[static_cast<std::size_t>(function)];
}

} // namespace

const std::array<PasteFunction, Count> &all()
{
    return AllFunctions;
}

std::optional<PasteFunction> fromIndex(qsizetype index)
{
    if (index < 0 || index >= Count)
        return std::nullopt;
    return static_cast<PasteFunction>(index);
}

QString functionName(PasteFunction function)
{
    return rowOf(function).functionName;
}

QString helpFunction(PasteFunction function)
{
    return QString::fromUtf16(rowOf(function).helpFunction);
}

bool appliesTo(PasteFunction function, int matchType)
{
    const Row &row = rowOf(function);
    // Two ranges allow a gap: type 3 or 8 passes for "Paste As Unformatted Text" (1 to 4 and 8),
    // type 6 does not.
    return row.firstTypes.contains(matchType) || row.secondTypes.contains(matchType);
}

} // namespace quillbox::PasteFunctions
