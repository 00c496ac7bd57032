#pragma once

#include "core/records/ClipboardEntry.h"
#include "core/transfer/ExportFormat.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillbox {

class StoreFiles;

/// Writes one saved clipboard to a file of its own.
///
/// A ".qbe" file holds the record as a CBOR map (docs/store-format.md) that
/// needs nothing else to be rebuilt in another set or on another computer:
/// its items are inside it in place of "itemsPath", and its preview picture
/// is inside it as "toolTipImage" in place of "toolTipImagePath". The other
/// formats hold one form of the clipboard as an ordinary file.
namespace ClipboardExport {

/// The record as an export file holds it; std::nullopt when its items cannot
/// be read (a file without them would import as a clipboard that pastes
/// nothing). A preview that cannot be read is left out. Its files are read
/// from \a folder, its set's folder, or the current set's when empty.
[[nodiscard]] std::optional<ClipboardEntry> exportedRecord(
    const ClipboardEntry &record, StoreFiles &files, const QString &folder = {});

/// The bytes of the file of \a format for \a exported (from exportedRecord());
/// std::nullopt when the clipboard has no such form. The text of an edited
/// clipboard is the one it shows and pastes, not its items' text.
[[nodiscard]] std::optional<QByteArray> fileData(const ClipboardEntry &exported, ExportFormat format);

/// Writes \a record, of the set in \a folder (the current set when empty),
/// to \a path as \a format, whole and atomically. The file is the user's
/// document: a new one gets the permissions the umask gives, one replaced
/// keeps its own. False, with the reason in \a problem, when it cannot.
bool write(const ClipboardEntry &record, StoreFiles &files, ExportFormat format, const QString &path, QString &problem,
    const QString &folder = {});

} // namespace ClipboardExport

} // namespace quillbox
