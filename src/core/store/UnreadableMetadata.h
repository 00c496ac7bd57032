#pragma once

#include <QString>
#include <QStringList>

namespace quillbox {

/// A set's "metadata" that could not be read whole, kept beside it as
/// "metadata.corrupt" ("metadata.kdx.corrupt" when sealed; ".corrupt.1" and
/// on when an earlier, different copy is there).
///
/// The copy is what the user or a repair gets the lost records back from,
/// and it marks the folder: the files of the records that could not be read
/// are named by nothing else, so while a copy is in the folder the writer
/// removes nothing from it.
class UnreadableMetadata
{
public:
    /// Copies the file at \a onDiskPath aside, unless the same bytes were
    /// kept already. False when no copy could be made.
    static bool setAside(const QString &onDiskPath);
    /// Whether \a fileName is such a copy.
    [[nodiscard]] static bool isSetAside(const QString &fileName);
    /// Takes the copies out of \a names (a folder's listing); answers whether
    /// there were any.
    static bool takeSetAside(QStringList &names);
};

} // namespace quillbox
