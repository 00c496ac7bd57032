/*
 * Lays out a row with a label, one checkable button per set, and the preferences and help buttons
 * at the far end. setSets() is the way in: it rebuilds the set buttons only when the names differ,
 * then checks the current one and decides whether the sets are shown at all. Clicks go out as
 * signals. A button's id in the group is its index in both m_names and m_buttons, so the three
 * must change together.
 */
#include "ui/grid/ClipboardSetStrip.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace quillbox {

ClipboardSetStrip::ClipboardSetStrip(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_label(new QLabel(tr("Sets:"), this))
    , m_preferences(new QToolButton(this))
    , m_help(new QToolButton(this))
{
    setObjectName(QStringLiteral("setStrip"));
    m_layout->setContentsMargins(4, 0, 4, 2);
    m_layout->setSpacing(2);
    m_layout->addWidget(m_label);
    // Holds the place between label and stretch; rebuildButtons() deletes it and puts its own
    // there.
    m_setsLayout = new QHBoxLayout;
    m_setsLayout->setSpacing(2);
    m_layout->addLayout(m_setsLayout);
    m_layout->addStretch();
    m_label->hide();

    m_preferences->setObjectName(QStringLiteral("stripPreferencesButton"));
    m_preferences->setText(tr("Preferences"));
    m_preferences->setToolTip(tr("Open the preferences"));
    m_help->setObjectName(QStringLiteral("stripHelpButton"));
    m_help->setText(tr("Help"));
    m_help->setToolTip(tr("Open the help about the grid"));
    for (QToolButton *button : {m_preferences, m_help}) {
        button->setAutoRaise(true);
        // Clicking a button here must not take the keyboard focus from the widget that has it.
        button->setFocusPolicy(Qt::NoFocus);
        m_layout->addWidget(button);
    }
    connect(m_preferences, &QToolButton::clicked, this, &ClipboardSetStrip::preferencesRequested);
    connect(m_help, &QToolButton::clicked, this, &ClipboardSetStrip::helpRequested);

    rebuildButtons();
}

void ClipboardSetStrip::rebuildButtons()
{
    // Taken apart whole, never one button at a time: a group and a layout
    // each look a button up in all of theirs to let it go.
    delete m_group;
    delete m_setsLayout;
    // Deleting the layout leaves its widgets alive, as they belong to the strip, so they are
    // deleted separately.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_setsLayout = new QHBoxLayout;
    m_setsLayout->setSpacing(2);
    // Index 1 is right after the label, the place the deleted layout has just vacated.
    m_layout->insertLayout(1, m_setsLayout);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // idClicked reports clicks and not setChecked(), so setSets() can mark the current set without
    // setChosen being sent back.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && id < m_names.size())
            Q_EMIT setChosen(m_names.at(id));
    });
    m_buttons.reserve(m_names.size());
    for (int i = 0; i < m_names.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(m_names.at(i));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        m_group->addButton(button, i);
        m_setsLayout->addWidget(button);
        m_buttons.append(button);
    }
}

void ClipboardSetStrip::setSets(const QStringList &names, const QString &current)
{
    if (names != m_names) {
        m_names = names;
        rebuildButtons();
    }
    // A current name not in the list gives index -1, for which value() returns null, and no button
    // is newly checked.
    if (QAbstractButton *button = m_buttons.value(names.indexOf(current)))
        button->setChecked(true);
    // With a single set there is nothing to choose, so label and button are hidden. The loop is
    // also what shows new buttons, since a child added to a visible widget stays hidden until told
    // otherwise.
    const bool several = names.size() > 1;
    m_label->setVisible(several);
    for (QAbstractButton *button : std::as_const(m_buttons))
        button->setVisible(several);
}

QStringList ClipboardSetStrip::shownSets() const
{
    // Follows the same more-than-one rule as setSets(): a single name gives an empty list,
    // although its hidden button exists.
    return m_names.size() > 1 ? m_names : QStringList();
}

} // namespace quillbox
