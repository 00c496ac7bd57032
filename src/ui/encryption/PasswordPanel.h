#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillbox {

/// A small window of password fields whose OK is enabled only while what is
/// typed makes sense, checked at every keystroke.
class PasswordPanel final : public QDialog
{
    Q_OBJECT
public:
    /// A new password typed twice: OK while the first is not empty and both match.
    [[nodiscard]] static PasswordPanel *setPasswordPanel(QWidget *parent = nullptr);
    /// The store's password, after \a message: OK while it is not empty.
    [[nodiscard]] static PasswordPanel *getPasswordPanel(const QString &message, QWidget *parent = nullptr);
    /// The old password and a new one typed twice: OK while the old one is
    /// not empty and the two new ones are, and match.
    [[nodiscard]] static PasswordPanel *changePasswordPanel(QWidget *parent = nullptr);

    /// Opens the panel, which deletes itself once answered: \a answered gets
    /// the panel when it was accepted and nullptr for Cancel; the typed text
    /// is cleared right after.
    void ask(std::function<void(const PasswordPanel *accepted)> answered);

    /// What the field at \a index holds (0: the first).
    [[nodiscard]] QString text(int index) const;
    [[nodiscard]] QLineEdit *field(int index) const { return m_fields.value(index); }
    [[nodiscard]] QPushButton *okButton() const { return m_ok; }

    void done(int result) override;

private:
    enum class Rule { NotEmpty, NewTwice, OldAndNewTwice };
    PasswordPanel(const QString &title, const QString &message, const QStringList &fields, Rule rule, QWidget *parent);
    void textChanged();

    Rule m_rule;
    QLabel *m_message = nullptr;
    QList<QLineEdit *> m_fields;
    QPushButton *m_ok = nullptr;
};

} // namespace quillbox
