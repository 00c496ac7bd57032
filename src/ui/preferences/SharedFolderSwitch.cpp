/*
 * Pairs a check box with a button and turns their signals into requests for an owner. A user's
 * click travels out through switched() or deleteRequested(); the owner's answer comes back through
 * setOn() and setDeleteOffered(), which change only what is shown.
 */
#include "ui/preferences/SharedFolderSwitch.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace quillbox {

SharedFolderSwitch::SharedFolderSwitch(QWidget *parent)
    : QWidget(parent)
    , m_switch(new QCheckBox(QStringLiteral("Save in Dropbox folder"), this))
    , m_delete(new QPushButton(QStringLiteral("Delete Clipboards"), this))
{
    m_switch->setToolTip(QStringLiteral("Keep your clipboards in a folder that Dropbox, Nextcloud or Syncthing keeps "
                                        "in step between your computers."));
    m_delete->setToolTip(QStringLiteral("Delete the clipboards this computer no longer uses from your Dropbox."));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switch);
    layout->addWidget(m_delete);
    layout->addStretch();
    m_delete->hide();
    connect(m_switch, &QCheckBox::toggled, this, &SharedFolderSwitch::switched);
    connect(m_delete, &QPushButton::clicked, this, &SharedFolderSwitch::deleteRequested);
}

void SharedFolderSwitch::setOn(bool on)
{
    // setChecked() emits toggled() when the state changes, and that is wired to switched();
    // unblocked, the owner's answer would return to it as a new request.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(on);
}

void SharedFolderSwitch::setDeleteOffered(bool offered)
{
    m_delete->setVisible(offered);
}

} // namespace quillbox
