#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace quillbox {

/// The progress of encrypting, decrypting or changing the password of the
/// store: a label and a bar, up while the operation runs. It cannot be closed
/// meanwhile: trying says so.
class EncryptionProgressPanel final : public QDialog
{
    Q_OBJECT
public:
    explicit EncryptionProgressPanel(QWidget *parent = nullptr);

    /// A non-empty \a text shows the panel with it; empty hides the panel.
    void setLabel(const QString &text);
    void setMaxValue(int value);
    void setValue(int value);
    /// "Encrypting", "Decrypting" or "Changing the password for", named when
    /// the user tries to close the panel.
    void setOperationName(const QString &name) { m_operation = name; }

    [[nodiscard]] int value() const;
    [[nodiscard]] int maxValue() const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refuseToClose();

    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QString m_operation;
};

} // namespace quillbox
