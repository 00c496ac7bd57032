/*
 * Shows a label and a bar for a running operation and refuses to be closed by the user until it
 * ends. The operation name is the lock: while it is non-empty, reject() and closeEvent() lead to
 * refuseToClose() instead of closing. Showing and hiding go through setLabel(), which passes
 * neither of them, so the program can hide the panel at any time.
 */
#include "ui/encryption/EncryptionProgressPanel.h"

#include "ui/base/DialogFit.h"
#include "ui/encryption/EncryptionDialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quillbox {

EncryptionProgressPanel::EncryptionProgressPanel(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Quillbox"));
    // The store is out of use until the operation ends: nothing else may act on it.
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator until setMaxValue() gives a real maximum.
    m_bar->setRange(0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    setMinimumWidth(360);
}

void EncryptionProgressPanel::setLabel(const QString &text)
{
    m_label->setText(text);
    setVisible(!text.isEmpty());
}

void EncryptionProgressPanel::setMaxValue(int value)
{
    m_bar->setRange(0, value);
}

void EncryptionProgressPanel::setValue(int value)
{
    // QProgressBar ignores a value outside its range, so the maximum has to be set first.
    m_bar->setValue(value);
}

int EncryptionProgressPanel::value() const
{
    return m_bar->value();
}

int EncryptionProgressPanel::maxValue() const
{
    return m_bar->maximum();
}

void EncryptionProgressPanel::reject()
{
    if (m_operation.isEmpty())
        QDialog::reject();
    else
        refuseToClose();
}

void EncryptionProgressPanel::closeEvent(QCloseEvent *event)
{
    // Nothing runs: the application's quit closes every window, this one too.
    if (m_operation.isEmpty()) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    refuseToClose();
}

void EncryptionProgressPanel::refuseToClose()
{
    // open() returns at once, so the operation's progress calls keep being served while the
    // message is up; the box frees itself when closed.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Quillbox"),
        EncryptionDialogs::pleaseWaitMessage(m_operation), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogFit::fitMessageBox(*box);
    box->open();
}

} // namespace quillbox
