/*
 * Builds a dialog of hidden-text fields in three variants, each pairing a list of fields with the
 * rule that decides when OK is enabled. Every edit runs textChanged(), which applies the rule to
 * the OK button, and done() consults that button before letting the dialog be accepted. ask()
 * opens the panel and reports through a callback, during which the caller must copy what it needs
 * with text().
 */
#include "ui/encryption/PasswordPanel.h"

#include "ui/base/DialogFit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbox {

PasswordPanel *PasswordPanel::setPasswordPanel(QWidget *parent)
{
    return new PasswordPanel(QStringLiteral("Encrypt Your Clipboards"),
        QStringLiteral("Enter the password to encrypt your clipboards with, twice.  Quillbox keeps it in your "
                       "keyring.  Without it your clipboards cannot be read: nobody can recover it for you."),
        {QStringLiteral("Password:"), QStringLiteral("Again:")}, Rule::NewTwice, parent);
}

PasswordPanel *PasswordPanel::getPasswordPanel(const QString &message, QWidget *parent)
{
    return new PasswordPanel(QStringLiteral("Quillbox's clipboards are encrypted"), message,
        {QStringLiteral("Password:")}, Rule::NotEmpty, parent);
}

PasswordPanel *PasswordPanel::changePasswordPanel(QWidget *parent)
{
    // The order of the labels fixes the indexes that the rule and the callers read: 0 is the old
    // password, 1 the new one, 2 its repetition.
    return new PasswordPanel(QStringLiteral("Change the Password"),
        QStringLiteral("Enter the password your clipboards are encrypted with, then the new one twice."),
        {QStringLiteral("Old password:"), QStringLiteral("New password:"), QStringLiteral("Again:")},
        Rule::OldAndNewTwice, parent);
}

PasswordPanel::PasswordPanel(
    const QString &title, const QString &message, const QStringList &fields, Rule rule, QWidget *parent)
    : QDialog(parent)
    , m_rule(rule)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_message = new QLabel(message, this);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    layout->addWidget(m_message);
    auto *form = new QFormLayout;
    for (const QString &name : fields) {
        auto *field = new QLineEdit(this);
        field->setEchoMode(QLineEdit::Password);
        field->setObjectName(name);
        connect(field, &QLineEdit::textChanged, this, &PasswordPanel::textChanged);
        form->addRow(name, field);
        m_fields.append(field);
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    // Starts with OK disabled, as the fields are empty; it needs m_ok, so it comes after the
    // buttons are made.
    textChanged();
}

void PasswordPanel::ask(std::function<void(const PasswordPanel *accepted)> answered)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The panel handed to the callback is valid only during the call: its fields are emptied next,
    // and closing it has already scheduled its deletion. Cancel, Escape and closing the window all
    // arrive here as nullptr.
    connect(this, &QDialog::finished, this, [this, answered = std::move(answered)](int result) {
        if (answered)
            answered(result == QDialog::Accepted ? this : nullptr);
        for (QLineEdit *field : std::as_const(m_fields))
            field->clear();
    });
    DialogFit::fitLabel(*m_message);
    DialogFit::fitTitle(*this);
    open();
    activateWindow();
    m_fields.first()->setFocus();
}

QString PasswordPanel::text(int index) const
{
    // An index past the last field yields a null pointer from field() and so an empty string.
    const QLineEdit *edit = field(index);
    return edit ? edit->text() : QString();
}

void PasswordPanel::textChanged()
{
    bool ok = false;
    switch (m_rule) {
    case Rule::NotEmpty:
        ok = !text(0).isEmpty();
        break;
    case Rule::NewTwice:
        ok = !text(0).isEmpty() && text(0) == text(1);
        break;
    case Rule::OldAndNewTwice:
        // With "old", "new" and "ne" typed OK stays off; completing the third to "new" turns it
        // on.
        ok = !text(0).isEmpty() && !text(1).isEmpty() && text(1) == text(2);
        break;
    }
    m_ok->setEnabled(ok);
}

// accept() and reject() both end here. Returning early leaves the panel open and finished unsent,
// so the callback of ask() has not run and the user can go on typing.
void PasswordPanel::done(int result)
{
    // Accepting with Enter must obey the same rule as the button.
    if (result == QDialog::Accepted && !m_ok->isEnabled())
        return;
    QDialog::done(result);
}

} // namespace quillbox
