#pragma once

#include <QString>

#include <functional>

namespace quillbox {

/// The messages start-up shows before the machinery runs (first run, a
/// rebuilt preferences file). Behind an interface so that tests answer them
/// without a display.
class StartupDialogs
{
public:
    virtual ~StartupDialogs() = default;
    /// Shows \a message under \a title with an OK button; \a accepted runs
    /// once the user dismissed it, on the main thread.
    virtual void inform(const QString &title, const QString &message, std::function<void()> accepted) = 0;
};

} // namespace quillbox
