#pragma once

#include "ui/dialogs/DeleteConfirmationDialog.h"

namespace quillbox {

/// The delete confirmation as a plain modal message box whose default is No.
class MessageBoxDeleteConfirmationDialog final : public DeleteConfirmationDialog
{
public:
    bool deleteConfirmedForClipboards(const QString &count, QWidget *parent) override;
};

} // namespace quillbox
