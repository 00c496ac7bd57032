#include "ui/dialogs/MessageBoxStartupDialogs.h"

#include "ui/base/DialogFit.h"
#include "ui/encryption/PasswordPanel.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace quillbox {

void MessageBoxStartupDialogs::inform(const QString &title, const QString &message, std::function<void()> accepted)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, message, QMessageBox::Ok, m_owner.window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A notice, not a question: the grid and its hotkeys keep working while
    // it is up (what waits on it waits for the callback, not for modality).
    box->setWindowModality(Qt::NonModal);
    // Closing the box any way counts as OK: there is no other answer.
    QObject::connect(box, &QMessageBox::finished, box, [accepted = std::move(accepted)](int) {
        if (accepted)
            accepted();
    });
    DialogFit::fitMessageBox(*box);
    box->show();
}

void MessageBoxStartupDialogs::choose(
    const QString &title, const QString &message, const QStringList &choices, std::function<void(int)> chosen)
{
    auto *box = new QMessageBox(QMessageBox::Question, title, message, QMessageBox::NoButton, m_owner.window());
    QList<QAbstractButton *> buttons;
    for (const QString &choice : choices)
        buttons.append(box->addButton(choice, QMessageBox::AcceptRole));
    if (!buttons.isEmpty())
        box->setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    // Without a button that rejects, the box ignores Escape and its window's
    // close button. A hidden one is neither of the choices: it answers -1.
    QPushButton *escape = box->addButton(QMessageBox::Cancel);
    escape->hide();
    box->setEscapeButton(escape);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, chosen = std::move(chosen)](int) {
        const int index = static_cast<int>(buttons.indexOf(box->clickedButton()));
        box->deleteLater();
        if (chosen)
            chosen(index);
    });
    DialogFit::fitMessageBox(*box);
    box->open();
}

void MessageBoxStartupDialogs::askPassword(
    const QString &title, const QString &message, std::function<void(std::optional<QString>)> entered)
{
    PasswordPanel *panel = PasswordPanel::getPasswordPanel(message, m_owner.window());
    panel->setWindowTitle(title);
    panel->ask([entered = std::move(entered)](const PasswordPanel *accepted) {
        if (entered)
            entered(accepted ? std::optional(accepted->text(0)) : std::nullopt);
    });
}

void MessageBoxStartupDialogs::chooseFolder(const QString &prompt, const QString &acceptTitle,
    const QString &startFolder, std::function<void(std::optional<QString>)> chosen)
{
    auto *dialog = new QFileDialog(m_owner.window(), prompt, startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, acceptTitle);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        std::optional<QString> folder;
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            folder = dialog->selectedFiles().constFirst();
        dialog->deleteLater();
        if (chosen)
            chosen(folder);
    });
    dialog->open();
}

} // namespace quillbox
