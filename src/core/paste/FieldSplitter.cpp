#include "core/paste/FieldSplitter.h"

#include "core/functions/FunctionNames.h"

#include <QChar>
#include <QStringView>

namespace quillbox::FieldSplitter {

namespace {

// Match types of recognised text that choose a split.
constexpr int NumberType = 1;
constexpr int FieldsType = 2;
constexpr int WordsType = 3;
constexpr int FourLineAddressType = 6;

// Walks a text by code point. A lone surrogate counts as a code point of its
// own so that no unit is ever dropped.
class Scanner
{
public:
    explicit Scanner(QStringView text)
        : m_text(text)
    { }

    [[nodiscard]] bool atEnd() const { return m_position >= m_text.size(); }

    template<typename Predicate> QStringView scanWhile(Predicate inRun)
    {
        const qsizetype start = m_position;
        while (!atEnd()) {
            qsizetype length = 0;
            if (!inRun(codePointAt(m_position, &length)))
                break;
            m_position += length;
        }
        return m_text.sliced(start, m_position - start);
    }

    template<typename Predicate> QStringView scanUpTo(Predicate stop)
    {
        return scanWhile([&](char32_t c) { return !stop(c); });
    }

    template<typename Predicate> void skip(Predicate inRun) { scanWhile(inRun); }

private:
    [[nodiscard]] char32_t codePointAt(qsizetype i, qsizetype *length) const
    {
        const QChar unit = m_text.at(i);
        if (unit.isHighSurrogate() && i + 1 < m_text.size() && m_text.at(i + 1).isLowSurrogate()) {
            *length = 2;
            return QChar::surrogateToUcs4(unit, m_text.at(i + 1));
        }
        *length = 1;
        return unit.unicode();
    }

    QStringView m_text;
    qsizetype m_position = 0;
};

bool isMember(FieldCharacterSet set, char32_t c)
{
    switch (set) {
    case FieldCharacterSet::DecimalDigits:
        return QChar::isDigit(c);
    case FieldCharacterSet::Alphanumerics:
        return QChar::isLetterOrNumber(c) || QChar::isMark(c);
    case FieldCharacterSet::NonSpace:
        return c != U' ';
    }
    return false;
}

bool endsInSet(FieldCharacterSet set, const QString &text)
{
    if (text.isEmpty())
        return false;
    const qsizetype last = text.size() - 1;
    const char32_t c = (last > 0 && text.at(last).isLowSurrogate() && text.at(last - 1).isHighSurrogate())
        ? QChar::surrogateToUcs4(text.at(last - 1), text.at(last))
        : text.at(last).unicode();
    return isMember(set, c);
}

bool isLineEnd(char32_t c)
{
    return (c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

// White space within a line: tabs and space separators.
bool isBlank(char32_t c)
{
    return !isLineEnd(c) && QChar::isSpace(c);
}

bool isCommaOrSpace(char32_t c)
{
    return c == U',' || c == U' ';
}

bool isPostalCodeCharacter(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'-';
}

// Blanks are all in the Basic Multilingual Plane, so code units will do.
QStringView trimmedBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start).unicode()))
        ++start;
    while (end > start && isBlank(text.at(end - 1).unicode()))
        --end;
    return text.sliced(start, end - start);
}

struct LastLine
{
    QString city;
    QString state;
    QString postalCode;
};

LastLine splitLastLine(QStringView line)
{
    LastLine parts;
    Scanner scanner(line);
    // Cities of several words are common, so only a comma ends the city when
    // there is one; a space ends it only on a line without a comma.
    if (line.contains(u','))
        parts.city = trimmedBlanks(scanner.scanUpTo([](char32_t c) { return c == U','; })).toString();
    else
        parts.city = scanner.scanUpTo(isCommaOrSpace).toString();
    scanner.skip([](char32_t c) { return isCommaOrSpace(c) || isBlank(c); });
    const QStringView rest = trimmedBlanks(scanner.scanWhile([](char32_t) { return true; }));

    qsizetype codeStart = rest.size();
    while (codeStart > 0 && isPostalCodeCharacter(rest.at(codeStart - 1).unicode()))
        --codeStart;
    // The postal code is a word of its own, not the tail of the state's word.
    if (codeStart > 0 && !isBlank(rest.at(codeStart - 1).unicode()))
        codeStart = rest.size();
    parts.postalCode = rest.sliced(codeStart).toString();
    parts.state = trimmedBlanks(rest.first(codeStart)).toString();
    return parts;
}

} // namespace

QStringList fieldsOfCharacterSet(FieldCharacterSet set, const QString &text)
{
    const auto inSet = [set](char32_t c) { return isMember(set, c); };
    QStringList fields;
    Scanner scanner(text);
    for (;;) {
        scanner.scanUpTo(inSet);
        if (scanner.atEnd())
            break;
        fields.append(scanner.scanWhile(inSet).toString());
    }
    return fields;
}

PasteSteps pasteFieldsOfCharacterSet(FieldCharacterSet set, const QString &text, bool together)
{
    const QStringList fields = fieldsOfCharacterSet(set, text);
    if (together)
        return {PasteStep::paste(fields.join(QString()))};

    // A Tab follows every field the scan has not finished on: text that ends
    // with separators (a copied line with its line break) also tabs out of
    // its last field, as users of the split paste know it.
    PasteSteps steps;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            steps.append(PasteStep::tab());
        steps.append(PasteStep::paste(fields.at(i)));
    }
    if (!fields.isEmpty() && !endsInSet(set, text))
        steps.append(PasteStep::tab());
    return steps;
}

PasteSteps addressPaste(const QString &text, bool fourLines)
{
    Scanner scanner(text);
    const auto nextLine = [&scanner] {
        QString line = scanner.scanUpTo(isLineEnd).toString();
        scanner.skip(isLineEnd);
        return line;
    };

    PasteSteps steps;
    steps.append(PasteStep::paste(nextLine()));
    steps.append(PasteStep::tab());
    steps.append(PasteStep::paste(nextLine()));
    steps.append(PasteStep::tab());
    if (fourLines)
        steps.append(PasteStep::paste(nextLine()));
    steps.append(PasteStep::tab());

    const LastLine last = splitLastLine(scanner.scanUpTo(isLineEnd));
    steps.append(PasteStep::paste(last.city));
    steps.append(PasteStep::tab());
    steps.append(PasteStep::paste(last.state));
    steps.append(PasteStep::tab());
    steps.append(PasteStep::paste(last.postalCode));
    return steps;
}

std::optional<PasteSteps> splitPasteForFunction(const QString &functionName, int matchType, const QString &text)
{
    if (functionName.startsWith(FunctionNames::PasteAsSeparate)) {
        switch (matchType) {
        case NumberType:
            return pasteFieldsOfCharacterSet(FieldCharacterSet::DecimalDigits, text, false);
        case FieldsType:
            return pasteFieldsOfCharacterSet(FieldCharacterSet::Alphanumerics, text, false);
        case WordsType:
            return pasteFieldsOfCharacterSet(FieldCharacterSet::NonSpace, text, false);
        default:
            return PasteSteps {};
        }
    }
    if (functionName.endsWith(FunctionNames::Together)) {
        switch (matchType) {
        case NumberType:
            return pasteFieldsOfCharacterSet(FieldCharacterSet::DecimalDigits, text, true);
        case FieldsType:
            return pasteFieldsOfCharacterSet(FieldCharacterSet::Alphanumerics, text, true);
        default:
            return PasteSteps {};
        }
    }
    if (functionName.endsWith(FunctionNames::Address))
        return addressPaste(text, matchType == FourLineAddressType);
    return std::nullopt;
}

} // namespace quillbox::FieldSplitter
