#pragma once

#include <QString>

namespace quillbox {

/// Asks the user before many clipboards are deleted at once. Behind an
/// interface so that tests answer it without a display.
class DeleteConfirmationDialog
{
public:
    virtual ~DeleteConfirmationDialog() = default;
    /// Asks whether \a count clipboards ("all", "all unlocked") may be
    /// deleted, and waits for the answer; true only for Yes.
    virtual bool deleteConfirmedForClipboards(const QString &count) = 0;
};

} // namespace quillbox
