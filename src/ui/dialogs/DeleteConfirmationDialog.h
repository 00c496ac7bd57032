#pragma once

#include <QString>

class QWidget;

namespace quillbox {

/// Asks the user before many clipboards are deleted at once. Behind an
/// interface so that tests answer it without a display.
class DeleteConfirmationDialog
{
public:
    virtual ~DeleteConfirmationDialog() = default;
    /// Asks whether \a count clipboards ("all", "all unlocked") may be
    /// deleted, and waits for the answer; true only for Yes. The question
    /// opens over \a parent when given (the grid it was asked from).
    virtual bool deleteConfirmedForClipboards(const QString &count, QWidget *parent) = 0;
};

} // namespace quillbox
