#pragma once

#include "ui/dialogs/StartupDialogs.h"

namespace quillbox::test {

/// Leaves every start-up message unanswered: a test that runs into one
/// finds the program not started.
class NoDialogs final : public StartupDialogs
{
public:
    void inform(const QString &, const QString &, std::function<void()>) override { }
};

} // namespace quillbox::test
