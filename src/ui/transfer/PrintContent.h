#pragma once

#include <QImage>
#include <QString>

namespace quillbox {

class ClipboardEntry;
class StoreFiles;

/// What printing a clipboard puts on paper: its picture, centred on a page
/// without margins, or its text (formatted where it has an HTML form) fitted
/// to the width of a page with one-inch margins.
struct PrintContent
{
    enum class Kind { Image, Text };
    Kind kind = Kind::Text;
    QImage image;
    QString text; ///< the plain text, or the text of the rich form
    QString html; ///< the HTML form of formatted text; empty for plain text

    /// A clipboard of non-text content without a text behind it prints as
    /// its picture (read from its items); every other one as its text
    /// representation, else the text it shows.
    [[nodiscard]] static PrintContent of(ClipboardEntry &record, StoreFiles &files);
};

} // namespace quillbox
