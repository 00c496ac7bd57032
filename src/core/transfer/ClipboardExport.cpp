/*
 * Turns one clipboard record into the bytes of a file and writes them. write() goes through three
 * steps: exportedRecord() brings the items and the preview from the set's folder into a copy of
 * the record, fileData() picks or converts the form that the format asks for, and QSaveFile puts
 * the bytes in place. A step that fails ends the export with a reason in problem. Text and PNG can
 * be converted from another type the items hold, while HTML and RTF are exported only when the
 * items have them.
 */
#include "core/transfer/ClipboardExport.h"

#include "core/capture/RichTextPlainText.h"
#include "core/store/StoreFiles.h"
#include "core/transfer/TransferLog.h"
#include "platform/PasteboardTypes.h"

#include <QBuffer>
#include <QImage>
#include <QSaveFile>

namespace quillbox {

namespace Types = PasteboardTypes;

namespace {

// When several items have the type, the first one in order wins and the data of the others is not
// used.
std::optional<QByteArray> firstOfType(const QList<ClipboardItem> &items, QLatin1StringView type)
{
    for (const ClipboardItem &item : items) {
        if (item.hasType(QString(type)))
            return item.data(QString(type));
    }
    return std::nullopt;
}

std::optional<QByteArray> plainText(const QList<ClipboardItem> &items)
{
    // Text that was copied as such comes before text derived from markup. HTML, once present,
    // decides the result, so RTF is tried only when there is neither plain text nor HTML.
    if (std::optional<QByteArray> text = firstOfType(items, Types::PlainText))
        return text;
    if (const std::optional<QByteArray> html = firstOfType(items, Types::Html))
        return RichTextPlainText::fromHtml(*html).toUtf8();
    if (const std::optional<QByteArray> rtf = firstOfType(items, Types::Rtf)) {
        if (const std::optional<QString> text = RichTextPlainText::fromRtf(*rtf))
            return text->toUtf8();
    }
    return std::nullopt;
}

std::optional<QByteArray> png(const QList<ClipboardItem> &items)
{
    // PNG data goes out byte for byte; only a TIFF is decoded and encoded anew.
    if (std::optional<QByteArray> data = firstOfType(items, Types::Png))
        return data;
    const std::optional<QByteArray> tiff = firstOfType(items, Types::Tiff);
    if (!tiff)
        return std::nullopt;
    const QImage image = QImage::fromData(*tiff);
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return data;
}

} // namespace

std::optional<ClipboardEntry> ClipboardExport::exportedRecord(
    const ClipboardEntry &record, StoreFiles &files, const QString &folder)
{
    const QString setFolder = folder.isEmpty() ? files.gCurrentClipboardSetPath() : folder;
    // The changes below are made to a copy, so the record in the set keeps its paths.
    ClipboardEntry exported = record;
    if (!files.getItemsFromPathIfNeeded(exported, setFolder))
        return std::nullopt;
    // The path goes only once the items are in the record, which holds them from here on.
    exported.removeItemsPath();
    const QString previewPath = exported.toolTipImagePath().value_or(QString());
    if (!previewPath.isEmpty()) {
        const std::optional<QString> path = StoreFiles::fileInFolder(setFolder, previewPath);
        const std::optional<QCborValue> preview =
            path ? files.unarchive(*path, StoreFiles::kMaxPreviewSize) : std::nullopt;
        if (preview && preview->isByteArray())
            exported.setToolTipImage(preview->toByteArray());
        else
            qCWarning(lcTransfer) << "the preview of an exported clipboard cannot be read: left out";
        // Removed whether or not the preview could be read, so the exported record does not name a
        // file of the set's folder.
        exported.removeToolTipImagePath();
    } else if (exported.toolTipImageData()) {
        // Kept in memory while saving is off: the file carries it all the same.
        exported.setToolTipImage(*exported.toolTipImageData());
        exported.removeToolTipImageData();
    }
    return exported;
}

std::optional<QByteArray> ClipboardExport::fileData(const ClipboardEntry &exported, ExportFormat format)
{
    // The inner toCbor() builds the CBOR value, the outer one turns it into bytes.
    if (format == ExportFormat::Clipboard)
        return exported.toCbor().toCbor();
    // An edited text is what the clipboard shows and pastes; its items are
    // still the ones copied before the edit.
    if (format == ExportFormat::Text && exported.displayOnlyAsUnformatted() && !exported.displaysImage())
        return exported.shownText().toUtf8();
    // Comes after the edited text, which needs no items; the forms below are all taken from them.
    if (!exported.items())
        return std::nullopt;
    const QList<ClipboardItem> items = exported.items()->asTypeMap();
    switch (format) {
    case ExportFormat::Clipboard:
        break;
    case ExportFormat::Text:
        return plainText(items);
    case ExportFormat::Html:
        return firstOfType(items, Types::Html);
    case ExportFormat::Rtf:
        return firstOfType(items, Types::Rtf);
    case ExportFormat::Png:
        return png(items);
    }
    return std::nullopt;
}

bool ClipboardExport::write(const ClipboardEntry &record, StoreFiles &files, ExportFormat format, const QString &path,
    QString &problem, const QString &folder)
{
    const std::optional<ClipboardEntry> exported = exportedRecord(record, files, folder);
    if (!exported) {
        problem = QStringLiteral("the clipboard's contents cannot be read");
        return false;
    }
    const std::optional<QByteArray> data = fileData(*exported, format);
    if (!data) {
        problem = QStringLiteral("the clipboard has no %1 form").arg(ExportFormats::extension(format));
        return false;
    }
    // Not a private file of ours: QSaveFile makes a new file with the
    // umask's permissions and keeps those of a file it replaces.
    QSaveFile file(path);
    // The order matters: write() fills a temporary file and only commit() puts it at path, so a
    // short write or a failed commit leaves a file already there as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
        problem = file.errorString().isEmpty()
            ? QStringLiteral("the file cannot be written")
            : QStringLiteral("the file cannot be written (%1)").arg(file.errorString());
        return false;
    }
    qCInfo(lcTransfer) << "exported a clipboard as" << ExportFormats::extension(format);
    return true;
}

} // namespace quillbox
