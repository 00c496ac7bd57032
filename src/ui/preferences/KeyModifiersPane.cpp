/*
 * Builds the Key Modifiers tab, a table of check boxes with one row per paste function and one
 * column per modifier key. A click on a box makes boxToggled() read its whole row and hand the
 * model one mask; refresh() goes the other way and splits each mask of the model into boxes. Rows
 * are counted in window order throughout, and the model translates them to the stored order. The
 * column order of kMasks, of the titles and of each row's boxes must stay the same, because they
 * are matched by index alone.
 */
#include "ui/preferences/KeyModifiersPane.h"

#include "core/functions/PasteFunction.h"
#include "core/preferences/PreferenceDefaults.h"
#include "ui/preferences/PreferencesModel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace quillbox {

namespace {

namespace D = PreferenceDefaults;

// The columns: Ctrl, Alt, Super, Shift.
constexpr std::array<qint64, 4> kMasks {D::commandMask, D::optionMask, D::controlMask, D::shiftMask};

} // namespace

KeyModifiersPane::KeyModifiersPane(PreferencesModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    auto *intro =
        new QLabel(tr("Modifier keys held while clicking a clipboard in the grid choose what is done with it. Many "
                      "window managers keep Alt+click and Super+click for moving windows: such clicks never reach "
                      "Quillbox there, so Ctrl and Shift are the safe choices."),
            this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *grid = new QGridLayout;
    const QStringList titles = {tr("Ctrl"), tr("Alt"), tr("Super"), tr("Shift")};
    // Grid row 0 holds the titles and grid column 0 the function names, so the boxes sit one
    // further in each direction.
    for (int column = 0; column < static_cast<int>(titles.size()); ++column)
        grid->addWidget(new QLabel(titles[column], this), 0, column + 1, Qt::AlignHCenter);
    for (int row = 0; row < D::shortcutCount; ++row) {
        // The optional is dereferenced directly, so every stored index must belong to a paste
        // function. Window row 2, for example, asks for stored index 12.
        const PasteFunction function = *PasteFunctions::fromIndex(PreferencesModel::storedIndexOfRow(row));
        Row widgets;
        auto *name = new QLabel(PasteFunctions::functionName(function), this);
        grid->addWidget(name, row + 1, 0);
        for (int column = 0; column < static_cast<int>(titles.size()); ++column) {
            auto *box = new QCheckBox(this);
            box->setObjectName(QStringLiteral("keyModifier%1_%2").arg(row).arg(column));
            // The box has no text of its own, so a screen reader needs the function and the key
            // spelled out here.
            box->setAccessibleName(name->text() + QLatin1Char(' ') + titles[column]);
            connect(box, &QCheckBox::toggled, this, [this, row] { boxToggled(row); });
            grid->addWidget(box, row + 1, column + 1, Qt::AlignHCenter);
            widgets.boxes.append(box);
        }
        widgets.warning = new QLabel(this);
        widgets.warning->setStyleSheet(QStringLiteral("color: #c0392b;"));
        // The label starts empty; the reserved width keeps the table from shifting when a mark
        // appears.
        widgets.warning->setMinimumWidth(widgets.warning->fontMetrics().horizontalAdvance(QStringLiteral("\u26A0 ")));
        grid->addWidget(widgets.warning, row + 1, static_cast<int>(titles.size()) + 1);
        m_rows.append(widgets);
    }
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);
    m_duplicates = new QLabel(tr("The marked rows have the same modifier keys: change one of them."), this);
    m_duplicates->setObjectName(QStringLiteral("duplicateKeyModifiers"));
    m_duplicates->setStyleSheet(QStringLiteral("color: #c0392b; font-weight: bold;"));
    layout->addWidget(m_duplicates);
    layout->addStretch();
}

void KeyModifiersPane::boxToggled(int row)
{
    qint64 mask = 0;
    for (std::size_t column = 0; column < kMasks.size(); ++column) {
        // Adding the masks equals combining their bits, since each modifier is added at most once
        // and has its own bit.
        if (m_rows.at(row).boxes.at(static_cast<qsizetype>(column))->isChecked())
            mask += kMasks[column];
    }
    m_model.keyModifierChanged(row, mask);
}

void KeyModifiersPane::refresh()
{
    const QList<qint64> &table = m_model.keyModifiers();
    for (int row = 0; row < m_rows.size(); ++row) {
        for (std::size_t column = 0; column < kMasks.size(); ++column) {
            QCheckBox *box = m_rows[row].boxes.at(static_cast<qsizetype>(column));
            // Without the blocker the first box changed would call boxToggled() while the rest of
            // the row still shows the old state, and that mixed mask would overwrite the model's.
            const QSignalBlocker blocker(box);
            box->setChecked((table.value(row) & kMasks[column]) == kMasks[column]);
        }
        m_rows[row].warning->setText(m_model.keyModifierWarningShown(row) ? QStringLiteral("\u26A0") : QString());
    }
    m_duplicates->setVisible(m_model.duplicateKeyModifiersShown());
}

} // namespace quillbox
