/*
 * Builds the Pasting tab from two groups, one for pasting and one for the grid. The check boxes
 * are made and connected by m_switches, each under its preference key, while the typing speed
 * slider is connected to the model here. refresh() copies the model's values back into both
 * without reporting them as edits.
 */
#include "ui/preferences/PastingPane.h"

#include "core/preferences/PreferenceKeys.h"
#include "ui/preferences/PreferencesModel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace quillbox {

namespace K = PreferenceKeys;

PastingPane::PastingPane(PreferencesModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_switches(model)
{
    auto *layout = new QVBoxLayout(this);

    auto *pasting = new QGroupBox(tr("Pasting"), this);
    auto *pastingLayout = new QVBoxLayout(pasting);
    pastingLayout->addWidget(m_switches.add(
        K::pasteTextClipboardsAsUnformattedByDefault, tr("Paste text clipboards unformatted by default"), pasting));
    // The model turns this switch and the one above off for each other, so the boxes need no logic
    // here; a refresh shows the result.
    pastingLayout->addWidget(
        m_switches.add(K::typeTextClipboardsByDefault, tr("Type text clipboards as keystrokes by default"), pasting));
    auto *speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel(tr("Typing speed:"), pasting));
    speedRow->addWidget(new QLabel(tr("Slow"), pasting));
    m_typeSpeed = new QSlider(Qt::Horizontal, pasting);
    m_typeSpeed->setObjectName(QStringLiteral("typeSpeed"));
    // The same range to which the model clamps the speed, so no slider position is altered on its
    // way there.
    m_typeSpeed->setRange(0, 100);
    // valueChanged also fires for values set by code, so refresh() has to block it.
    connect(m_typeSpeed, &QSlider::valueChanged, &m_model, &PreferencesModel::setTypeSpeed);
    speedRow->addWidget(m_typeSpeed, 1);
    speedRow->addWidget(new QLabel(tr("Fast"), pasting));
    pastingLayout->addLayout(speedRow);
    pastingLayout->addWidget(
        m_switches.add(K::goToURLClipboaardsByDefault, tr("Open URL clipboards instead of pasting them"), pasting));
    pastingLayout->addWidget(
        m_switches.add(K::moveSelected, tr("Move a pasted clipboard to the front of its set"), pasting));
    pastingLayout->addWidget(m_switches.add(K::groupLocked, tr("Keep locked clipboards together at the end"), pasting));
    // Start and end exclude each other in the model; both may be off.
    pastingLayout->addWidget(
        m_switches.add(K::groupLockedStart, tr("Keep locked clipboards together at the start"), pasting));
    layout->addWidget(pasting);

    auto *grid = new QGroupBox(tr("Grid"), this);
    auto *gridLayout = new QVBoxLayout(grid);
    gridLayout->addWidget(
        m_switches.add(K::displayTextClipboardsAsUnformatted, tr("Display text clipboards unformatted"), grid));
    // This switch and the next exclude each other in the model.
    gridLayout->addWidget(m_switches.add(
        K::allowMeToPositionGrid, tr("Allow me to position the grid (it keeps its place and size)"), grid));
    gridLayout->addWidget(
        m_switches.add(K::displayGridNearCursor, tr("Display the grid near the mouse pointer"), grid));
    layout->addWidget(grid);
    layout->addStretch();
}

void PastingPane::refresh()
{
    m_switches.refresh();
    const QSignalBlocker blocker(m_typeSpeed);
    m_typeSpeed->setValue(m_model.typeSpeed());
}

} // namespace quillbox
