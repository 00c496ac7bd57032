#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillbox {

/// The window in which the user changes a saved clipboard: its text (or,
/// for an image, a look at it), its label, its lock, and the set it moves to.
///
/// Accepted with OK (Ctrl+Return anywhere, Return in the label field),
/// rejected with Cancel or Escape.
class EditClipboardWindow final : public QDialog
{
    Q_OBJECT
public:
    /// Entry 0 of the set chooser: the clipboard stays in its set.
    static const QString kChooseTitle;

    explicit EditClipboardWindow(QWidget *parent = nullptr);
    ~EditClipboardWindow() override;

    /// What the window shows: \a text for a text clipboard (the warning
    /// about formatting with \a formatted), else \a image; the set chooser
    /// with \a otherSets, hidden when there are none.
    void prepare(const std::optional<QString> &text, bool formatted, const QImage &image, const QString &label,
        bool locked, const QStringList &otherSets);

    /// The text, when a text is shown: exactly the one prepared while what
    /// the field shows of it is unchanged.
    [[nodiscard]] std::optional<QString> text() const;
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool isLocked() const;
    /// The set chosen to move to; empty for none.
    [[nodiscard]] QString moveToSet() const;
    [[nodiscard]] bool setChooserShown() const;
    [[nodiscard]] bool warningShown() const;
    [[nodiscard]] bool imageShown() const;

    [[nodiscard]] QPlainTextEdit *textField() const { return m_editClipboardText; }
    [[nodiscard]] QLineEdit *labelField() const { return m_editClipboardLabel; }
    [[nodiscard]] QComboBox *setChooser() const { return m_editClipboardMovePopUp; }
    [[nodiscard]] QPushButton *okButton() const { return m_ok; }

private:
    void updateButtons();

    QPlainTextEdit *m_editClipboardText = nullptr;
    QLabel *m_editClipboardTextWarning = nullptr;
    QLabel *m_editClipboardImageView = nullptr;
    QLineEdit *m_editClipboardLabel = nullptr;
    QCheckBox *m_editClipboardLockCheckbox = nullptr;
    QLabel *m_editClipboardMoveLabel = nullptr;
    QComboBox *m_editClipboardMovePopUp = nullptr;
    QPushButton *m_ok = nullptr;
    /// The text as prepared, and as the field shows it: the field turns line
    /// ends, no-break spaces and line and paragraph separators into its own.
    QString m_preparedText;
    QString m_shownText;
};

} // namespace quillbox
