#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillbox {

/// The messages start-up shows before the machinery runs (first run, a
/// rebuilt preferences file, a store that cannot be opened). Behind an
/// interface so that tests answer them without a display.
class StartupDialogs
{
public:
    virtual ~StartupDialogs() = default;
    /// Shows \a message under \a title with an OK button; \a accepted runs
    /// once the user dismissed it, on the main thread.
    virtual void inform(const QString &title, const QString &message, std::function<void()> accepted) = 0;
    /// Shows \a message under \a title with one button per entry of
    /// \a choices, the first the default; \a chosen gets the index of the
    /// button pressed, or -1 when the dialog was closed without one.
    /// Without an override the message is only shown, and counts as closed.
    virtual void choose(
        const QString &title, const QString &message, const QStringList &choices, std::function<void(int)> chosen);
    /// Asks for a password, typed unseen, under \a title with \a message;
    /// \a entered gets what was typed, or std::nullopt for Cancel. Without
    /// an override the message is only shown, and counts as Cancel.
    virtual void askPassword(
        const QString &title, const QString &message, std::function<void(std::optional<QString>)> entered);
    /// Asks for a folder, starting in \a startFolder, with \a prompt
    /// explaining what to choose and \a acceptTitle on the button that takes
    /// it; \a chosen gets the folder, or std::nullopt for Cancel. Without an
    /// override the prompt is only shown, and counts as Cancel.
    virtual void chooseFolder(const QString &prompt, const QString &acceptTitle, const QString &startFolder,
        std::function<void(std::optional<QString>)> chosen);
    /// False for a run without a user (scripts, tests of the running
    /// program): start-up then opens no window that waits for one, and the
    /// first-run and rebuilt-preferences messages stand in for the
    /// preferences window.
    [[nodiscard]] virtual bool attended() const { return true; }
};

} // namespace quillbox
