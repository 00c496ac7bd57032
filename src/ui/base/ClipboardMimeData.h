#pragma once

#include "core/records/ClipboardItems.h"

#include <QString>

class QMimeData;

namespace quillbox {

/// The MIME type a drag carries a record's data under: the main type
/// identifiers map to their MIME types, a name that already is a MIME type
/// stays; anything else has none (empty).
[[nodiscard]] QString mimeTypeForTypeIdentifier(const QString &type);

/// Drag data for a record: every representation of its items that has a MIME
/// type (the file URLs of several items joined into one uri-list), and
/// \a plainText as text when the items bring none. The caller owns the result.
[[nodiscard]] QMimeData *mimeDataForItems(const QList<ClipboardItem> &items, const QString &plainText);

} // namespace quillbox
