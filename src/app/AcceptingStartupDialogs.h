#pragma once

#include "ui/dialogs/StartupDialogs.h"

namespace quillbox {

/// Answers every start-up message at once, for runs without a user (tests
/// that start the real program, scripted set-ups: --no-first-run-dialog).
class AcceptingStartupDialogs final : public StartupDialogs
{
public:
    void inform(const QString &title, const QString &message, std::function<void()> accepted) override;
    [[nodiscard]] bool attended() const override { return false; }
};

} // namespace quillbox
