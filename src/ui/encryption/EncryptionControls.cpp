/*
 * Maps the store's form onto a checkbox, a button and a note. refresh() reads the form through the
 * callback given at construction and sets all three from it, at construction, on a click of the
 * switch and on each show. A click emits a signal for the owner to act on, and the outcome appears
 * at the next refresh().
 */
#include "ui/encryption/EncryptionControls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillbox {

const QString EncryptionControls::kNoStoreNote =
    QStringLiteral("There are no saved clipboards to encrypt yet. With saving on, Quillbox makes its store when this "
                   "window closes; encryption can be switched on the next time it opens.");

EncryptionControls::EncryptionControls(std::function<std::optional<bool>()> storeForm, QWidget *parent)
    : QWidget(parent)
    , m_storeForm(std::move(storeForm))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_switch = new QCheckBox(tr("Encrypt saved clipboards with a password"), this);
    m_switch->setObjectName(QStringLiteral("encryptSwitch"));
    m_changePassword = new QPushButton(tr("Change Password..."), this);
    m_changePassword->setObjectName(QStringLiteral("changePasswordButton"));
    m_unavailable = new QLabel(kNoStoreNote, this);
    m_unavailable->setObjectName(QStringLiteral("encryptionUnavailable"));
    m_unavailable->setWordWrap(true);
    m_unavailable->setEnabled(false);
    auto *row = new QHBoxLayout;
    row->addWidget(m_switch);
    row->addWidget(m_changePassword);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(m_unavailable);
    // The switch shows the store, not the wish: it moves once the store has.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
        // Qt has already flipped the box when clicked arrives, so this puts it back; on still
        // holds the state the user asked for.
        refresh();
        Q_EMIT encryptChanged(on);
    });
    connect(m_changePassword, &QPushButton::clicked, this, &EncryptionControls::changePasswordRequested);
    refresh();
}

void EncryptionControls::refresh()
{
    // No store gives a disabled, unchecked switch with the note; false an enabled, unchecked one
    // alone; true a checked one beside the password button.
    const std::optional<bool> encrypted = m_storeForm();
    // Keeps setChecked() from sending toggled to listeners, since this shows a state and requests
    // none.
    const QSignalBlocker quiet(m_switch);
    m_switch->setEnabled(encrypted.has_value());
    m_switch->setChecked(encrypted.value_or(false));
    m_changePassword->setVisible(encrypted.value_or(false));
    m_unavailable->setVisible(!encrypted.has_value());
    m_switch->setToolTip(encrypted.has_value() ? QString() : kNoStoreNote);
}

void EncryptionControls::showEvent(QShowEvent *event)
{
    refresh();
    QWidget::showEvent(event);
}

} // namespace quillbox
