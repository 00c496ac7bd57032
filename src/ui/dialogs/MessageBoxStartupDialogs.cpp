#include "ui/dialogs/MessageBoxStartupDialogs.h"

#include <QMessageBox>

namespace quillbox {

void MessageBoxStartupDialogs::inform(const QString &title, const QString &message, std::function<void()> accepted)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, message, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the box any way counts as OK: there is no other answer.
    QObject::connect(box, &QMessageBox::finished, box, [accepted = std::move(accepted)](int) {
        if (accepted)
            accepted();
    });
    box->open();
}

} // namespace quillbox
