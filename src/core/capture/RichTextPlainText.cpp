/*
 * Turns RTF bytes and HTML bytes into plain text, and compares two texts after evening out their
 * spaces and line ends. fromRtf walks the bytes with a stack of groups; fromHtml walks decoded
 * characters with flags for white space not yet written. In both, a local put helper decides what
 * reaches the output. Malformed input does not stop either reader; fromRtf refuses only a wrong
 * opening. Nothing but constant lookup tables outlives a call.
 */
#include "core/capture/RichTextPlainText.h"

#include <QList>

#include <algorithm>
#include <cctype>
#include <optional>

namespace quillbox::RichTextPlainText {

namespace {

// Destinations whose contents are not document text.
bool isSkippedDestination(const QByteArray &word)
{
    static const QList<QByteArray> skipped {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
        "headerl", "headerr", "footerl", "footerr", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator",
        "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore", "object"};
    return skipped.contains(word);
}

// Maps one byte to one character. Only 0x80 to 0x9F goes through the table: 0x80 takes entry 0,
// U+20AC, and 0x93 takes entry 19, U+201C. Bytes that the code page leaves undefined become
// U+FFFD.
QChar windows1252(uchar byte)
{
    if (byte < 0x80)
        return QChar(static_cast<char16_t>(byte));
    // The upper half of Windows-1252 that differs from Latin-1.
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(high[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

// Elements whose contents a rich-text view does not show.
bool isHiddenElement(const QString &name)
{
    static const QList<QString> hidden {QStringLiteral("head"), QStringLiteral("title"), QStringLiteral("style"),
        QStringLiteral("script"), QStringLiteral("template")};
    return hidden.contains(name);
}

// Elements that start and end a block of their own.
bool isBlockElement(const QString &name)
{
    static const QList<QString> blocks {QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("h1"),
        QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),
        QStringLiteral("li"), QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("dl"), QStringLiteral("dt"),
        QStringLiteral("dd"), QStringLiteral("tr"), QStringLiteral("td"), QStringLiteral("th"), QStringLiteral("table"),
        QStringLiteral("thead"), QStringLiteral("tbody"), QStringLiteral("tfoot"), QStringLiteral("caption"),
        QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("hr"), QStringLiteral("center"),
        QStringLiteral("address"), QStringLiteral("body"), QStringLiteral("html")};
    return blocks.contains(name);
}

// A character reference without its '&' and ';'; std::nullopt when unknown.
std::optional<char32_t> entity(QStringView name)
{
    // The numeric forms differ only in base and in where the digits start: "#8217" is read from
    // index 1 in base 10 and "#x2019" from index 2 in base 16, and both give U+2019.
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        // Zero, values past the end of Unicode and lone surrogates are not characters, so the
        // caller leaves such a reference in the text as written.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        return char32_t(code);
    }
    static const QList<std::pair<QLatin1StringView, char32_t>> named {{QLatin1StringView("amp"), U'&'},
        {QLatin1StringView("lt"), U'<'}, {QLatin1StringView("gt"), U'>'}, {QLatin1StringView("quot"), U'"'},
        {QLatin1StringView("apos"), U'\''}, {QLatin1StringView("nbsp"), U'\u00A0'},
        {QLatin1StringView("copy"), U'\u00A9'}, {QLatin1StringView("reg"), U'\u00AE'},
        {QLatin1StringView("trade"), U'\u2122'}, {QLatin1StringView("hellip"), U'\u2026'},
        {QLatin1StringView("mdash"), U'\u2014'}, {QLatin1StringView("ndash"), U'\u2013'},
        {QLatin1StringView("lsquo"), U'\u2018'}, {QLatin1StringView("rsquo"), U'\u2019'},
        {QLatin1StringView("ldquo"), U'\u201C'}, {QLatin1StringView("rdquo"), U'\u201D'},
        {QLatin1StringView("bull"), U'\u2022'}, {QLatin1StringView("euro"), U'\u20AC'}};
    for (const auto &[key, code] : named) {
        if (name == key)
            return code;
    }
    return std::nullopt;
}

// Brings a text to the form sameText compares. Leading white space, tabs and runs of inner spaces
// are kept, so those still make two texts differ.
QString normalised(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    // Pairs go before lone carriage returns: in the other order "a\r\nb" would become "a\n\nb" and
    // differ from "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char('\n') || text.at(end - 1) == QLatin1Char(' ')))
        --end;
    text.truncate(end);
    return text;
}

} // namespace

std::optional<QString> fromRtf(const QByteArray &rtf)
{
    if (!rtf.startsWith("{\\rtf"))
        return std::nullopt;
    QString out;
    // Per group: whether its text is skipped, and how many fallback
    // characters follow a \uN (\ucN).
    struct Group
    {
        bool skip = false;
        int unicodeSkip = 1;
    };
    // The bottom entry stands for text outside any group and is never popped, so groups.last()
    // stays valid even with too many closing braces.
    QList<Group> groups {Group {}};
    int pendingSkip = 0;
    const qsizetype n = rtf.size();
    // Counts down the fallback first, then applies the group's skip flag. Whatever comes through
    // here uses up one fallback place, so an escaped brace or a \'hh character counts as one, just
    // as a plain letter does.
    const auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!groups.last().skip)
            out.append(c);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            // A new group starts with a copy of its parent's settings, so whatever is nested in a
            // skipped destination is skipped too, and the closing brace brings back the parent's
            // own values.
            groups.append(groups.last());
            pendingSkip = 0;
        } else if (c == '}') {
            if (groups.size() > 1)
                groups.removeLast();
            pendingSkip = 0;
        } else if (c == '\\') {
            if (++i >= n)
                break;
            const char d = rtf.at(i);
            if (d == '\\' || d == '{' || d == '}') {
                put(QLatin1Char(d));
            } else if (d == '*') {
                groups.last().skip = true;
            } else if (d == '\'') {
                // \'e9 becomes byte 0xE9 and so U+00E9. Two characters that are not hex are
                // consumed without giving any text.
                if (i + 2 < n) {
                    bool ok = false;
                    const uint byte = rtf.mid(i + 1, 2).toUInt(&ok, 16);
                    if (ok)
                        put(windows1252(static_cast<uchar>(byte)));
                    i += 2;
                }
            } else if (d == '~') {
                put(QChar(0x00A0));
            } else if (d == '\n' || d == '\r') {
                put(QLatin1Char('\n'));
            } else if (std::isalpha(static_cast<unsigned char>(d))) {
                // Splits a control word into letters, an optional signed number and one optional
                // space. In "\fs24 Hi" the word is "fs", the parameter "24", and i ends on the
                // space, so the loop's own ++i goes on to "H". Words not handled below are
                // dropped.
                qsizetype j = i;
                while (j < n && std::isalpha(static_cast<unsigned char>(rtf.at(j))))
                    ++j;
                const QByteArray word = rtf.mid(i, j - i);
                qsizetype k = j;
                if (k < n && (rtf.at(k) == '-' || std::isdigit(static_cast<unsigned char>(rtf.at(k)))))
                    ++k;
                while (k < n && std::isdigit(static_cast<unsigned char>(rtf.at(k))))
                    ++k;
                const QByteArray parameter = rtf.mid(j, k - j);
                if (k < n && rtf.at(k) == ' ')
                    ++k; // the delimiting space belongs to the control word
                i = k - 1;
                if (isSkippedDestination(word)) {
                    groups.last().skip = true;
                } else if (word == "par" || word == "line") {
                    put(QLatin1Char('\n'));
                } else if (word == "tab") {
                    put(QLatin1Char('\t'));
                } else if (word == "uc") {
                    groups.last().unicodeSkip = parameter.toInt();
                } else if (word == "u") {
                    int code = parameter.toInt();
                    if (code < 0)
                        code += 65536;
                    put(QChar(static_cast<char16_t>(code)));
                    pendingSkip = groups.last().unicodeSkip;
                }
            }
            // Other control symbols carry no text.
        } else if (c == '\n' || c == '\r') {
            // Line breaks in the source are not text.
        } else {
            put(QLatin1Char(c));
        }
    }
    return out;
}

QString fromHtml(const QByteArray &html)
{
    const QString source = QString::fromUtf8(html);
    const qsizetype n = source.size();
    QString out;
    out.reserve(n / 2);
    // White space is only noted in these flags and written by put once more text follows, so a
    // block's end or a space at the end of the input leaves nothing behind. Two paragraphs "a" and
    // "b" give "a\nb", however many block tags lie between them.
    bool pendingBreak = false;
    bool pendingSpace = false;
    int preDepth = 0;
    const auto put = [&](QChar c) {
        // A break wins over a space, and neither is written at the start or straight after a
        // newline.
        if (!out.isEmpty() && out.back() != QLatin1Char('\n')) {
            if (pendingBreak)
                out.append(QLatin1Char('\n'));
            else if (pendingSpace)
                out.append(QLatin1Char(' '));
        }
        pendingBreak = pendingSpace = false;
        out.append(c);
    };
    // Writes at once, unlike a block's break, so two br elements in a row keep both newlines.
    const auto lineBreak = [&] {
        pendingBreak = pendingSpace = false;
        out.append(QLatin1Char('\n'));
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('<') && i + 1 < n) {
            const QChar next = source.at(i + 1);
            if (source.mid(i + 1, 3) == QLatin1StringView("!--")) {
                const qsizetype end = source.indexOf(QLatin1StringView("-->"), i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            if (next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!') || next == QLatin1Char('?')) {
                // The tag runs to the first '>' outside a quoted attribute value.
                qsizetype j = i + 1;
                QChar quote;
                // Quotes are tracked so that an attribute such as alt="a>b" does not end the tag
                // early. If no '>' is found, the rest of the input counts as part of the tag.
                for (; j < n; ++j) {
                    const QChar d = source.at(j);
                    if (!quote.isNull()) {
                        if (d == quote)
                            quote = QChar();
                    } else if (d == QLatin1Char('"') || d == QLatin1Char('\'')) {
                        quote = d;
                    } else if (d == QLatin1Char('>')) {
                        break;
                    }
                }
                const bool closing = next == QLatin1Char('/');
                qsizetype nameStart = i + (closing ? 2 : 1);
                qsizetype nameEnd = nameStart;
                while (nameEnd < j && (source.at(nameEnd).isLetterOrNumber()))
                    ++nameEnd;
                const QString name = source.mid(nameStart, nameEnd - nameStart).toLower();
                i = j < n ? j + 1 : n;
                if (!closing && isHiddenElement(name)) {
                    // What these hold is never shown; skip to their end tag.
                    const qsizetype end = source.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
                    if (end < 0)
                        break;
                    const qsizetype close = source.indexOf(QLatin1Char('>'), end);
                    i = close < 0 ? n : close + 1;
                    continue;
                }
                if (name == QLatin1StringView("br")) {
                    lineBreak();
                } else if (name == QLatin1StringView("img")) {
                    put(QChar(QChar::ObjectReplacementCharacter));
                } else if (isBlockElement(name)) {
                    // Counted so that nested pre elements work, and clamped so that a stray end
                    // tag cannot push the depth below zero and cancel a later start tag.
                    if (name == QLatin1StringView("pre"))
                        preDepth = std::max(0, preDepth + (closing ? -1 : 1));
                    pendingBreak = !out.isEmpty();
                    pendingSpace = false;
                }
                continue;
            }
        }
        if (c == QLatin1Char('&')) {
            qsizetype end = i + 1;
            if (end < n && source.at(end) == QLatin1Char('#'))
                ++end;
            while (end < n && end - i <= 32 && source.at(end).isLetterOrNumber())
                ++end;
            if (end < n && source.at(end) == QLatin1Char(';')) {
                if (const std::optional<char32_t> decoded = entity(QStringView(source).mid(i + 1, end - i - 1))) {
                    // A character beyond U+FFFF is two UTF-16 units. The decoded text is not read
                    // again, so "&amp;lt;" gives "&lt;".
                    for (const QChar unit : QChar::fromUcs4(*decoded))
                        put(unit);
                    i = end + 1;
                    continue;
                }
            }
            put(c);
            ++i;
            continue;
        }
        if (preDepth > 0) {
            // Newlines count as breaks here and carriage returns are dropped, so "\r\n" gives one
            // newline; spaces and tabs go through put unchanged.
            if (c == QLatin1Char('\n'))
                lineBreak();
            else if (c != QLatin1Char('\r'))
                put(c);
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t') ||
            c == QLatin1Char('\r') || c == QLatin1Char('\f')) {
            pendingSpace = !out.isEmpty();
        } else {
            put(c);
        }
        ++i;
    }
    return out;
}

bool sameText(const QString &rich, const QString &plain)
{
    return normalised(rich) == normalised(plain);
}

} // namespace quillbox::RichTextPlainText
