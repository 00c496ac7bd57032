#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quillbox {

/// What encrypting, decrypting and changing the password of the store ask
/// and show. Behind an interface so that tests answer without a display.
/// Every call is made on the main thread.
class EncryptionDialogs
{
public:
    struct PasswordChange
    {
        QString oldPassword;
        QString newPassword;
    };

    virtual ~EncryptionDialogs() = default;

    /// Why a window cannot close while \a operation runs.
    [[nodiscard]] static QString pleaseWaitMessage(const QString &operation)
    {
        return QStringLiteral("Please wait for %1 your clipboards to finish before closing the window.")
            .arg(operation.toLower());
    }

    /// Asks for a new password, typed twice; std::nullopt for Cancel.
    virtual void askNewPassword(std::function<void(std::optional<QString>)> entered) = 0;
    /// Asks for the old password and a new one typed twice.
    virtual void askPasswordChange(std::function<void(std::optional<PasswordChange>)> entered) = 0;
    /// The operation about to run ("Encrypting", "Decrypting", "Changing the
    /// password for"), or empty once it ended.
    virtual void setOperationName(const QString &name) = 0;
    /// Shows \a text over the progress bar; empty hides both.
    virtual void setLabel(const QString &text) = 0;
    virtual void setProgressIndicatorMaxValue(int value) = 0;
    virtual void setProgressIndicatorValue(int value) = 0;
    /// Tells the user \a message; one button, nothing waits for it.
    virtual void promptWith(const QString &message) = 0;
    /// Asks whether to go on after \a message: \a proceed names the button
    /// that does, beside Cancel; \a answered gets true for it.
    virtual void askToProceed(const QString &message, const QString &proceed, std::function<void(bool)> answered) = 0;
};

} // namespace quillbox
