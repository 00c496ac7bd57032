#pragma once

#include "ui/encryption/EncryptionDialogs.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace quillbox {

class EncryptionProgressPanel;

/// The encryption dialogs as windows of their own: the password panels, the
/// progress panel and plain message boxes, each over the owner's window.
class WidgetEncryptionDialogs final : public EncryptionDialogs
{
public:
    /// The window the user turns encryption on and off in, or null.
    using Owner = std::function<QWidget *()>;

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
    void setOperationName(const QString &name) override;
    [[nodiscard]] EncryptionProgressPanel &progressPanel();
    /// The dialogs belong to the owner's window while it is shown: one that
    /// stays on top would otherwise cover them.
    void setOwner(Owner owner) { m_owner = std::move(owner); }

private:
    [[nodiscard]] QWidget *ownerWindow() const;

    Owner m_owner;
    QPointer<EncryptionProgressPanel> m_progress;
};

} // namespace quillbox
