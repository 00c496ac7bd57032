/*
 * Turns a file into a clipboard record and puts it into the current set, in two separate stages.
 * readFile() picks the format by name, reads a bounded number of bytes and passes them to
 * readData(), which checks the content and builds the record: an export file is decoded, while
 * other formats are wrapped as pasteboard items and go through ClipboardCapture. The resulting
 * Read carries either a record, with a preview beside it where there is one, or a problem.
 * insert() takes that Read and is the only stage that changes the set.
 */
#include "core/transfer/ClipboardImport.h"

#include "core/capture/ClipboardCapture.h"
#include "core/capture/RichTextPlainText.h"
#include "core/files/PrivateFiles.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "core/transfer/TransferLog.h"
#include "platform/PasteboardTypes.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace quillbox {

namespace Types = PasteboardTypes;

namespace {

constexpr int kLowestMatchType = -2;
constexpr int kHighestMatchType = 8;

ClipboardImport::Read refused(const QString &problem)
{
    return {std::nullopt, std::nullopt, problem};
}

bool isUtf8Text(const QByteArray &data)
{
    // A NUL byte is well-formed UTF-8 and would survive the round trip, so it is refused here. A
    // lone 0xFF does not survive: it decodes to U+FFFD, which is encoded as the three bytes EF BF
    // BD.
    if (data.contains('\0'))
        return false;
    // What does not survive the round trip was not well-formed UTF-8 (a cut
    // sequence at the end included, which the decoder lets pass).
    return QString::fromUtf8(data).toUtf8() == data;
}

// A picture whose size can be read and is bounded, and that decodes.
bool isImage(const QByteArray &data, const char *format = nullptr)
{
    QBuffer buffer;
    // Has to come before open(), as QBuffer ignores setData() while it is open.
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The size is asked for before the pixels are decoded, so a picture that is too large is
    // refused without the memory for it being taken. A side of 16384 passes, 16385 does not; a
    // size that cannot be told counts as no picture.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > ClipboardImport::kMaxImageSide ||
        size.height() > ClipboardImport::kMaxImageSide)
        return false;
    return !reader.read().isNull();
}

ClipboardImport::Read fromItems(const QList<PasteboardItem> &items, const ClipboardCapture &capture)
{
    ClipboardImport::Read read;
    // read.preview is still empty here; recordOfItems() is given it to fill in for a picture.
    read.record = capture.recordOfItems(items, read.preview);
    if (!read.record)
        read.problem = QStringLiteral("the file holds nothing to show");
    return read;
}

ClipboardImport::Read fromExportFile(const QByteArray &data)
{
    const std::optional<QCborValue> value = StoreFiles::decode(data);
    std::optional<ClipboardEntry> record = value ? ClipboardEntry::fromCbor(*value) : std::nullopt;
    if (!record)
        return refused(QStringLiteral("not an exported clipboard"));
    // The items must be in the file itself: the path to them is dropped below, and the record
    // would have nothing to paste.
    if (!record->items() || record->items()->isEmpty())
        return refused(QStringLiteral("the exported clipboard holds no items"));
    // A record without a match type passes. One that has it must lie from -2 to 8, both included,
    // so -3 and 9 are refused.
    if (record->hasMatchType() && (record->matchType() < kLowestMatchType || record->matchType() > kHighestMatchType))
        return refused(QStringLiteral("the exported clipboard has an unknown match type"));
    // Paths name files of the store the record came from; here they could
    // only name another clipboard's files.
    record->removeItemsPath();
    record->removeToolTipImagePath();
    record->removeToolTipImageData();
    // This set's selection and automatic deletion are its own.
    record->setSelected(false);
    record->removeID();
    ClipboardImport::Read read;
    // The preview moves out of the record into read.preview, since insert() decides whether it
    // becomes a file or stays in memory. A bad one costs only the preview, not the import.
    if (const std::optional<QByteArray> &image = record->toolTipImage()) {
        if (isImage(*image))
            read.preview = *image;
        else
            qCWarning(lcTransfer) << "the preview of an imported clipboard is no picture: left out";
        record->removeToolTipImage();
    }
    read.record = std::move(record);
    return read;
}

} // namespace

ClipboardImport::Read ClipboardImport::readData(
    const QByteArray &data, ExportFormat format, const ClipboardCapture &capture)
{
    switch (format) {
    case ExportFormat::Clipboard:
        return fromExportFile(data);
    case ExportFormat::Text: {
        if (!isUtf8Text(data))
            return refused(QStringLiteral("not UTF-8 text"));
        PasteboardItem item;
        item.setData(QString(Types::PlainText), data);
        return fromItems({item}, capture);
    }
    case ExportFormat::Html: {
        if (!isUtf8Text(data))
            return refused(QStringLiteral("not HTML in UTF-8"));
        PasteboardItem item;
        item.setData(QString(Types::Html), data);
        return fromItems({item}, capture);
    }
    case ExportFormat::Rtf: {
        // The opening bytes are compared first, so data that does not begin as RTF never reaches
        // the parser.
        const std::optional<QString> text = data.startsWith("{\\rtf") ? RichTextPlainText::fromRtf(data) : std::nullopt;
        if (!text)
            return refused(QStringLiteral("not RTF"));
        // As an editor copies it: the formatting with the plain text beside it.
        PasteboardItem item;
        item.setData(QString(Types::Rtf), data);
        item.setData(QString(Types::PlainText), text->toUtf8());
        return fromItems({item}, capture);
    }
    case ExportFormat::Png: {
        // The eight-byte signature is compared first, so another kind of picture under a PNG name
        // is refused without being decoded.
        if (!data.startsWith("\x89PNG\r\n\x1a\n") || !isImage(data, "png"))
            return refused(QStringLiteral("not a PNG picture"));
        PasteboardItem item;
        item.setData(QString(Types::Png), data);
        return fromItems({item}, capture);
    }
    }
    return refused(QStringLiteral("unknown kind of file"));
}

ClipboardImport::Read ClipboardImport::readFile(const QString &path, const ClipboardCapture &capture)
{
    // The name alone selects the format, before the file is touched; whether the content agrees is
    // checked in readData().
    const std::optional<ExportFormat> format = ExportFormats::forFileName(path);
    if (!format)
        return refused(QStringLiteral("not a kind of file Quillbox imports"));
    // The user chose the file: a link they made to it is followed, but only
    // a regular file of a bounded size is read.
    const QString target = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, a link with a missing target
    // included.
    if (target.isEmpty())
        return refused(QStringLiteral("no such file"));
    const FileRead file = PrivateFiles::read(target, kMaxFileSize);
    // The limit is 128 << 20 = 134217728 bytes, and shifting it back by 20 gives the 128 shown in
    // the message.
    if (!file.ok())
        return refused(file.outcome == FileRead::Outcome::TooLarge
                ? QStringLiteral("the file is larger than %1 MiB").arg(kMaxFileSize >> 20)
                : file.problem);
    return readData(file.data, *format, capture);
}

bool ClipboardImport::insert(Read read, ClipboardSetManager &sets, bool saveClipboards)
{
    if (!read.record)
        return false;
    // Asked before the preview is written, so a refused record leaves no file behind in the set's
    // folder.
    if (!sets.hasPlaceForNewClipboard()) {
        qCInfo(lcTransfer) << "not adding a clipboard: every place of the set is locked";
        return false;
    }
    ClipboardEntry record = std::move(*read.record);
    // Noted now because the record is moved into the list below and cannot be asked afterwards.
    const quint64 identity = record.identity();
    // A preview that cannot be written does not stop the import: the path stays empty and the
    // record is added without it. The automatic deletion timer is set up only in this branch.
    if (saveClipboards && !record.noSave()) {
        QString previewPath;
        if (read.preview) {
            if (const std::optional<QString> path = sets.newFileInCurrentSet()) {
                if (sets.files().archive(QCborValue(*read.preview), *path))
                    previewPath = *path;
                else
                    qCWarning(lcTransfer) << "cannot write the preview of an imported clipboard";
            }
        }
        record.setToolTipImagePath(previewPath);
        sets.addAutoDeleteTimerIfSpecifiedforClipboard(record, sets.clipboardSetsCurrentName());
    } else if (read.preview) {
        record.setToolTipImageData(*read.preview);
    }
    ClipboardList &clipboards = sets.clipboards();
    clipboards.prepend(std::move(record));
    // Trimmed after the new record is in, so that it counts towards the set's size.
    sets.removeExtraClipboardFrom(clipboards);
    sets.markClipboardsChanged();
    // A locked clipboard at the head joins the other locked ones where the
    // preferences keep them together.
    sets.groupLockedClipboards();
    sets.recountLockedClipboards();
    // Looked up by identity and not by place, as the grouping may have moved the record away from
    // the head. The answer is whether it is still in the set after the trim.
    return std::any_of(clipboards.cbegin(), clipboards.cend(),
        [identity](const ClipboardEntry &e) { return e.identity() == identity; });
}

} // namespace quillbox
