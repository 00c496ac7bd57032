#include "ui/encryption/EncryptionControls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace quillbox {

EncryptionControls::EncryptionControls(std::function<std::optional<bool>()> storeForm, QWidget *parent)
    : QWidget(parent)
    , m_storeForm(std::move(storeForm))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_switch = new QCheckBox(tr("Encrypt saved clipboards with a password"), this);
    m_switch->setObjectName(QStringLiteral("encryptSwitch"));
    m_changePassword = new QPushButton(tr("Change Password..."), this);
    m_changePassword->setObjectName(QStringLiteral("changePasswordButton"));
    layout->addWidget(m_switch);
    layout->addWidget(m_changePassword);
    layout->addStretch();
    // The switch shows the store, not the wish: it moves once the store has.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
        refresh();
        Q_EMIT encryptChanged(on);
    });
    connect(m_changePassword, &QPushButton::clicked, this, &EncryptionControls::changePasswordRequested);
    refresh();
}

void EncryptionControls::refresh()
{
    const std::optional<bool> encrypted = m_storeForm();
    const QSignalBlocker quiet(m_switch);
    m_switch->setEnabled(encrypted.has_value());
    m_switch->setChecked(encrypted.value_or(false));
    m_changePassword->setVisible(encrypted.value_or(false));
}

void EncryptionControls::showEvent(QShowEvent *event)
{
    refresh();
    QWidget::showEvent(event);
}

} // namespace quillbox
