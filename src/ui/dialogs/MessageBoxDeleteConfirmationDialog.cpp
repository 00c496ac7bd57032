#include "ui/dialogs/MessageBoxDeleteConfirmationDialog.h"

#include "ui/base/DialogFit.h"

#include <QMessageBox>
#include <QPushButton>

namespace quillbox {

bool MessageBoxDeleteConfirmationDialog::deleteConfirmedForClipboards(const QString &count, QWidget *parent)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillbox"), QStringLiteral("Delete Confirmation"),
        QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("Are you sure you want to delete %1 clipboards?").arg(count));
    QPushButton *no = box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    QPushButton *yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    // A stray Return or Escape keeps the clipboards.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    // Asked from a hotkey, Quillbox has no window in front: the box must come
    // to the front itself.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    DialogFit::fitMessageBox(box);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace quillbox
