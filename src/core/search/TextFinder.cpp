#include "core/search/TextFinder.h"

#include <string_view>

namespace quillbox {

namespace {

// ASCII letters from the most to the least common in running text: the
// rarer the character looked for, the fewer places need a comparison.
constexpr std::u16string_view kByCommonness = u" etaoinshrdlcumwfgypbvkjxqz";
// Digits and punctuation count as fairly rare.
constexpr qsizetype kOtherAsciiRarity = 20;

qsizetype rarity(char16_t c)
{
    if (c >= 128)
        return -1;
    const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    const std::size_t at = kByCommonness.find(lower);
    return at == std::u16string_view::npos ? kOtherAsciiRarity : static_cast<qsizetype>(at);
}

} // namespace

TextFinder::TextFinder(QString needle, Qt::CaseSensitivity cs)
    : m_needle(std::move(needle))
    , m_cs(cs)
{
    if (m_cs == Qt::CaseSensitive)
        return;
    qsizetype best = -1;
    for (qsizetype i = 0; i < m_needle.size(); ++i) {
        const qsizetype r = rarity(m_needle.at(i).unicode());
        if (r > best) {
            best = r;
            m_anchor = i;
        }
    }
    if (best < 0)
        return;
    const char16_t c = m_needle.at(m_anchor).unicode();
    const char16_t lower = QChar(c).toLower().unicode();
    const char16_t upper = QChar(c).toUpper().unicode();
    m_anchorForms.append(lower);
    if (upper != lower)
        m_anchorForms.append(upper);
    // The only characters beyond ASCII that compare equal to an ASCII one.
    if (lower == u'k')
        m_anchorForms.append(u'\u212A'); // KELVIN SIGN
    if (lower == u's')
        m_anchorForms.append(u'\u017F'); // LATIN SMALL LETTER LONG S
}

qsizetype TextFinder::indexIn(QStringView haystack) const
{
    const qsizetype n = m_needle.size();
    if (n == 0 || n > haystack.size())
        return -1;
    if (m_anchorForms.isEmpty())
        return haystack.indexOf(m_needle, 0, m_cs);

    QVarLengthArray<qsizetype, 3> next;
    for (const char16_t form : m_anchorForms)
        next.append(haystack.indexOf(QChar(form), m_anchor));
    for (;;) {
        qsizetype at = -1;
        for (const qsizetype position : next) {
            if (position >= 0 && (at < 0 || position < at))
                at = position;
        }
        const qsizetype start = at - m_anchor;
        if (at < 0 || start + n > haystack.size())
            return -1;
        if (haystack.sliced(start, n).compare(m_needle, Qt::CaseInsensitive) == 0)
            return start;
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (next[i] == at)
                next[i] = haystack.indexOf(QChar(m_anchorForms[i]), at + 1);
        }
    }
}

} // namespace quillbox
