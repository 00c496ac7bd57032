/*
 * Lays out the tray icon's switch above a group of icon colour switches, all made by one helper
 * that ties each to a preference key. refresh() brings the switches up to the model first, then
 * enables or disables the colour group by the model's rule.
 */
#include "ui/preferences/TrayPane.h"

#include "core/preferences/PreferenceKeys.h"
#include "ui/preferences/PreferencesModel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace quillbox {

namespace K = PreferenceKeys;

TrayPane::TrayPane(PreferencesModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_switches(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_switches.add(K::menuBarIcon, tr("Show Quillbox's icon and menu in the tray"), this));
    m_styles = new QGroupBox(tr("Icon"), this);
    auto *styles = new QVBoxLayout(m_styles);
    styles->addWidget(m_switches.add(K::useBlackIcon, tr("Black icon"), m_styles));
    styles->addWidget(m_switches.add(K::useGrayscaleIcon, tr("Grey icon"), m_styles));
    styles->addWidget(m_switches.add(K::useYellowIcon, tr("Yellow icon"), m_styles));
    auto *colour = new QLabel(tr("With none of these on, the icon is drawn in colour."), m_styles);
    colour->setWordWrap(true);
    styles->addWidget(colour);
    layout->addWidget(m_styles);
    layout->addStretch();
}

void TrayPane::refresh()
{
    m_switches.refresh();
    // Disabling the group box disables the switches inside it too, while their checked states stay
    // as they are.
    m_styles->setEnabled(m_model.iconStylesEnabled());
}

} // namespace quillbox
