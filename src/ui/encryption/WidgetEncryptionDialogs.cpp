#include "ui/encryption/WidgetEncryptionDialogs.h"

#include "ui/encryption/EncryptionProgressPanel.h"
#include "ui/encryption/PasswordPanel.h"

#include <QMessageBox>

namespace quillbox {

WidgetEncryptionDialogs::WidgetEncryptionDialogs() = default;

WidgetEncryptionDialogs::~WidgetEncryptionDialogs()
{
    delete m_progress;
}

void WidgetEncryptionDialogs::askNewPassword(std::function<void(std::optional<QString>)> entered)
{
    PasswordPanel::setPasswordPanel()->ask([entered = std::move(entered)](const PasswordPanel *panel) {
        entered(panel ? std::optional(panel->text(0)) : std::nullopt);
    });
}

void WidgetEncryptionDialogs::askPasswordChange(std::function<void(std::optional<PasswordChange>)> entered)
{
    PasswordPanel::changePasswordPanel()->ask([entered = std::move(entered)](const PasswordPanel *panel) {
        entered(panel ? std::optional(PasswordChange {panel->text(0), panel->text(1)}) : std::nullopt);
    });
}

EncryptionProgressPanel &WidgetEncryptionDialogs::progressPanel()
{
    if (!m_progress)
        m_progress = new EncryptionProgressPanel;
    return *m_progress;
}

void WidgetEncryptionDialogs::setOperationName(const QString &name)
{
    progressPanel().setOperationName(name);
}

void WidgetEncryptionDialogs::setLabel(const QString &text)
{
    progressPanel().setLabel(text);
}

void WidgetEncryptionDialogs::setProgressIndicatorMaxValue(int value)
{
    progressPanel().setMaxValue(value);
}

void WidgetEncryptionDialogs::setProgressIndicatorValue(int value)
{
    progressPanel().setValue(value);
}

void WidgetEncryptionDialogs::promptWith(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Quillbox"), message, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace quillbox
