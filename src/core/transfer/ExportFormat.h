#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

class ClipboardEntry;

/// The kinds of file a clipboard is written to: the whole record, which
/// imports back as the same clipboard, or one of its forms as an ordinary
/// file other programs open.
enum class ExportFormat {
    Clipboard, ///< ".qbe": the record with its items and preview inside
    Text, ///< ".txt": the plain text, UTF-8
    Html, ///< ".html": the HTML form as it was copied
    Rtf, ///< ".rtf": the RTF form as it was copied
    Png, ///< ".png": the picture, converted to PNG when it came otherwise
};

namespace ExportFormats {

/// The file name extension, without its dot.
[[nodiscard]] QLatin1StringView extension(ExportFormat format);
/// What a file chooser calls the kind, with its pattern: "Text (*.txt)".
[[nodiscard]] QString filter(ExportFormat format);
/// The kind a file name's extension says (any case); std::nullopt for others.
[[nodiscard]] std::optional<ExportFormat> forFileName(const QString &fileName);
/// The kinds \a record can be written as, the whole record first; its items
/// must have been read. An edited text is offered as the record and as
/// text only: its HTML and RTF still hold the words from before the edit.
[[nodiscard]] QList<ExportFormat> available(const ClipboardEntry &record);

} // namespace ExportFormats

} // namespace quillbox
