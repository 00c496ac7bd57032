#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quillbox {

/// The encryption switch and the password-change button of the preferences
/// window. The switch shows the store's form and asks for it to change; it
/// follows the store again once an operation ends (setEncrypted()). The
/// button shows only while the store is encrypted. Without a store (saving
/// off, or a first run that has not made it yet) a note says why the switch
/// is off.
class EncryptionControls final : public QWidget
{
    Q_OBJECT
public:
    /// \a storeForm tells whether the store is encrypted, or std::nullopt
    /// when there is no store (saving is off): both controls are then off.
    explicit EncryptionControls(std::function<std::optional<bool>()> storeForm, QWidget *parent = nullptr);

    /// Shows the store's form as it is now.
    void refresh();

    [[nodiscard]] QCheckBox *encryptSwitch() const { return m_switch; }
    [[nodiscard]] QPushButton *changePasswordButton() const { return m_changePassword; }
    /// Why the switch is off without a store.
    static const QString kNoStoreNote;

Q_SIGNALS:
    void encryptChanged(bool on);
    void changePasswordRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<std::optional<bool>()> m_storeForm;
    QCheckBox *m_switch = nullptr;
    QPushButton *m_changePassword = nullptr;
    QLabel *m_unavailable = nullptr;
};

} // namespace quillbox
