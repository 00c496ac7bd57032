/*
 * Lets the user type a note, or have one filled in with a generated password, and ends with one of
 * three results: accepted, rejected or SaveAndPaste. prepare() resets the window for a new note,
 * after which the caller reads the getters. Choices that others must act on leave as signals while
 * the window is open: setChosen() for the set and passwordRequested() for a password, which comes
 * back through takePassword(). Every change of the note text runs updateButtons(), so both save
 * buttons follow the text whether it was typed or set by code.
 */
#include "ui/notes/NoteWindow.h"

#include "core/notes/PasswordGenerator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace quillbox {

const QString NoteWindow::kCurrentSetTitle = QStringLiteral("Current Set");
// Compared with the data of the chooser's entries, so the match is exact, case included.
const QString NoteWindow::kPasswordsSetName = QStringLiteral("Passwords");

namespace {

// A tag holds the length, with 100 added when symbols are wanted: 15 gives "15 characters" and 115
// gives "15 characters with symbols". 100 itself still counts as a plain length.
QString lengthTitle(int tag)
{
    return tag > 100 ? QStringLiteral("%1 characters with symbols").arg(tag - 100)
                     : QStringLiteral("%1 characters").arg(tag);
}

} // namespace

NoteWindow::NoteWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("noteWindow"));
    setWindowTitle(QStringLiteral("New Note"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    m_noteText = new QPlainTextEdit(this);
    m_noteText->setObjectName(QStringLiteral("noteText"));
    m_noteText->setPlaceholderText(QStringLiteral("Type the note"));
    // Tab goes to the next field; a note may still hold several lines.
    m_noteText->setTabChangesFocus(true);
    m_noteText->setMinimumSize(360, 120);

    m_noteLabel = new QLineEdit(this);
    m_noteLabel->setObjectName(QStringLiteral("noteLabel"));
    m_noteLockedSwitch = new QCheckBox(QStringLiteral("&Locked"), this);
    m_noteLockedSwitch->setObjectName(QStringLiteral("noteLockedSwitch"));
    // Notes start locked; the switch then keeps what the user last chose.
    m_noteLockedSwitch->setChecked(true);

    // Caption and chooser share one container, so prepare() hides or shows both with a single
    // call.
    m_noteWindowSetsView = new QWidget(this);
    auto *setsLayout = new QHBoxLayout(m_noteWindowSetsView);
    setsLayout->setContentsMargins(0, 0, 0, 0);
    m_noteSetPopup = new QComboBox(m_noteWindowSetsView);
    m_noteSetPopup->setObjectName(QStringLiteral("noteSetPopup"));
    auto *setCaption = new QLabel(QStringLiteral("&Save into:"), m_noteWindowSetsView);
    setCaption->setBuddy(m_noteSetPopup);
    setsLayout->addWidget(setCaption);
    setsLayout->addWidget(m_noteSetPopup, 1);

    m_notePasswordPopup = new QComboBox(this);
    m_notePasswordPopup->setObjectName(QStringLiteral("notePasswordPopup"));

    auto *form = new QFormLayout;
    auto *noteCaption = new QLabel(QStringLiteral("&Note:"), this);
    noteCaption->setBuddy(m_noteText);
    form->addRow(noteCaption, m_noteText);
    auto *labelCaption = new QLabel(QStringLiteral("L&abel:"), this);
    labelCaption->setBuddy(m_noteLabel);
    form->addRow(labelCaption, m_noteLabel);
    form->addRow(QString(), m_noteLockedSwitch);
    auto *passwordCaption = new QLabel(QStringLiteral("Pass&word:"), this);
    passwordCaption->setBuddy(m_notePasswordPopup);
    form->addRow(passwordCaption, m_notePasswordPopup);

    auto *buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("noteSave"));
    m_saveAndPaste = buttons->addButton(QStringLiteral("Save and &Paste"), QDialogButtonBox::ActionRole);
    m_saveAndPaste->setObjectName(QStringLiteral("noteSaveAndPaste"));
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    // done() with a result of its own emits finished() but neither accepted() nor rejected(), so a
    // caller has to look at the result to notice this ending.
    connect(m_saveAndPaste, &QPushButton::clicked, this, [this] { done(SaveAndPaste); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *saveShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // click() does nothing while Save is disabled, so the shortcut cannot save an empty note.
    connect(saveShortcut, &QShortcut::activated, m_save, &QPushButton::click);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_noteWindowSetsView);
    layout->addWidget(buttons);

    setTabOrder(m_noteText, m_noteLabel);
    setTabOrder(m_noteLabel, m_noteLockedSwitch);
    setTabOrder(m_noteLockedSwitch, m_notePasswordPopup);
    setTabOrder(m_notePasswordPopup, m_noteSetPopup);
    setTabOrder(m_noteSetPopup, m_save);
    setTabOrder(m_save, m_saveAndPaste);
    setTabOrder(m_saveAndPaste, m_cancel);

    // Row 0 is a prompt, not a length. Its tag 0 fails the test in the handler below, so choosing
    // it requests nothing.
    m_notePasswordPopup->addItem(QStringLiteral("Generate a password..."), 0);
    for (const int tag : PasswordGenerator::offeredTags())
        m_notePasswordPopup->addItem(lengthTitle(tag), tag);
    // activated() comes from the user's choice only, so going back to row 0 here does not call the
    // handler again. The chooser works like a menu: it shows the prompt again after each choice.
    connect(m_notePasswordPopup, &QComboBox::activated, this, [this](int row) {
        const int tag = m_notePasswordPopup->itemData(row).toInt();
        m_notePasswordPopup->setCurrentIndex(0);
        if (tag > 0)
            Q_EMIT passwordRequested(tag);
    });
    // Also the user's choice only: prepare() and takePassword() move the chooser without emitting
    // setChosen().
    connect(m_noteSetPopup, &QComboBox::activated, this, [this] { Q_EMIT setChosen(chosenSet()); });
    connect(m_noteText, &QPlainTextEdit::textChanged, this, &NoteWindow::updateButtons);
    // The field is still empty and has reported no change, so this call is what disables the
    // buttons at the start.
    updateButtons();
}

NoteWindow::~NoteWindow() = default;

// Leaves the lock switch alone on purpose of its remembered state; note, label and set are reset.
// Clearing a filled note field also disables the save buttons through textChanged().
void NoteWindow::prepare(const QStringList &sets, const QString &chosenSet)
{
    m_noteText->clear();
    m_noteLabel->clear();
    m_notePasswordPopup->setCurrentIndex(0);
    m_noteSetPopup->clear();
    m_noteSetPopup->addItem(kCurrentSetTitle, QString());
    for (const QString &name : sets)
        m_noteSetPopup->addItem(name, name);
    // Rows are one ahead of the list because of entry 0: with the sets "Home" and "Work", "Work"
    // is row 2. An unknown name selects row 0, and std::max() keeps a failed search (-1) from
    // leaving the chooser without a selection.
    const int chosen = sets.contains(chosenSet) ? m_noteSetPopup->findData(chosenSet) : 0;
    m_noteSetPopup->setCurrentIndex(std::max(chosen, 0));
    // Hiding does not clear the choice: with the single set "Home" chosen, row 1 stays selected
    // and chosenSet() still returns "Home".
    m_noteWindowSetsView->setVisible(sets.size() >= 2);
    adjustSize();
    m_noteText->setFocus(Qt::OtherFocusReason);
}

QString NoteWindow::noteText() const
{
    return m_noteText->toPlainText();
}

// Replaces the whole note, including anything the user has typed.
void NoteWindow::setNoteText(const QString &text)
{
    m_noteText->setPlainText(text);
}

QString NoteWindow::label() const
{
    return m_noteLabel->text();
}

bool NoteWindow::isLocked() const
{
    return m_noteLockedSwitch->isChecked();
}

void NoteWindow::setLocked(bool locked)
{
    m_noteLockedSwitch->setChecked(locked);
}

QString NoteWindow::chosenSet() const
{
    return m_noteSetPopup->currentData().toString();
}

bool NoteWindow::setChooserShown() const
{
    return !m_noteWindowSetsView->isHidden();
}

void NoteWindow::takePassword(const QString &password)
{
    setNoteText(password);
    setLocked(true);
    // For this note only: the set the user chose stays remembered.
    const int passwords = m_noteSetPopup->findData(kPasswordsSetName);
    // findData() gives -1 when there is no such set, and row 0 is the current set; in both cases
    // the selection stays as it was.
    if (passwords > 0)
        m_noteSetPopup->setCurrentIndex(passwords);
}

// Only a note without any character counts as empty; a single space enables both buttons.
void NoteWindow::updateButtons()
{
    // An empty note saves nothing: the buttons say so.
    const bool empty = m_noteText->document()->isEmpty();
    m_save->setEnabled(!empty);
    m_saveAndPaste->setEnabled(!empty);
}

} // namespace quillbox
