#pragma once

#include "core/records/ClipboardEntry.h"
#include "core/transfer/ExportFormat.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillbox {

class ClipboardCapture;
class ClipboardSetManager;

/// Reads a clipboard back from a file: an exported ".qbe" file, or an
/// ordinary text, HTML, RTF or PNG file, which becomes the clipboard a copy
/// of it would have made.
///
/// A file is outside input: only a regular file of at most kMaxFileSize
/// bytes is read, its content must be what its name says, and nothing in a
/// ".qbe" record may name a file of the store (its "itemsPath" and
/// "toolTipImagePath" are dropped; its items and preview must be inside it).
namespace ClipboardImport {

inline constexpr qint64 kMaxFileSize = qint64(128) << 20;
/// The largest picture, in pixels on each side, that is decoded.
inline constexpr int kMaxImageSide = 16384;

/// What a file held: a record ready to insert, with the preview picture of an
/// image clipboard; or why there is none.
struct Read
{
    std::optional<ClipboardEntry> record;
    std::optional<QByteArray> preview;
    QString problem;
};

/// Reads the file at \a path, of the kind its name says.
[[nodiscard]] Read readFile(const QString &path, const ClipboardCapture &capture);
/// Reads \a data as a file of \a format.
[[nodiscard]] Read readData(const QByteArray &data, ExportFormat format, const ClipboardCapture &capture);

/// Puts \a read's record at the head of the current set, its preview in a
/// new file of the set's folder (kept in the record while saving is off),
/// then trims the set and marks it changed. The caller refreshes the grid.
/// False, with nothing changed, when every place of the set is taken by a
/// locked clipboard: the trim would drop the record just added.
[[nodiscard]] bool insert(Read read, ClipboardSetManager &sets, bool saveClipboards);

} // namespace ClipboardImport

} // namespace quillbox
