#include "core/ContentRecognizer.h"

#include <QString>

#include <gtest/gtest.h>

#include <array>

namespace quillbox {
namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

struct Case
{
    const char *text; // UTF-8; "\u2028" is the line separator
    MatchType expected;
};

// Each row names what it guards. Rows marked "order" match two patterns; rows
// marked "flags" change result if a pattern gains or loses REG_NEWLINE.
constexpr Case kCases[] = {
    // Numbers
    {"555-1234", MatchType::Number},
    {"(555) 123-4567", MatchType::Number},
    {"123 456 x89", MatchType::Number},
    {"42", MatchType::Number},
    {"555-1234 x12", MatchType::Number},
    {"555 1234", MatchType::Number}, // order: also words
    {"12-34", MatchType::Number}, // order: also fields
    {"555--1234", MatchType::PlainText}, // one separator between groups
    {"555-1234 ", MatchType::PlainText}, // trailing blank
    {"(555)123", MatchType::PlainText}, // group after ")" needs a separator
    {"(555 123-4567", MatchType::MultipleWords}, // unbalanced parenthesis
    {"555\n1234", MatchType::MultipleItems}, // flags: "$" of a number is the text's end
    {"(555) 123\n4567", MatchType::MultipleWords}, // flags: likewise for the parenthesised form
    {"\uFF15\uFF15\uFF15", MatchType::PlainText}, // full-width digits are not [0-9]

    // Hyphenated fields
    {"AB12-CD34-EF56", MatchType::MultipleFields},
    {"ab-cd", MatchType::MultipleFields},
    {"A-B-C-D-E", MatchType::MultipleFields}, // five groups, the most
    {"A-B-C-D-E-F", MatchType::PlainText},
    {"AB_12-CD", MatchType::PlainText},
    {"AB12-", MatchType::PlainText},
    {"\u00C4b-cd", MatchType::PlainText}, // only ASCII letters
    {"AB-CD\nEF", MatchType::MultipleItems}, // flags: fields span the whole text

    // Addresses
    {"John Smith\n1 Main St\nSpringfield, IL 62701", MatchType::Address3Lines},
    {"John Smith\nApt 2\n1 Main St\nSpringfield, IL 62701", MatchType::Address4Lines}, // order: also 3 lines
    {"John Smith\n1 Main St\nSpringfield, IL 62701\nThanks", MatchType::Address3Lines}, // flags: "$" at a line end
    {"John Smith\nApt 2\n1 Main St\nSpringfield, IL 62701\nThanks", MatchType::Address4Lines},
    {"Hello,\n\nJohn Smith\n1 Main St\nSpringfield, IL 62701", MatchType::Address3Lines}, // flags: "^" at a line start
    {"John Smith\n1 Main St\nSpringfield, IL 62701-1234", MatchType::Address3Lines},
    {"John Smith\n1 Main St\nSpringfield, IL 62701-", MatchType::Address3Lines},
    {"John Smith\n1 Main St\nSpringfield, IL 62701\t\t\n", MatchType::Address3Lines},
    {"John Smith\r\n1 Main St\r\nSpringfield, IL 62701", MatchType::Address3Lines},
    {"John Smith\r1 Main St\rSpringfield, IL 62701", MatchType::Address3Lines},
    {"John Smith\u20281 Main St\u2028Springfield, IL 62701", MatchType::Address3Lines},
    {"J\u00FCrgen M\u00FCller\nBahnhofstra\u00DFe 1\nZ\u00FCrich, ZH 8001", MatchType::Address3Lines},
    {"Acme\nWarehouse\nSpringfield, IL 62701", MatchType::Address3Lines}, // order: also items
    {"John Smith\n1 Main St\nSpringfield IL 62701", MatchType::MultipleWords}, // no comma
    {"John Smith\nApt 2\n1 Main St\nSpringfield IL 62701", MatchType::MultipleWords}, // no comma
    {"1 Main St\nSpringfield, IL 62701", MatchType::MultipleWords}, // two lines
    {"John Smith\n1 Main St\nSpringfield, IL", MatchType::MultipleWords}, // no postal code

    // Items separated by tabs and line breaks
    {"hello\tworld", MatchType::MultipleItems},
    {"a\nb", MatchType::MultipleItems},
    {"a\r\nb", MatchType::MultipleItems},
    {"a\t\tb\nc", MatchType::MultipleItems},
    {"a b\nc\td", MatchType::MultipleItems}, // flags: items may start on a later line
    {"\u65E5\u672C\t\u8A9E", MatchType::MultipleItems},
    {"a\n", MatchType::PlainText},
    {"hello \tworld", MatchType::PlainText},
    {"a\tb c", MatchType::MultipleItems}, // items need not reach the end of the line

    // URLs
    {" https://example.com/path/to/page", MatchType::Url},
    {"\thttp://example.com", MatchType::Url},
    {"mailto:someone@example.com", MatchType::Url},
    {"file:///tmp/notes.txt", MatchType::Url},
    {"rtsp://camera.local/stream", MatchType::Url},
    {"https://example.com\n", MatchType::Url},
    {"https://example.com/a b", MatchType::Url}, // order: also words
    {"https://example.com/\u00FC?q=\u65E5", MatchType::Url},
    {"https://a.example\nhttps://b.example", MatchType::MultipleItems}, // order: items first
    {"see https://example.com", MatchType::MultipleWords},
    {"see below:\nhttps://example.com", MatchType::MultipleWords}, // flags: a URL starts the text
    {"ftp://example.com", MatchType::PlainText},
    {"HTTPS://EXAMPLE.COM", MatchType::PlainText}, // schemes are case-sensitive
    {"https://", MatchType::PlainText},

    // Words
    {"hello big world", MatchType::MultipleWords},
    {"hello   world", MatchType::MultipleWords},
    {"h\u00E9llo w\u00F6rld", MatchType::MultipleWords},
    {"a \nb", MatchType::MultipleWords}, // flags: words span line feeds
    {"word ", MatchType::PlainText},
    {" hello world", MatchType::PlainText},
    {"a\t b c", MatchType::PlainText}, // words hold no tab

    // Nothing to recognise
    {"", MatchType::PlainText},
    {" ", MatchType::PlainText},
    {"\n", MatchType::PlainText},
    {"hello", MatchType::PlainText},
};

TEST(ContentRecognizerTest, ClassifiesByFirstMatchingPattern)
{
    const ContentRecognizer recognizer;
    ASSERT_EQ(recognizer.compiledPatternCount(), 8);
    for (const Case &c : kCases) {
        const QString text = utf8(c.text);
        EXPECT_EQ(recognizer.matchTypeForString(text), c.expected) << "text: " << text.toStdString();
    }
}

TEST(ContentRecognizerTest, CaptureMatchesOnlyASingleItem)
{
    const ContentRecognizer recognizer;
    EXPECT_EQ(recognizer.matchTypeForCapturedString(QStringLiteral("555-1234"), 1), MatchType::Number);
    EXPECT_EQ(recognizer.matchTypeForCapturedString(QStringLiteral("555-1234"), 2), MatchType::PlainText);
}

TEST(ContentRecognizerTest, PatternThatFailsToCompileIsLeftOut)
{
    const std::array<RecognitionPattern, 3> patterns {{
        {"broken", "^(unclosed", false, MatchType::Number},
        {"x", "^x$", false, MatchType::Url},
        {"anything", ".", false, MatchType::MultipleWords},
    }};
    const ContentRecognizer recognizer(patterns);
    EXPECT_EQ(recognizer.compiledPatternCount(), 2);
    EXPECT_EQ(recognizer.matchTypeForString(QStringLiteral("x")), MatchType::Url);
    EXPECT_EQ(recognizer.matchTypeForString(QStringLiteral("(unclosed")), MatchType::MultipleWords);
    EXPECT_EQ(recognizer.matchTypeForString(QString()), MatchType::PlainText);
}

TEST(ContentRecognizerTest, CaveatDependsOnCodeAndDisplayKind)
{
    using Kind = ContentRecognizer::DisplayKind;
    for (int code = -2; code <= 8; ++code) {
        const auto type = static_cast<MatchType>(code);
        const bool textHasCaveat = code >= 1 && code != 4;
        const bool imageHasCaveat = code < 0;
        EXPECT_EQ(!ContentRecognizer::recognitionCaveat(type, Kind::Text).isEmpty(), textHasCaveat) << code;
        EXPECT_EQ(!ContentRecognizer::recognitionCaveat(type, Kind::Image).isEmpty(), imageHasCaveat) << code;
    }
    EXPECT_EQ(ContentRecognizer::recognitionCaveat(MatchType::Address4Lines, Kind::Text),
        QStringLiteral("<< RECOGNIZED as a 4-line addess that can optionally be pasted into address form fields >>"));
    EXPECT_EQ(ContentRecognizer::recognitionCaveat(MatchType::FinderItems, Kind::Image),
        QStringLiteral("<< Clipboard contains Finder item(s) >>"));
}

} // namespace
} // namespace quillbox
