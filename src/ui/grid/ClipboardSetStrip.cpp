#include "ui/grid/ClipboardSetStrip.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace quillbox {

ClipboardSetStrip::ClipboardSetStrip(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_group(new QButtonGroup(this))
{
    m_layout->setContentsMargins(4, 0, 4, 2);
    m_layout->setSpacing(2);
    m_layout->addStretch();
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && id < m_names.size())
            Q_EMIT setChosen(m_names.at(id));
    });
    hide();
}

void ClipboardSetStrip::setSets(const QStringList &names, const QString &current)
{
    if (names != m_names) {
        for (QAbstractButton *button : m_group->buttons()) {
            m_group->removeButton(button);
            delete button;
        }
        m_names = names;
        for (int i = 0; i < names.size(); ++i) {
            auto *button = new QToolButton(this);
            button->setText(names.at(i));
            button->setCheckable(true);
            button->setAutoRaise(true);
            button->setFocusPolicy(Qt::NoFocus);
            m_group->addButton(button, i);
            m_layout->insertWidget(i, button);
        }
    }
    if (QAbstractButton *button = m_group->button(static_cast<int>(names.indexOf(current))))
        button->setChecked(true);
    setVisible(names.size() > 1);
}

} // namespace quillbox
