#include "core/recognition/ContentRecognizer.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>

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

// Capture matches the clipboard's own bytes where they are exactly what the
// string encodes to; wherever decoding changed something, the string decides.
TEST(ContentRecognizerTest, CapturedBytesClassifyAsTheirDecodedString)
{
    const ContentRecognizer recognizer;
    QList<QByteArray> inputs;
    for (const Case &c : kCases)
        inputs.append(QByteArray(c.text));
    inputs += {
        QByteArray("\xEF\xBB\xBF"
                   "555-1234"), // decoding drops a byte order mark
        QByteArray("\xEF\xBB\xBF"
                   "hello world"),
        QByteArray("555\xFF-1234"), // invalid byte
        QByteArray("\xC0\xAF"), // overlong encoding
        QByteArray("\xED\xA0\x80 x"), // an encoded surrogate
        QByteArray("555-1234\0 tail", 14), // matched up to the NUL, as before
        QByteArray("Main St 1, \xE2\x80\xA8"
                   "Springfield, IL 62704"),
    };
    for (const QByteArray &bytes : std::as_const(inputs)) {
        const QString string = QString::fromUtf8(bytes);
        EXPECT_EQ(recognizer.matchTypeForCapturedString(string, 1, bytes), recognizer.matchTypeForString(string))
            << "bytes: " << bytes.toHex().toStdString();
    }
    const QByteArray marked("\xEF\xBB\xBF"
                            "555-1234");
    EXPECT_EQ(recognizer.matchTypeForCapturedString(QString::fromUtf8(marked), 1, marked), MatchType::Number);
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

// Fragments that random texts are built from: single characters of every class
// the patterns care about, plus the pieces that complete a URL, an address's
// last line or a phone extension, so that every pattern matches now and then.
const char *const kFragments[] = {
    "0",
    "1",
    "7",
    "42",
    "62701",
    "a",
    "Z",
    "x",
    " x",
    "IL",
    " ",
    "  ",
    "-",
    "\t",
    "\n",
    "\r",
    "\r\n",
    "\u2028",
    ".",
    "/",
    ":",
    ",",
    ", ",
    "(",
    ")",
    "\u00FC",
    "\u65E5",
    "http://",
    "https://",
    "mailto:",
    "file://",
    "rtsp://",
};

// One text of each type, for the generator to damage.
const char *const kSeeds[] = {
    "555-1234 x12",
    "(555) 123-4567",
    "AB12-CD34",
    "John Smith\nApt 2\n1 Main St\nSpringfield, IL 62701-1234\t\r\n",
    "John Smith\u20281 Main St\rSpringfield, IL 62701",
    "a\tb\nc",
    " https://example.com/a b\n",
    "hello big world",
};

// Texts at the edges of what the pre-checks rule out: each is also compared
// with and without them, on top of the expected type.
constexpr Case kPreCheckEdges[] = {
    {"John Smith\n1 Main St\nSpringfield, IL 62701\t\r", MatchType::Address3Lines},
    {"John Smith\n1 Main St\nSpringfield, IL 62701\u2028", MatchType::Address3Lines},
    {"John Smith\n1 Main St\nSpringfield, IL 62701\r\n", MatchType::Address3Lines},
    {"a\n1 Main St\nSpringfield, IL 62701\n\n", MatchType::Address3Lines},
    {"x y\na\n\n\t\nb", MatchType::MultipleItems}, // the separator run crosses lines
    {"a\n\n ", MatchType::PlainText},
    {"a b\nc\n", MatchType::MultipleWords},
    {" \t https://x", MatchType::Url},
    {"a\u2028b", MatchType::PlainText},
};

TEST(ContentRecognizerTest, PreChecksNeverChangeTheResult)
{
    const ContentRecognizer fast;
    const ContentRecognizer exact(ContentRecognizer::smartPastePatterns(), ContentRecognizer::PreCheck::Disabled);

    for (const Case &c : kPreCheckEdges) {
        const QString text = utf8(c.text);
        EXPECT_EQ(exact.matchTypeForString(text), c.expected) << "text: " << text.toStdString();
        EXPECT_EQ(fast.matchTypeForString(text), c.expected) << "text: " << text.toStdString();
    }
    // The regex engine stops at a NUL; so must the pre-checks.
    const QString withNul = QString::fromUtf8("555\0 not a number", 17);
    EXPECT_EQ(exact.matchTypeForString(withNul), MatchType::Number);
    EXPECT_EQ(fast.matchTypeForString(withNul), MatchType::Number);

    std::mt19937 random(20240611);
    const auto below = [&random](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    std::set<MatchType> seen;
    for (int i = 0; i < 6000; ++i) {
        QByteArray bytes;
        if (i % 3 == 0) {
            // A text of one type, slightly damaged: the near misses a pre-check must not reject.
            bytes = kSeeds[below(std::size(kSeeds))];
            for (std::size_t edits = below(4); edits > 0; --edits) {
                const auto at = static_cast<qsizetype>(below(static_cast<std::size_t>(bytes.size()) + 1));
                const char *fragment = kFragments[below(std::size(kFragments))];
                if (below(2) == 0 && at < bytes.size())
                    bytes.remove(at, 1);
                else
                    bytes.insert(at, fragment);
            }
        } else {
            // A few fragments per text, so narrow texts (all digits, all fields) come up often.
            std::vector<const char *> palette(1 + below(6));
            for (const char *&fragment : palette)
                fragment = kFragments[below(std::size(kFragments))];
            const auto length = static_cast<qsizetype>(i % 3 == 1 ? below(301) : below(12));
            while (bytes.size() < length)
                bytes += palette[below(palette.size())];
        }
        const QString text = QString::fromUtf8(bytes);
        const MatchType expected = exact.matchTypeForString(text);
        seen.insert(expected);
        ASSERT_EQ(fast.matchTypeForString(text), expected) << "text: " << bytes.toStdString();
    }
    // A generator that never produced a type would prove nothing about its pre-check.
    for (const MatchType type :
        {MatchType::Number, MatchType::MultipleFields, MatchType::Address4Lines, MatchType::Address3Lines,
            MatchType::MultipleItems, MatchType::Url, MatchType::MultipleWords, MatchType::PlainText})
        EXPECT_TRUE(seen.contains(type)) << "no generated text of type " << toInt(type);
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
        QStringLiteral("<< Clipboard contains file manager item(s) >>"));
}

} // namespace
} // namespace quillbox
