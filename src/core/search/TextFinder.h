#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace quillbox {

/// Finds one text in many, with or without case, as QString::indexOf
/// would, but faster on long texts: without case, it looks for the rarest
/// ASCII character of the text sought (in its every case form) with the
/// vectorised single-character search, and compares only there. A text
/// sought with no ASCII character is looked for the plain way.
class TextFinder
{
public:
    TextFinder(QString needle, Qt::CaseSensitivity cs);

    /// The first position of the text sought in \a haystack; -1 when it is
    /// not there, and for an empty text sought.
    [[nodiscard]] qsizetype indexIn(QStringView haystack) const;

private:
    QString m_needle;
    Qt::CaseSensitivity m_cs;
    /// Where in the text sought the character looked for stands, and its
    /// forms that compare equal without case; none for the plain way.
    qsizetype m_anchor = 0;
    QVarLengthArray<char16_t, 3> m_anchorForms;
};

} // namespace quillbox
