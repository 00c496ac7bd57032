#pragma once

#include <QByteArray>
#include <QImage>

namespace quillbox {

class ClipboardEntry;
class StoreFiles;

/// Images made from clipboard records: thumbnails, previews and the picture
/// of an image clipboard.
namespace ClipboardImages {

/// Image data that fits \a maxWidth by \a maxHeight. An image smaller than the
/// bounds on both sides (strictly), or data that is no image at all, comes back
/// unchanged in its own format; any other image is scaled to fit, keeping its
/// aspect ratio (one that already fits keeps its size), and returned as TIFF
/// with LZW compression.
[[nodiscard]] QByteArray reduceImageSize(const QByteArray &data, int maxHeight, int maxWidth);

/// The image of the record's items: the first PNG, else the first TIFF found in
/// them, reading the items file when the record does not hold its items. A null
/// image when there is none or the items cannot be read. PDF is skipped: it
/// cannot be rendered without a PDF engine.
[[nodiscard]] QImage imageFromItemsOfClipboard(ClipboardEntry &entry, StoreFiles &files);

} // namespace ClipboardImages

} // namespace quillbox
