/*
 * Picks what to print from a clipboard record by trying its forms in a fixed order: picture, text
 * representation, rich text, displayed text.
 */
#include "ui/transfer/PrintContent.h"

#include "core/records/ClipboardEntry.h"
#include "core/store/ClipboardImages.h"
#include "platform/PasteboardTypes.h"

namespace quillbox {

PrintContent PrintContent::of(ClipboardEntry &record, StoreFiles &files)
{
    PrintContent content;
    const int matchType = record.matchType();
    // The picture may come back null; printing it then fails.
    if ((matchType == -1 || matchType == 0) && !record.textRepresentation()) {
        content.kind = Kind::Image;
        content.image = ClipboardImages::imageFromItemsOfClipboard(record, files);
        return content;
    }
    // Comes before the rich form, so a clipboard with a text representation prints without
    // formatting.
    if (record.textRepresentation()) {
        content.text = *record.textRepresentation();
        return content;
    }
    if (const auto *rich = std::get_if<AttributedString>(&record.displayItem())) {
        content.text = rich->text();
        // RTF has no renderer here: its text prints plain.
        if (rich->richType() == PasteboardTypes::Html)
            content.html = QString::fromUtf8(rich->richData());
        return content;
    }
    content.text = record.displayText();
    return content;
}

} // namespace quillbox
