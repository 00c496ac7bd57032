#pragma once

#include "ui/base/DialogOwner.h"
#include "ui/dialogs/StartupDialogs.h"

namespace quillbox {

/// Start-up messages and questions as plain message boxes: the first-run and
/// rebuilt-preferences messages are shown on the preferences window instead.
class MessageBoxStartupDialogs final : public StartupDialogs
{
public:
    void inform(const QString &title, const QString &message, std::function<void()> accepted) override;
    void choose(const QString &title, const QString &message, const QStringList &choices,
        std::function<void(int)> chosen) override;
    void askPassword(
        const QString &title, const QString &message, std::function<void(std::optional<QString>)> entered) override;
    void chooseFolder(const QString &prompt, const QString &acceptTitle, const QString &startFolder,
        std::function<void(std::optional<QString>)> chosen) override;

    /// The window whose flows ask (the preferences window), or null.
    void setOwner(DialogOwner::Source owner) { m_owner.setSource(std::move(owner)); }

private:
    DialogOwner m_owner;
};

} // namespace quillbox
