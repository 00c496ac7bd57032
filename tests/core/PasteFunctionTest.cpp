/*
 * Checks the fixed table of paste functions: which match types each function applies to, its two
 * names, and its row index. The table needs no store or fixture, so the tests call it directly and
 * compare values.
 */
#include "core/functions/PasteFunction.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

TEST(PasteFunction, AppliesToItsMatchTypes)
{
    struct Case
    {
        PasteFunction function;
        int matchType;
        bool applies;
    };
    using F = PasteFunction;
    // Each function is tried mostly at the edges of its range. Unformatted paste takes 4 and 8 but
    // not 5, so its types are a set and not a run, while Lock and Print also accept negative
    // types.
    const Case cases[] = {
        {F::PasteAsUnformattedText, 4, true},
        {F::PasteAsUnformattedText, 8, true},
        {F::PasteAsUnformattedText, 5, false},
        {F::PasteAsSeparate, 3, true},
        {F::PasteAsSeparate, -1, false},
        {F::Together, 3, false},
        {F::PasteAsAddress, 6, true},
        {F::CreateMultipleClipboards, 7, true},
        {F::CreateMultipleClipboards, 4, false},
        {F::Lock, -2, true},
        {F::Print, -1, true},
        {F::Delete, 9, false},
        {F::TypeAsUnformattedText, 0, false},
        {F::Menu, 0, true},
        {F::Menu, -1, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PasteFunctions::appliesTo(c.function, c.matchType), c.applies)
            << PasteFunctions::functionName(c.function).toStdString() << " / " << c.matchType;
    }
}

TEST(PasteFunction, HelpNamesNeverWrapAndFunctionNamesDispatch)
{
    for (PasteFunction function : PasteFunctions::all()) {
        const QString help = PasteFunctions::helpFunction(function);
        const QString name = PasteFunctions::functionName(function);
        SCOPED_TRACE(name.toStdString());
        // The dispatching name must keep ordinary spaces, because a non-breaking one looks the
        // same but compares unequal.
        EXPECT_FALSE(name.contains(QChar(0x00a0)));
        // This one function's help text may contain ordinary spaces and so may wrap.
        if (function != PasteFunction::CreateMultipleClipboards) {
            EXPECT_FALSE(help.contains(QLatin1Char(' ')));
        }
    }
    EXPECT_EQ(PasteFunctions::helpFunction(PasteFunction::GoToUrl), QStringLiteral("Go\u00a0To\u00a0URL"));
    EXPECT_EQ(PasteFunctions::functionName(PasteFunction::Print), QStringLiteral("Print..."));
}

TEST(PasteFunction, RowsByIndex)
{
    EXPECT_EQ(PasteFunctions::fromIndex(0), PasteFunction::Menu);
    // Valid indexes run from 0 to 12; 13 is the first past the end and, like -1, gives no function
    // instead of a wrong one.
    EXPECT_EQ(PasteFunctions::fromIndex(12), PasteFunction::TypeAsUnformattedText);
    EXPECT_EQ(PasteFunctions::fromIndex(13), std::nullopt);
    EXPECT_EQ(PasteFunctions::fromIndex(-1), std::nullopt);
}

} // namespace
