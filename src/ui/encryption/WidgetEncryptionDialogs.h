#pragma once

#include "ui/base/DialogOwner.h"
#include "ui/encryption/EncryptionDialogs.h"

#include <QPointer>

namespace quillbox {

class EncryptionProgressPanel;

/// The encryption dialogs as windows of their own: the password panels, the
/// progress panel and plain message boxes, each over the owner's window.
class WidgetEncryptionDialogs final : public EncryptionDialogs
{
public:
    WidgetEncryptionDialogs();
    ~WidgetEncryptionDialogs() override;
    WidgetEncryptionDialogs(const WidgetEncryptionDialogs &) = delete;
    WidgetEncryptionDialogs &operator=(const WidgetEncryptionDialogs &) = delete;

    void askNewPassword(std::function<void(std::optional<QString>)> entered) override;
    void askPasswordChange(std::function<void(std::optional<PasswordChange>)> entered) override;
    void setLabel(const QString &text) override;
    void setProgressIndicatorMaxValue(int value) override;
    void setProgressIndicatorValue(int value) override;
    void promptWith(const QString &message) override;
    void askToProceed(const QString &message, const QString &proceed, std::function<void(bool)> answered) override;
    void setOperationName(const QString &name) override;
    [[nodiscard]] EncryptionProgressPanel &progressPanel();
    /// The window the user turns encryption on and off in, or null.
    void setOwner(DialogOwner::Source owner) { m_owner.setSource(std::move(owner)); }

private:
    DialogOwner m_owner;
    QPointer<EncryptionProgressPanel> m_progress;
};

} // namespace quillbox
