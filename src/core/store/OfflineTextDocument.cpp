#include "core/store/OfflineTextDocument.h"

#include <QImage>

namespace quillbox {

QVariant OfflineTextDocument::loadResource(int type, const QUrl &)
{
    // Every answer must be a valid, non-empty value: for a missing image
    // Qt's image handler falls back to loading the name itself as a file.
    switch (type) {
    case ImageResource: {
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }
    case StyleSheetResource:
        return QString();
    default:
        return QByteArray("", 0);
    }
}

} // namespace quillbox
