#include "core/recognition/ContentRecognizer.h"

#include "core/recognition/RecognitionLog.h"

#include <QByteArray>

#include <locale.h>
#include <regex.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace quillbox {

namespace {

// Line ends the address and URL patterns accept: LF, CR, U+2028 (as UTF-8) or CRLF.
#define QB_LINE_END "(\n|\r|\xE2\x80\xA8|\r\n)"

// Each pattern's pre-check may only rule out texts its pattern cannot match. A
// pattern anchored at both ends without REG_NEWLINE spans the whole text, so a
// byte outside what it can consume rules it out; with REG_NEWLINE it is the
// line's shape that counts.
using Facts = RecognitionFacts;

// Digits, separators and the " x" extension; the text starts with a digit.
bool mayBePhoneNumber1(const Facts &f)
{
    static constexpr auto allowed = Facts::byteSet("0123456789- x");
    return !f.text.empty() && f.text.front() >= '0' && f.text.front() <= '9' && f.onlyBytesIn(allowed);
}

// As above plus the parentheses; the text starts with "(".
bool mayBePhoneNumber2(const Facts &f)
{
    static constexpr auto allowed = Facts::byteSet("0123456789- x()");
    return f.text.starts_with('(') && f.onlyBytesIn(allowed);
}

// ASCII letters, digits and at least one hyphen.
bool mayBeFields(const Facts &f)
{
    static constexpr auto allowed = Facts::byteSet("0123456789-abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return f.has('-') && f.onlyBytesIn(allowed);
}

// Three line ends before a last line of address shape.
bool mayBeAddress4Lines(const Facts &f)
{
    return f.lineEnds >= 3 && f.addressLastLine;
}

// Two line ends before a last line of address shape.
bool mayBeAddress3Lines(const Facts &f)
{
    return f.lineEnds >= 2 && f.addressLastLine;
}

// Only "^" anchors it, so a line opening with two items is a match already.
bool mayBeItems(const Facts &f)
{
    return f.itemsLine;
}

// The text starts, after blanks and tabs, with one of the schemes.
bool mayBeUrl(const Facts &f)
{
    std::string_view rest = f.text;
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    return rest.starts_with("http://") || rest.starts_with("https://") || rest.starts_with("mailto:") ||
        rest.starts_with("file://") || rest.starts_with("rtsp://");
}

// No tab anywhere, a space somewhere, and neither end a space. That is the
// whole pattern (runs of anything but blanks joined by runs of spaces), so it
// also decides a match without the regex engine.
bool mayBeWords(const Facts &f)
{
    return !f.has('\t') && f.has(' ') && !f.text.starts_with(' ') && !f.text.ends_with(' ');
}

constexpr std::array<RecognitionPattern, 8> kSmartPastePatterns {{
    {"phoneNumber1", "^[0-9]+([- ][0-9]+)*( x[0-9]+)?$", false, MatchType::Number, mayBePhoneNumber1},
    {"phoneNumber2", "^\\([0-9]+\\)([- ][0-9]+)*( x[0-9]+)?$", false, MatchType::Number, mayBePhoneNumber2},
    {"mutipleFields", "^(([0-9]|[a-z]|[A-Z])+-){1,4}([0-9]|[a-z]|[A-Z])+$", false, MatchType::MultipleFields,
        mayBeFields},
    {"address4Lines", "^.+" QB_LINE_END ".+" QB_LINE_END ".+" QB_LINE_END ".+, .+ [0-9]+(-[0-9]*)?\t*" QB_LINE_END "?$",
        true, MatchType::Address4Lines, mayBeAddress4Lines},
    {"address3Lines", "^.+" QB_LINE_END ".+" QB_LINE_END ".+, .+ [0-9]+(-[0-9]*)?\t*(" QB_LINE_END ")?$", true,
        MatchType::Address3Lines, mayBeAddress3Lines},
    {"multipleItems", "^[^\t\r\n ]+([\t\r\n]+[^\t\r\n ]+)+", true, MatchType::MultipleItems, mayBeItems},
    {"url", "^[ \t]*(http://|https://|mailto:|file://|rtsp://).+" QB_LINE_END "?$", false, MatchType::Url, mayBeUrl},
    {"multipleWords", "^[^ \t]+( +[^ \t]+)+$", false, MatchType::MultipleWords, mayBeWords, mayBeWords},
}};

#undef QB_LINE_END

// glibc's regex engine follows the thread's LC_CTYPE. Under a UTF-8 locale (any
// desktop's) it decodes multibyte characters and some of these patterns turn
// quadratic: a 200 KB line took over a second. Every metacharacter and bracket
// item of the patterns is ASCII, the one non-ASCII literal (U+2028) is written
// as its UTF-8 bytes, and UTF-8 never uses an ASCII byte inside a multibyte
// character, so matching the UTF-8 bytes in the "C" locale, one byte per
// character, accepts exactly the texts a character-wise match accepts, in
// linear time, whatever locale the process runs in.
class ScopedThreadLocale
{
public:
    explicit ScopedThreadLocale(locale_t locale)
        : m_previous(locale ? uselocale(locale) : locale_t {})
    { }
    ~ScopedThreadLocale()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    Q_DISABLE_COPY_MOVE(ScopedThreadLocale)

private:
    locale_t m_previous;
};

} // namespace

struct ContentRecognizer::Private
{
    struct CompiledPattern
    {
        regex_t regex {};
        MatchType type = MatchType::PlainText;
        bool (*mayMatch)(const RecognitionFacts &) = nullptr;
        bool (*mustMatch)(const RecognitionFacts &) = nullptr;
    };

    locale_t byteLocale = newlocale(LC_ALL_MASK, "C", locale_t {});
    // Pointers, because a compiled regex_t is not ours to move.
    std::vector<std::unique_ptr<CompiledPattern>> smartPasteMatches;

    ~Private()
    {
        for (auto &entry : smartPasteMatches)
            regfree(&entry->regex);
        if (byteLocale)
            freelocale(byteLocale);
    }
};

std::span<const RecognitionPattern> ContentRecognizer::smartPastePatterns()
{
    return kSmartPastePatterns;
}

ContentRecognizer::ContentRecognizer()
    : ContentRecognizer(smartPastePatterns())
{ }

ContentRecognizer::ContentRecognizer(std::span<const RecognitionPattern> patterns, PreCheck preCheck)
    : d(std::make_unique<Private>())
{
    if (!d->byteLocale)
        qCWarning(lcRecognition) << "recognition: no C locale object; matching in the process locale";
    const ScopedThreadLocale locale(d->byteLocale);
    for (const RecognitionPattern &pattern : patterns) {
        auto entry = std::make_unique<Private::CompiledPattern>();
        entry->type = pattern.type;
        entry->mayMatch = preCheck == PreCheck::Enabled ? pattern.mayMatch : nullptr;
        entry->mustMatch = preCheck == PreCheck::Enabled ? pattern.mustMatch : nullptr;
        const int flags = REG_EXTENDED | REG_NOSUB | (pattern.newlineSensitive ? REG_NEWLINE : 0);
        if (const int error = regcomp(&entry->regex, pattern.pattern, flags); error != 0) {
            std::array<char, 256> message {};
            regerror(error, &entry->regex, message.data(), message.size());
            qCWarning(lcRecognition).nospace()
                << "recognition pattern " << pattern.name << " does not compile: " << message.data();
            continue; // a regex_t that failed to compile holds nothing to free
        }
        d->smartPasteMatches.push_back(std::move(entry));
    }
}

ContentRecognizer::~ContentRecognizer() = default;

qsizetype ContentRecognizer::compiledPatternCount() const
{
    return static_cast<qsizetype>(d->smartPasteMatches.size());
}

MatchType ContentRecognizer::matchTypeForString(const QString &text) const
{
    return matchTypeForUtf8(text.toUtf8());
}

MatchType ContentRecognizer::matchTypeForUtf8(const QByteArray &utf8) const
{
    // One scan serves every pre-check, so a huge text that matches nothing
    // costs a pass over its bytes instead of one regex run per pattern.
    const RecognitionFacts facts = RecognitionFacts::of(utf8.constData());
    const ScopedThreadLocale locale(d->byteLocale);
    for (const auto &entry : d->smartPasteMatches) {
        if (entry->mayMatch && !entry->mayMatch(facts))
            continue;
        if (entry->mustMatch && entry->mustMatch(facts))
            return entry->type;
        if (regexec(&entry->regex, utf8.constData(), 0, nullptr, 0) == 0)
            return entry->type;
    }
    return MatchType::PlainText;
}

MatchType ContentRecognizer::matchTypeForCapturedString(
    const QString &text, qsizetype itemCount, const QByteArray &decodedFrom) const
{
    if (itemCount != 1)
        return MatchType::PlainText;
    // Valid UTF-8 decodes and encodes back to the same bytes, except for a
    // leading byte order mark, which decoding drops.
    if (!decodedFrom.isNull() && decodedFrom.isValidUtf8() && !decodedFrom.startsWith("\xEF\xBB\xBF"))
        return matchTypeForUtf8(decodedFrom);
    return matchTypeForString(text);
}

std::optional<MatchType> ContentRecognizer::recomputedMatchType(qint64 storedCode, const QString &plainText) const
{
    if (!isRecomputable(storedCode))
        return std::nullopt;
    const MatchType now = matchTypeForString(plainText);
    if (toInt(now) == storedCode)
        return std::nullopt;
    return now;
}

QString ContentRecognizer::recognitionCaveat(MatchType type, DisplayKind display)
{
    if (display == DisplayKind::Image) {
        switch (type) {
        case MatchType::ImageAndText:
            return QStringLiteral("<< Clipboard contains an item that has both image and text representations >>");
        case MatchType::FinderItems:
            return QStringLiteral("<< Clipboard contains file manager item(s) >>");
        default:
            return {};
        }
    }
    switch (type) {
    case MatchType::Number:
        return QStringLiteral(
            "<< RECOGNIZED as a number that can optionally be pasted as fields or as the digits only >>");
    case MatchType::MultipleFields:
        return QStringLiteral(
            "<< RECOGNIZED as multiple fields that can optionally be pasted individually or together >>");
    case MatchType::MultipleWords:
        return QStringLiteral("<< RECOGNIZED as multiple words that can optionally be pasted as individual words >>");
    case MatchType::Address3Lines:
        return QStringLiteral(
            "<< RECOGNIZED as a 3-line addess that can optionally be pasted into address form fields >>");
    case MatchType::Address4Lines:
        return QStringLiteral(
            "<< RECOGNIZED as a 4-line addess that can optionally be pasted into address form fields >>");
    case MatchType::MultipleItems:
        return QStringLiteral(
            "<< RECOGNIZED as multiple items that can optionally be used to create one clipboard per item >>");
    case MatchType::Url:
        return QStringLiteral(
            "<< RECOGNIZED as a URL that can optionally be opened in your browser or pasted as a TinyURL >>");
    default:
        return {};
    }
}

} // namespace quillbox
