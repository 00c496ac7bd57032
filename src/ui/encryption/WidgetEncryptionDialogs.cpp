/*
 * Carries out the encryption questions and progress reports with real windows, parented to
 * whatever window the owner source gives at the time of the call. Questions open without blocking
 * and answer later through their callback, which is called unchecked and so must not be empty. The
 * progress calls all go through progressPanel(), which keeps one panel and makes it on first use.
 */
#include "ui/encryption/WidgetEncryptionDialogs.h"

#include "ui/base/DialogFit.h"
#include "ui/encryption/EncryptionProgressPanel.h"
#include "ui/encryption/PasswordPanel.h"

#include <QMessageBox>
#include <QPushButton>

namespace quillbox {

WidgetEncryptionDialogs::WidgetEncryptionDialogs() = default;

WidgetEncryptionDialogs::~WidgetEncryptionDialogs()
{
    // The panel may have no parent to free it; if a parent already has, the QPointer is null and
    // the delete does nothing.
    delete m_progress;
}

void WidgetEncryptionDialogs::askNewPassword(std::function<void(std::optional<QString>)> entered)
{
    PasswordPanel::setPasswordPanel(m_owner.window())->ask([entered = std::move(entered)](const PasswordPanel *panel) {
        entered(panel ? std::optional(panel->text(0)) : std::nullopt);
    });
}

void WidgetEncryptionDialogs::askPasswordChange(std::function<void(std::optional<PasswordChange>)> entered)
{
    PasswordPanel::changePasswordPanel(m_owner.window())
        ->ask([entered = std::move(entered)](const PasswordPanel *panel) {
            // Fields 1 and 2 are known to match once the panel is accepted, so the third is not
            // read.
            entered(panel ? std::optional(PasswordChange {panel->text(0), panel->text(1)}) : std::nullopt);
        });
}

EncryptionProgressPanel &WidgetEncryptionDialogs::progressPanel()
{
    // Asked again on each call, because the owner's window can change between operations; when
    // there is none, an existing panel keeps its parent.
    QWidget *owner = m_owner.window();
    EncryptionProgressPanel *panel = m_progress.data();
    if (panel == nullptr) {
        panel = new EncryptionProgressPanel(owner);
        m_progress = panel;
    } else if (owner != nullptr && panel->parentWidget() != owner) {
        // The flags are passed on because setParent() without them would turn the dialog into a
        // child widget inside the owner. Qt also hides a reparented widget; setLabel() with a text
        // shows it again.
        panel->setParent(owner, panel->windowFlags());
    }
    return *panel;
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
    auto *box = new QMessageBox(
        QMessageBox::Information, QStringLiteral("Quillbox"), message, QMessageBox::Ok, m_owner.window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    DialogFit::fitMessageBox(*box);
    box->show();
}

void WidgetEncryptionDialogs::askToProceed(
    const QString &message, const QString &proceed, std::function<void(bool)> answered)
{
    auto *box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Quillbox"), message, QMessageBox::NoButton, m_owner.window());
    box->setObjectName(QStringLiteral("proceedQuestion"));
    QPushButton *go = box->addButton(proceed, QMessageBox::AcceptRole);
    // Cancel is the default, so pressing Enter straight away does not go ahead.
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Comparing the clicked button makes any other way of ending the box, Escape included, answer
    // false.
    QObject::connect(box, &QMessageBox::finished, box,
        [box, go, answered = std::move(answered)](int) { answered(box->clickedButton() == go); });
    box->open();
}

} // namespace quillbox
