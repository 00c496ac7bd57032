/*
 * Checks how text is cut into a sequence of pastes and Tab presses for filling in forms. Two
 * parameterized suites feed rows to the field and address splitters, and a plain test covers the
 * choice of split by function name and match type. The three share describe(), which flattens the
 * planned steps into one string, so a failure shows the whole plan rather than a single step.
 * Nothing is pasted: the steps are compared as data.
 */
#include "core/paste/FieldSplitter.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// "[555] <Tab> [123]": brackets make empty pastes visible.
QString describe(const PasteSteps &steps)
{
    QStringList parts;
    for (const PasteStep &step : steps) {
        // The kind decides first, so the text of a Tab step never appears in the result. A paste
        // with empty text gives "[]", while a plan without steps gives an empty string.
        if (step.kind == PasteStep::Kind::Tab)
            parts << QStringLiteral("<Tab>");
        else
            parts << QLatin1Char('[') + step.text + QLatin1Char(']');
    }
    return parts.join(QLatin1Char(' '));
}

// One row of the field table. With together set, the fields are joined into a single paste;
// otherwise a Tab separates them. The expected value is in the notation of describe().
struct FieldCase
{
    const char *name;
    FieldCharacterSet set;
    QString text;
    bool together;
    QString expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FieldCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class FieldPaste : public testing::TestWithParam<FieldCase>
{
};

TEST_P(FieldPaste, PlansPastesAndTabs)
{
    const FieldCase &c = GetParam();
    EXPECT_EQ(describe(FieldSplitter::pasteFieldsOfCharacterSet(c.set, c.text, c.together)), c.expected);
}

using S = FieldCharacterSet;

// Separators in front of the first field give no Tab and a run of them gives one: "  hello   big
// world " becomes three pastes, two Tabs between them and one last Tab for the space at the end.
// Without any field, the joined form still plans one empty paste, while the separate form plans
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, FieldPaste,
    testing::Values(FieldCase {"phone separately", S::DecimalDigits, QStringLiteral("555-123-4567"), false,
                        QStringLiteral("[555] <Tab> [123] <Tab> [4567]")},
        FieldCase {
            "phone together", S::DecimalDigits, QStringLiteral("(555) 123-4567"), true, QStringLiteral("[5551234567]")},
        FieldCase {"extension", S::DecimalDigits, QStringLiteral("555-1234 x12"), false,
            QStringLiteral("[555] <Tab> [1234] <Tab> [12]")},
        FieldCase {"hyphenated fields together", S::Alphanumerics, QStringLiteral("AB12-CD34-EF56"), true,
            QStringLiteral("[AB12CD34EF56]")},
        FieldCase {"runs of spaces between words", S::NonSpace, QStringLiteral("  hello   big  world "), false,
            QStringLiteral("[hello] <Tab> [big] <Tab> [world] <Tab>")},
        FieldCase {"only spaces separate words", S::NonSpace, QStringLiteral("a\tb c"), false,
            QStringLiteral("[a\tb] <Tab> [c]")},
        // Text ending in separators tabs out of its last field too.
        FieldCase {"trailing separators", S::DecimalDigits, QStringLiteral("555-1234.\n"), false,
            QStringLiteral("[555] <Tab> [1234] <Tab>")},
        FieldCase {"no field, together", S::DecimalDigits, QStringLiteral("abc"), true, QStringLiteral("[]")},
        FieldCase {"no field, separately", S::DecimalDigits, QStringLiteral("abc"), false, QString()},
        FieldCase {"empty text, together", S::Alphanumerics, QString(), true, QStringLiteral("[]")},
        FieldCase {"empty text, separately", S::NonSpace, QString(), false, QString()},
        FieldCase {"digits of other scripts", S::DecimalDigits, QStringLiteral("\u0665\u0665-\u0661\u0662"), true,
            QStringLiteral("[\u0665\u0665\u0661\u0662]")},
        FieldCase {"letters outside the BMP and combining marks", S::Alphanumerics,
            QStringLiteral("\U0001D400e\u0301-12"), false, QStringLiteral("[\U0001D400e\u0301] <Tab> [12]")},
        FieldCase {"digit outside the BMP stays whole", S::DecimalDigits, QStringLiteral("1\U0001D7CE2-3"), false,
            QStringLiteral("[1\U0001D7CE2] <Tab> [3]")},
        FieldCase {"lone surrogate is kept", S::NonSpace, QString(QChar(0xd800)) + QStringLiteral(" a"), false,
            QLatin1Char('[') + QChar(0xd800) + QStringLiteral("] <Tab> [a]")}));

// One row of the address table. With fourLines set, three lines come before the city line; without
// it there are two, and an additional Tab skips the form's unused field.
struct AddressCase
{
    const char *name;
    QString text;
    bool fourLines;
    QString expected;
};

// Needed again for this type, as the overload for FieldCase does not accept it.
void PrintTo(const AddressCase &c, std::ostream *os)
{
    *os << c.name;
}

class AddressPaste : public testing::TestWithParam<AddressCase>
{
};

TEST_P(AddressPaste, FillsAddressFields)
{
    const AddressCase &c = GetParam();
    EXPECT_EQ(describe(FieldSplitter::addressPaste(c.text, c.fourLines)), c.expected);
}

// The city line is cut into three parts: "New York, New York 10001" gives the city up to the
// comma, the last word as postal code and what lies between as state. Missing parts are still
// pasted as empty text, so the number of Tabs depends on fourLines and not on the input: five in
// both forms, plus the skipping one when there are two lines before the city.
INSTANTIATE_TEST_SUITE_P(Cases, AddressPaste,
    testing::Values(AddressCase {"three lines leave a field empty before the city",
                        QStringLiteral("John Smith\n1 Main St\nSpringfield, IL 62701"), false,
                        QStringLiteral("[John Smith] <Tab> [1 Main St] <Tab> <Tab> [Springfield] <Tab> [IL] "
                                       "<Tab> [62701]")},
        AddressCase {"four lines", QStringLiteral("John Smith\nApt 2\n1 Main St\nSpringfield, IL 62701-1234"), true,
            QStringLiteral("[John Smith] <Tab> [Apt 2] <Tab> [1 Main St] <Tab> [Springfield] <Tab> [IL] "
                           "<Tab> [62701-1234]")},
        AddressCase {"city and state of several words", QStringLiteral("Ann Lee\n5 Park Ave\nNew York, New York 10001"),
            false,
            QStringLiteral("[Ann Lee] <Tab> [5 Park Ave] <Tab> <Tab> [New York] <Tab> [New York] <Tab> "
                           "[10001]")},
        AddressCase {"other line ends, trailing tabs and a later line",
            QStringLiteral("A\r\nB\u2028Springfield, IL 62701\t\t\nThanks"), false,
            QStringLiteral("[A] <Tab> [B] <Tab> <Tab> [Springfield] <Tab> [IL] <Tab> [62701]")},
        AddressCase {"no comma: the city ends at a space", QStringLiteral("A\nB\nSpringfield IL 62701"), false,
            QStringLiteral("[A] <Tab> [B] <Tab> <Tab> [Springfield] <Tab> [IL] <Tab> [62701]")},
        AddressCase {"no postal code", QStringLiteral("A\nB\nSpringfield, IL"), false,
            QStringLiteral("[A] <Tab> [B] <Tab> <Tab> [Springfield] <Tab> [IL] <Tab> []")},
        AddressCase {"digits glued to the state stay with it", QStringLiteral("A\nB\nSpringfield, IL62701"), false,
            QStringLiteral("[A] <Tab> [B] <Tab> <Tab> [Springfield] <Tab> [IL62701] <Tab> []")},
        AddressCase {"empty text pastes empty parts", QString(), true,
            QStringLiteral("[] <Tab> [] <Tab> [] <Tab> [] <Tab> [] <Tab> []")}));

// The function name selects the way of splitting and the match type selects the characters that
// make up a field, or the number of address lines.
TEST(SplitPasteForFunction, ChoosesTheSplitByNameAndMatchType)
{
    struct Case
    {
        const char *name;
        int matchType;
        QString text;
        // Two kinds of "nothing" are kept apart here: nullopt means that the function is not a
        // splitting one, while an empty string means that it is one but planned no steps for this
        // match type.
        std::optional<QString> expected;
    };
    // Four lines, so that the two address types give different plans. Type 6 reads "City, ST 1" as
    // the city line; type 5 takes the third line, "X", for the city, leaves state and postal code
    // empty and ignores the fourth.
    const QString address = QStringLiteral("N\nS\nX\nCity, ST 1");
    // The names are matched with regard to case, and "Paste" alone or "Paste As Unformatted Text"
    // must not be mistaken for a split. Type 1 splits by digits, 2 by letters and digits, 3 by
    // spaces.
    const Case cases[] = {
        {"Paste As Separate Fields", 1, QStringLiteral("555-123"), QStringLiteral("[555] <Tab> [123]")},
        {"Paste As Separate Fields", 2, QStringLiteral("AB1-C2"), QStringLiteral("[AB1] <Tab> [C2]")},
        {"Paste As Separate Words", 3, QStringLiteral("a-b c"), QStringLiteral("[a-b] <Tab> [c]")},
        {"Paste As Separate", 4, QStringLiteral("a b"), QString()},
        {"Paste Digits Together", 1, QStringLiteral("(555) 12"), QStringLiteral("[55512]")},
        {"Paste Fields Together", 2, QStringLiteral("AB-12"), QStringLiteral("[AB12]")},
        {"Together", 3, QStringLiteral("a b"), QString()},
        {"Paste As Address", 6, address, QStringLiteral("[N] <Tab> [S] <Tab> [X] <Tab> [City] <Tab> [ST] <Tab> [1]")},
        {"Paste As Address", 5, address, QStringLiteral("[N] <Tab> [S] <Tab> <Tab> [X] <Tab> [] <Tab> []")},
        {"Paste", 1, QStringLiteral("555"), std::nullopt},
        {"Paste As Unformatted Text", 3, QStringLiteral("a b"), std::nullopt},
        {"paste as separate fields", 1, QStringLiteral("555"), std::nullopt},
    };
    for (const Case &c : cases) {
        // Names occur several times in the table, so the match type is needed to tell the rows
        // apart.
        SCOPED_TRACE(testing::Message() << c.name << " / " << c.matchType);
        const auto steps = FieldSplitter::splitPasteForFunction(QString::fromLatin1(c.name), c.matchType, c.text);
        // A fatal check, because the expected value is dereferenced below whenever there are
        // steps. Past this line both optionals are set or both are empty.
        ASSERT_EQ(steps.has_value(), c.expected.has_value());
        if (steps) {
            EXPECT_EQ(describe(*steps), *c.expected);
        }
    }
}

} // namespace
