/*
 * Shows the basic preferences and passes the user's changes to a PreferencesModel, which holds the
 * values and decides which warnings apply. Typed text goes straight to the model's setters, and
 * refresh() brings the model's state back into the fields, warnings and reminder. The constructor
 * only builds the controls, so they need a refresh() before they show the model's values. Turning
 * saving off is the one change that passes through a question first, in saveSwitched().
 */
#include "ui/preferences/BasicPane.h"

#include "core/preferences/PreferenceKeys.h"
#include "ui/base/DialogFit.h"
#include "ui/preferences/PreferencesModel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillbox {

namespace {

namespace K = PreferenceKeys;

// Hidden explicitly, so showing the pane does not bring it up; only refresh() makes it visible,
// when the model asks for the warning.
QLabel *warningLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #c0392b; font-weight: bold;"));
    label->setVisible(false);
    return label;
}

// Takes up to seven characters and is just wide enough for seven zeros plus 12 pixels. There is no
// validator, so letters can be typed too; they reach the model as text, and a warning beside the
// field can answer them.
QLineEdit *countField(QWidget *parent, const QString &name)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(7);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    return field;
}

// setText() moves the cursor to the end and drops the selection, so an unchanged text is left
// alone: a refresh in the middle of typing then does not disturb the user. The blocker keeps a
// change made by code from being announced as one in the field.
void showText(QLineEdit *field, const QString &text)
{
    if (field->text() == text)
        return;
    const QSignalBlocker blocker(field);
    field->setText(text);
}

} // namespace

// The model is kept by reference and has to outlive the pane. m_switches is built from the same
// model, so switches and fields work on the same values.
BasicPane::BasicPane(PreferencesModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_switches(model)
{
    auto *layout = new QVBoxLayout(this);

    auto *saving = new QGroupBox(tr("Saving"), this);
    // Kept as a member because savingLayout() hands it out for further switches, which are then
    // placed below the ones added here.
    m_savingLayout = new QVBoxLayout(saving);
    QCheckBox *save =
        m_switches.add(K::saveClipboards, tr("Save clipboards, so they are kept when Quillbox quits"), saving, false);
    // This switch has a handler of its own because the model may change only after the user has
    // agreed.
    connect(save, &QCheckBox::toggled, this, &BasicPane::saveSwitched);
    m_savingLayout->addWidget(save);
    m_savingLayout->addWidget(m_switches.add(K::lockedOnly, tr("Save locked clipboards only"), saving));
    m_savingLayout->addWidget(m_switches.add(K::keepClipboardWhenApplicationQuits,
        tr("Keep the clipboard when the application that copied it quits"), saving));
    layout->addWidget(saving);

    auto *history = new QGroupBox(tr("History"), this);
    auto *form = new QFormLayout(history);
    m_saveCount = countField(history, QStringLiteral("saveCount"));
    m_saveCountWarning = warningLabel(tr("Enter a number from 1 to 99"), history);
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(m_saveCount);
    saveRow->addWidget(m_saveCountWarning);
    saveRow->addStretch();
    auto *saveLabel = new QLabel(tr("Number of clipboards to &save:"), history);
    // The field sits in a row layout together with its warning, and the form sets no buddy for a
    // layout. Without this line Alt+S would not lead to the field.
    saveLabel->setBuddy(m_saveCount);
    form->addRow(saveLabel, saveRow);
    m_menuCount = countField(history, QStringLiteral("menuCount"));
    m_menuCountWarning = warningLabel(tr("Enter a number from 1 to the number saved"), history);
    auto *menuRow = new QHBoxLayout;
    menuRow->addWidget(m_menuCount);
    menuRow->addWidget(m_menuCountWarning);
    menuRow->addStretch();
    auto *menuLabel = new QLabel(tr("Number of clipboards in the tray &menu:"), history);
    menuLabel->setBuddy(m_menuCount);
    form->addRow(menuLabel, menuRow);
    // textEdited() reports typing only, not setText(), so texts written by refresh() do not travel
    // back into the model.
    connect(m_saveCount, &QLineEdit::textEdited, &m_model, &PreferencesModel::setSaveCountText);
    connect(m_menuCount, &QLineEdit::textEdited, &m_model, &PreferencesModel::setMenuCountText);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_switches.add(K::dontSaveLargerThan, tr("Don't save clipboards larger than"), history));
    m_largerThanSize = countField(history, QStringLiteral("largerThanSize"));
    connect(m_largerThanSize, &QLineEdit::textEdited, &m_model, &PreferencesModel::setLargerThanSizeText);
    sizeRow->addWidget(m_largerThanSize);
    sizeRow->addWidget(new QLabel(tr("KB"), history));
    m_sizeWarning = warningLabel(tr("Enter a number of kilobytes"), history);
    sizeRow->addWidget(m_sizeWarning);
    sizeRow->addStretch();
    form->addRow(sizeRow);
    layout->addWidget(history);

    auto *duplicates = new QGroupBox(tr("Duplicates"), this);
    auto *duplicatesLayout = new QVBoxLayout(duplicates);
    duplicatesLayout->addWidget(m_switches.add(K::eliminateDuplicates,
        tr("Eliminate duplicates: a new clipboard removes older equal ones that are neither locked nor labelled"),
        duplicates));
    duplicatesLayout->addWidget(
        m_switches.add(K::ignoreFormatting, tr("Ignore formatting when comparing text clipboards"), duplicates));
    duplicatesLayout->addWidget(m_switches.add(K::doNotEliminateDuplicatesOnCreateMultiple,
        tr("Keep duplicates made by \"Create Multiple Clipboards\""), duplicates));
    layout->addWidget(duplicates);

    auto *confirm = new QGroupBox(tr("Confirmations"), this);
    auto *confirmLayout = new QVBoxLayout(confirm);
    confirmLayout->addWidget(m_switches.add(K::confirmDeleteAll, tr("Ask before \"Delete All Clipboards\""), confirm));
    confirmLayout->addWidget(
        m_switches.add(K::confirmDeleteUnlocked, tr("Ask before \"Delete Unlocked Clipboards\""), confirm));
    layout->addWidget(confirm);

    layout->addStretch();
    m_reminder = new QLabel(this);
    m_reminder->setObjectName(QStringLiteral("reminder"));
    m_reminder->setWordWrap(true);
    layout->addWidget(m_reminder);
}

// Turning saving on takes effect at once; turning it off waits for a confirmation. While the
// question is open the switch already shows off, but the model still has saving on.
void BasicPane::saveSwitched(bool on)
{
    if (on) {
        m_model.setSaveClipboards(true);
        return;
    }
    // Turning saving off deletes the sets on disk: never without a yes.
    QString question = QStringLiteral(
        "Turning off saving clipboards will delete all of your clipboard sets, but your current clipboards will be "
        "retained until you quit Quillbox or shut down.  Are you sure you want to do this?");
    // The extra paragraph appears only when the store is in a synced folder, where the answer
    // affects fewer sets than the first text suggests.
    if (m_model.storeInSyncedFolder())
        question += QStringLiteral("\n\nThe clipboard sets in your synced folder stay there for your other "
                                   "computers: only the sets saved on this computer are deleted.");
    QMessageBox box(
        QMessageBox::Warning, tr("Quillbox Preferences"), question, QMessageBox::Cancel | QMessageBox::Ok, window());
    // Return therefore picks the answer that deletes nothing.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("savingOffConfirmation"));
    box.setWindowModality(Qt::WindowModal);
    DialogFit::fitMessageBox(box);
    // exec() waits for the answer. Only OK counts as a yes: Escape or closing the box gives Cancel
    // and lands in the other branch, where refresh() shows the unchanged model again.
    if (box.exec() == QMessageBox::Ok)
        m_model.setSaveClipboards(false);
    else
        refresh();
}

// Copies from the model to the controls and never the other way, so it can be called at any time,
// also while the user types: showText() skips a field that already has the right text.
void BasicPane::refresh()
{
    m_switches.refresh();
    // Comes after the refresh of all switches, so the model's answer is the last one applied to
    // this box.
    m_switches.box(K::lockedOnly)->setEnabled(m_model.lockedOnlyEnabled());
    showText(m_saveCount, m_model.saveCountText());
    showText(m_menuCount, m_model.menuCountText());
    showText(m_largerThanSize, m_model.largerThanSizeText());
    // Each warning is asked for separately, so several can show at once, and each disappears with
    // the first refresh after its cause is gone.
    m_saveCountWarning->setVisible(m_model.saveCountWarning());
    m_menuCountWarning->setVisible(m_model.menuCountWarning());
    m_sizeWarning->setVisible(m_model.largerThanSizeWarning());
    m_reminder->setText(m_model.reminderText());
}

} // namespace quillbox
