/*
 * Builds the Hotkeys tab and keeps its widgets in step with the PreferencesModel. The constructor
 * makes one grid row for each hotkey the model lists and connects its check box and recorder to
 * the model's setters, so an edit goes straight to the model. The way back is refresh(), which
 * copies the model's state into the widgets with the signals of the check boxes and the combo box
 * blocked. The pane keeps no settings of its own, only pointers to widgets that it owns as their
 * parent.
 */
#include "ui/preferences/HotKeysPane.h"

#include "core/hotkeys/HotKeySummary.h"
#include "ui/preferences/HotKeyRecorder.h"
#include "ui/preferences/PreferencesModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillbox {

namespace K = PreferenceKeys;

HotKeysPane::HotKeysPane(PreferencesModel &model, const KeyEvents &keyEvents, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("Click a hotkey to record a new key combination; Escape keeps the old one, and "
                                "Backspace clears it."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *grid = new QGridLayout;
    int line = 0;
    for (const K::HotKey hotKey : PreferencesModel::shownHotKeys()) {
        QString action = HotKeySummary::action(hotKey);
        // An empty string has no first character to index, hence the check.
        if (!action.isEmpty())
            action[0] = action[0].toUpper();
        Row row;
        row.enable = new QCheckBox(action, this);
        row.enable->setObjectName(QString(K::hotKeyEnableKey(hotKey)));
        // toggled also fires when code changes the box, which is why refresh() blocks the signals
        // of this box.
        connect(
            row.enable, &QCheckBox::toggled, this, [this, hotKey](bool on) { m_model.setHotKeyEnabled(hotKey, on); });
        row.recorder = new HotKeyRecorder(
            keyEvents, [this](int code, quint32 modifiers) { return m_model.combinationText(code, modifiers); }, this);
        row.recorder->setObjectName(QString(K::hotKeyCodeKey(hotKey)));
        row.recorder->setRefusalCheck([this](int code, quint32 modifiers) { return m_model.refusal(code, modifiers); });
        connect(row.recorder, &HotKeyRecorder::keyCombinationChanged, this,
            [this, hotKey](int code, quint32 modifiers) { m_model.setHotKeyCombination(hotKey, code, modifiers); });
        row.arrow = new QLabel(QStringLiteral("\u25C0"), this);
        row.arrow->setStyleSheet(QStringLiteral("color: #c0392b;"));
        row.arrow->setToolTip(tr("Another hotkey has this key combination"));
        // Measured while the label still holds the mark: refresh() may empty the text later, and
        // the column must not shrink then.
        row.arrow->setFixedWidth(row.arrow->sizeHint().width());
        grid->addWidget(row.enable, line, 0);
        grid->addWidget(row.recorder, line, 1);
        grid->addWidget(row.arrow, line, 2);
        ++line;
        // The separator choice takes an extra grid line below this hotkey, so line advances twice
        // here. If the hotkey is not shown, m_separator stays null, and refresh() checks for that.
        if (hotKey == K::HotKey::C) {
            grid->addWidget(new QLabel(tr("    Between the saved and the copied text:"), this), line, 0);
            m_separator = new QComboBox(this);
            m_separator->setObjectName(QString(K::cHotKeyInsert));
            // The position in this list is the value stored: 0 is a line break, 3 is nothing. The
            // model clamps to 0 to 3, so a new entry needs that range widened too.
            m_separator->addItems({tr("A line break"), tr("Two line breaks"), tr("A space"), tr("Nothing")});
            connect(m_separator, &QComboBox::activated, &m_model, &PreferencesModel::setCHotKeyInsert);
            grid->addWidget(m_separator, line, 1);
            ++line;
        }
        m_rows.insert(hotKey, row);
    }
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);
    m_duplicates =
        new QLabel(tr("The marked hotkeys have the same key combination: change or turn off one of them."), this);
    m_duplicates->setObjectName(QStringLiteral("duplicateHotKeys"));
    m_duplicates->setStyleSheet(QStringLiteral("color: #c0392b; font-weight: bold;"));
    m_duplicates->setWordWrap(true);
    layout->addWidget(m_duplicates);
    layout->addStretch();
}

// QMap sorts by key, so first() is the hotkey with the lowest enum value, not the first one
// inserted.
void HotKeysPane::focusFirstRecorder()
{
    if (!m_rows.isEmpty())
        m_rows.first().recorder->setFocus(Qt::TabFocusReason);
}

HotKeyRecorder *HotKeysPane::recorder(K::HotKey hotKey) const
{
    // value() gives a default Row, with null pointers, for a hotkey that has no entry.
    return m_rows.value(hotKey).recorder;
}

void HotKeysPane::refresh()
{
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const PreferencesModel::HotKeyRow &hotKey = m_model.hotKey(it.key());
        {
            const QSignalBlocker blocker(it->enable);
            it->enable->setChecked(hotKey.enabled);
        }
        // While the user records, the recorder is left alone; a later refresh brings it up to
        // date.
        if (!it->recorder->isRecording())
            it->recorder->setKeyCombination(hotKey.code, hotKey.modifiers);
        // Keeps its room, so the rows do not move when a mark appears.
        it->arrow->setText(m_model.hotKeyArrowShown(it.key()) ? QStringLiteral("\u25C0") : QString());
    }
    if (m_separator) {
        const QSignalBlocker blocker(m_separator);
        m_separator->setCurrentIndex(m_model.cHotKeyInsert());
    }
    m_duplicates->setVisible(m_model.duplicateHotKeysShown());
}

} // namespace quillbox
