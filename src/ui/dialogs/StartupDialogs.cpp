#include "ui/dialogs/StartupDialogs.h"

#include <utility>

namespace quillbox {

// A way of showing messages that offers no choice leaves the user the one
// answer that changes nothing.
void StartupDialogs::choose(
    const QString &title, const QString &message, const QStringList &, std::function<void(int)> chosen)
{
    inform(title, message, [chosen = std::move(chosen)] {
        if (chosen)
            chosen(-1);
    });
}

void StartupDialogs::askPassword(
    const QString &title, const QString &message, std::function<void(std::optional<QString>)> entered)
{
    inform(title, message, [entered = std::move(entered)] {
        if (entered)
            entered(std::nullopt);
    });
}

void StartupDialogs::chooseFolder(
    const QString &prompt, const QString &, const QString &, std::function<void(std::optional<QString>)> chosen)
{
    inform(QString(), prompt, [chosen = std::move(chosen)] {
        if (chosen)
            chosen(std::nullopt);
    });
}

} // namespace quillbox
