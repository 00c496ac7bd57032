#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillbox {

/// The words of a rich-text clipboard, to tell whether its rich form says the
/// same as the plain string offered with it.
namespace RichTextPlainText {

/// The text of an RTF document: control words, destinations that are not
/// text (font and colour tables, pictures, "\*" groups) and group braces are
/// dropped; \par and \line become "\n", \tab a tab, \'hh a Windows-1252
/// character and \uN the character N (skipping its fallback). Not a full RTF
/// reader: fields, tables and other code pages come out approximately, which
/// at worst keeps a clipboard as plain text. std::nullopt when \a rtf does
/// not start like an RTF document.
[[nodiscard]] std::optional<QString> fromRtf(const QByteArray &rtf);

/// The text of an HTML fragment as a rich-text view shows it: tags dropped,
/// blocks and <br> on lines of their own, white space collapsed outside
/// <pre>, character references decoded, an image as U+FFFC, and what head,
/// style and script elements hold left out. One linear pass that loads
/// nothing the HTML names; anything it reads differently from a rich-text
/// view at worst keeps a clipboard as plain text.
[[nodiscard]] QString fromHtml(const QByteArray &html);

/// Whether \a rich (the text of a rich form) and \a plain are the same words
/// as a user would see them: non-breaking spaces count as spaces, any line
/// separator as "\n", and trailing line breaks and spaces are ignored.
[[nodiscard]] bool sameText(const QString &rich, const QString &plain);

} // namespace RichTextPlainText

} // namespace quillbox
