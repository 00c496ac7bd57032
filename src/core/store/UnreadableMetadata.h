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
///
/// The file is hostile: only a regular file is kept, never through a link,
/// and no more of it is read than a file of its kind may hold. A file larger
/// than that was not written by this program; it is moved aside whole
/// rather than copied.
class UnreadableMetadata
{
public:
    struct Outcome
    {
        enum class Kept {
            /// Copied (or moved) aside just now, as path.
            Now,
            /// The same bytes were kept earlier, as path.
            Earlier,
            /// Nothing could be kept; path is empty.
            Not,
        };
        Kept kept = Kept::Not;
        QString path;
    };

    /// Keeps the file at \a onDiskPath aside, unless the same bytes were
    /// kept already.
    static Outcome setAside(const QString &onDiskPath);
    /// Whether \a fileName is such a copy.
    [[nodiscard]] static bool isSetAside(const QString &fileName);
    /// Takes the copies out of \a names (a folder's listing); answers whether
    /// there were any.
    static bool takeSetAside(QStringList &names);
};

} // namespace quillbox
