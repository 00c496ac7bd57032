#include "core/capture/RichTextPlainText.h"

#include <QList>
#include <QTextDocument>

#include <cctype>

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

QString normalised(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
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
    QList<Group> groups {Group {}};
    int pendingSkip = 0;
    const qsizetype n = rtf.size();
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
    QTextDocument document;
    document.setHtml(QString::fromUtf8(html));
    return document.toPlainText();
}

bool sameText(const QString &rich, const QString &plain)
{
    return normalised(rich) == normalised(plain);
}

} // namespace quillbox::RichTextPlainText
