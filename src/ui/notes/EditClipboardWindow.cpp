/*
 * Builds one dialog for editing a saved clipboard and refills it through prepare(), which has to
 * run before the window is shown or its answers are read. prepare() decides between text and image
 * by hiding widgets, and the getters, like updateButtons(), test that hidden state instead of a
 * separate flag. Each edit of the text runs updateButtons(), which switches OK on or off. Nothing
 * is written back from here: the caller reads text(), label(), isLocked() and moveToSet() once the
 * dialog has ended.
 */
#include "ui/notes/EditClipboardWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace quillbox {

// Only the visible title. The entry's data is an empty string, so a set that happens to be called
// "Choose..." is still told apart by its own data.
const QString EditClipboardWindow::kChooseTitle = QStringLiteral("Choose...");

namespace {

// Bound in pixels for both the width and the height of the shown image.
constexpr int kLargestImageSide = 480;

} // namespace

EditClipboardWindow::EditClipboardWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("editClipboardWindow"));
    setWindowTitle(QStringLiteral("Edit Clipboard"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    m_editClipboardText = new QPlainTextEdit(this);
    m_editClipboardText->setObjectName(QStringLiteral("editClipboardText"));
    // Tab moves on to the label field, so a tab character cannot be typed here.
    m_editClipboardText->setTabChangesFocus(true);
    m_editClipboardText->setMinimumSize(420, 160);
    m_editClipboardTextWarning = new QLabel(
        QStringLiteral("This clipboard is formatted.  A changed text is kept and pasted without its formatting."),
        this);
    m_editClipboardTextWarning->setObjectName(QStringLiteral("editClipboardTextWarning"));
    m_editClipboardTextWarning->setWordWrap(true);
    m_editClipboardImageView = new QLabel(this);
    m_editClipboardImageView->setObjectName(QStringLiteral("editClipboardImageView"));
    m_editClipboardImageView->setAlignment(Qt::AlignCenter);

    m_editClipboardLabel = new QLineEdit(this);
    m_editClipboardLabel->setObjectName(QStringLiteral("editClipboardLabel"));
    m_editClipboardLockCheckbox = new QCheckBox(QStringLiteral("&Locked"), this);
    m_editClipboardLockCheckbox->setObjectName(QStringLiteral("editClipboardLockCheckbox"));
    m_editClipboardMovePopUp = new QComboBox(this);
    m_editClipboardMovePopUp->setObjectName(QStringLiteral("editClipboardMovePopUp"));
    m_editClipboardMoveLabel = new QLabel(QStringLiteral("&Move to set:"), this);
    m_editClipboardMoveLabel->setBuddy(m_editClipboardMovePopUp);

    auto *form = new QFormLayout;
    auto *labelCaption = new QLabel(QStringLiteral("L&abel:"), this);
    labelCaption->setBuddy(m_editClipboardLabel);
    form->addRow(labelCaption, m_editClipboardLabel);
    form->addRow(QString(), m_editClipboardLockCheckbox);
    form->addRow(m_editClipboardMoveLabel, m_editClipboardMovePopUp);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("editClipboardOK"));
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Return in the text field starts a new line, hence a shortcut that works there too. It goes
    // through click(), which does nothing on a disabled button, so it cannot accept an emptied
    // text.
    auto *okShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(okShortcut, &QShortcut::activated, m_ok, &QPushButton::click);

    auto *layout = new QVBoxLayout(this);
    auto *textCaption = new QLabel(QStringLiteral("&Text:"), this);
    textCaption->setBuddy(m_editClipboardText);
    layout->addWidget(textCaption);
    layout->addWidget(m_editClipboardText, 1);
    layout->addWidget(m_editClipboardTextWarning);
    layout->addWidget(m_editClipboardImageView, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Each call starts from the widget the call before it placed; in another order the chain would
    // not come out as written.
    setTabOrder(m_editClipboardText, m_editClipboardLabel);
    setTabOrder(m_editClipboardLabel, m_editClipboardLockCheckbox);
    setTabOrder(m_editClipboardLockCheckbox, m_editClipboardMovePopUp);
    setTabOrder(m_editClipboardMovePopUp, m_ok);
    connect(m_editClipboardText, &QPlainTextEdit::textChanged, this, &EditClipboardWindow::updateButtons);
}

EditClipboardWindow::~EditClipboardWindow() = default;

// Overwrites everything left from the last clipboard, so one window can serve many. A missing text
// means an image clipboard; an empty but present text still counts as text. The text field's
// visibility is set first because setPlainText() can run updateButtons(), which depends on it.
void EditClipboardWindow::prepare(const std::optional<QString> &text, bool formatted, const QImage &image,
    const QString &label, bool locked, const QStringList &otherSets)
{
    m_editClipboardText->setVisible(text.has_value());
    m_preparedText = text.value_or(QString());
    m_editClipboardText->setPlainText(m_preparedText);
    // Read back after setPlainText(), because the field may have changed characters. text()
    // compares against this copy to detect an edit.
    m_shownText = m_editClipboardText->toPlainText();
    m_editClipboardTextWarning->setVisible(text.has_value() && formatted);
    m_editClipboardImageView->setVisible(!text.has_value());
    QPixmap picture;
    if (!text && !image.isNull()) {
        // Shrinks only, keeping the proportions: 960 x 240 becomes 480 x 120, while 300 x 200 is
        // shown as it is.
        const QImage shown = image.width() > kLargestImageSide || image.height() > kLargestImageSide
            ? image.scaled(kLargestImageSide, kLargestImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image;
        picture = QPixmap::fromImage(shown);
    }
    // Without a picture this sets a null pixmap, which drops the image of an earlier clipboard.
    m_editClipboardImageView->setPixmap(picture);
    m_editClipboardLabel->setText(label);
    m_editClipboardLockCheckbox->setChecked(locked);
    m_editClipboardMovePopUp->clear();
    // Added first to the emptied chooser, so it becomes the current entry and no move is chosen
    // until the user picks one.
    m_editClipboardMovePopUp->addItem(kChooseTitle, QString());
    for (const QString &name : otherSets)
        m_editClipboardMovePopUp->addItem(name, name);
    m_editClipboardMovePopUp->setVisible(!otherSets.isEmpty());
    m_editClipboardMoveLabel->setVisible(!otherSets.isEmpty());
    // Called directly as well, since OK must be enabled for an image even when the text field
    // reported no change.
    updateButtons();
    adjustSize();
    if (text)
        m_editClipboardText->setFocus(Qt::OtherFocusReason);
    else
        m_editClipboardLabel->setFocus(Qt::OtherFocusReason);
}

std::optional<QString> EditClipboardWindow::text() const
{
    // isHidden() is the widget's own flag. isVisible() would also be false once the dialog has
    // closed, just when the answers are read.
    if (m_editClipboardText->isHidden())
        return std::nullopt;
    // Untouched, the text stays as it was to the byte: a CRLF or a no-break
    // space read back from the field would count as an edit.
    const QString shown = m_editClipboardText->toPlainText();
    // A prepared "a\r\nb" is shown as "a\nb". Left alone, it is returned with its "\r\n"; changed
    // to "a\nbc", it is returned as the field has it. An edit that is undone counts as no edit.
    return shown == m_shownText ? m_preparedText : shown;
}

QString EditClipboardWindow::label() const
{
    return m_editClipboardLabel->text();
}

bool EditClipboardWindow::isLocked() const
{
    return m_editClipboardLockCheckbox->isChecked();
}

QString EditClipboardWindow::moveToSet() const
{
    // Reads the entry's data, not its title, so the "Choose..." entry gives an empty name.
    return m_editClipboardMovePopUp->isHidden() ? QString() : m_editClipboardMovePopUp->currentData().toString();
}

bool EditClipboardWindow::setChooserShown() const
{
    return !m_editClipboardMovePopUp->isHidden();
}

bool EditClipboardWindow::warningShown() const
{
    return !m_editClipboardTextWarning->isHidden();
}

bool EditClipboardWindow::imageShown() const
{
    return !m_editClipboardImageView->isHidden();
}

// Spaces and line breaks count as content, so a text of one space can be accepted. With an image
// the hidden field is empty, and OK stays enabled.
void EditClipboardWindow::updateButtons()
{
    // An emptied text would leave nothing to paste.
    m_ok->setEnabled(m_editClipboardText->isHidden() || !m_editClipboardText->document()->isEmpty());
}

} // namespace quillbox
