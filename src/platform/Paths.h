#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace quillbox {

/// Where the program keeps its files. Built from HOME and the XDG
/// variables so that tests run against a temporary home and never touch a
/// real user's files.
struct Paths
{
    QString home;
    QString dataHome; ///< $XDG_DATA_HOME, default ~/.local/share
    QString configHome; ///< $XDG_CONFIG_HOME, default ~/.config
    QString documents; ///< the XDG documents folder, default ~/Documents
    QString runtimeDir; ///< $XDG_RUNTIME_DIR, may be empty
    QString stateHome; ///< $XDG_STATE_HOME, default ~/.local/state

    [[nodiscard]] static Paths fromEnvironment(
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

    /// $XDG_DATA_HOME/Quillbox: the store, the ignored-clipboards log.
    [[nodiscard]] QString applicationSupport() const;
    /// $XDG_STATE_HOME/Quillbox: this computer's state that is no document of
    /// the user's (where no runtime folder is private, the locks). Empty
    /// without a home.
    [[nodiscard]] QString applicationState() const;
    /// The preferences file of \a applicationId.
    [[nodiscard]] QString preferencesFile(const QString &applicationId) const;

    /// The folders of the desktop entries of installed applications, the one
    /// that wins first: $XDG_DATA_HOME/applications, then the applications
    /// folder of each $XDG_DATA_DIRS entry (default /usr/local/share and
    /// /usr/share). Relative entries are ignored, as XDG says.
    [[nodiscard]] static QStringList applicationFolders(
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
};

} // namespace quillbox
