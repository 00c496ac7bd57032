#pragma once

#include "ui/dialogs/StartupDialogs.h"

namespace quillbox {

/// Start-up messages as plain message boxes, until the preferences window
/// shows them itself.
class MessageBoxStartupDialogs final : public StartupDialogs
{
public:
    void inform(const QString &title, const QString &message, std::function<void()> accepted) override;
};

} // namespace quillbox
