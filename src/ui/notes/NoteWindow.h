#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillbox {

/// The window in which the user types a note: its text, a label, a lock
/// switch, the set that receives it (with two or more sets) and a chooser
/// that fills it with a generated password.
///
/// It ends like a dialog: accepted (Save), rejected (Cancel, Escape) or
/// SaveAndPaste. Ctrl+Return saves from anywhere, Return saves from the
/// one-line fields, Alt+P saves and pastes. It keeps no note after it closes.
class NoteWindow final : public QDialog
{
    Q_OBJECT
public:
    /// The result of the save-and-paste button.
    static constexpr int SaveAndPaste = -1000;
    /// Entry 0 of the set chooser: the set current when the note is saved.
    static const QString kCurrentSetTitle;
    /// A set of this name is chosen for a generated password.
    static const QString kPasswordsSetName;

    explicit NoteWindow(QWidget *parent = nullptr);
    ~NoteWindow() override;

    /// Empties the note and the label, and shows the set chooser with
    /// \a sets (hidden with fewer than two) choosing \a chosenSet, or the
    /// current set when it names none of them.
    void prepare(const QStringList &sets, const QString &chosenSet);

    [[nodiscard]] QString noteText() const;
    void setNoteText(const QString &text);
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool isLocked() const;
    void setLocked(bool locked);
    /// The set chosen; empty for the current set.
    [[nodiscard]] QString chosenSet() const;
    [[nodiscard]] bool setChooserShown() const;

    /// Puts \a password in as the note, locks it and chooses the
    /// "Passwords" set when there is one, for this note only (no setChosen()).
    void takePassword(const QString &password);

    // The controls, for tests and keyboard order.
    [[nodiscard]] QPlainTextEdit *noteField() const { return m_noteText; }
    [[nodiscard]] QLineEdit *labelField() const { return m_noteLabel; }
    [[nodiscard]] QCheckBox *lockedSwitch() const { return m_noteLockedSwitch; }
    [[nodiscard]] QComboBox *setChooser() const { return m_noteSetPopup; }
    [[nodiscard]] QComboBox *passwordChooser() const { return m_notePasswordPopup; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }
    [[nodiscard]] QPushButton *saveAndPasteButton() const { return m_saveAndPaste; }

Q_SIGNALS:
    /// The set chooser moved to \a name (empty: the current set).
    void setChosen(const QString &name);
    /// A length was chosen in the password chooser: its tag.
    void passwordRequested(int tag);

private:
    void updateButtons();

    QPlainTextEdit *m_noteText = nullptr;
    QLineEdit *m_noteLabel = nullptr;
    QCheckBox *m_noteLockedSwitch = nullptr;
    QWidget *m_noteWindowSetsView = nullptr;
    QComboBox *m_noteSetPopup = nullptr;
    QComboBox *m_notePasswordPopup = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_saveAndPaste = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace quillbox
