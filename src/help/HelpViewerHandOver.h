#pragma once

#include "help/VXHelpExport.h"

#include <QLatin1StringView>
#include <QString>

namespace quillbox {

/// What the program and the help viewer agree on. The program writes the
/// request into the viewer's settings file and starts the viewer without
/// arguments; a viewer already running is reached through its socket.
struct VXHELP_EXPORT HelpViewerHandOver
{
    // Keys of the settings file.
    static constexpr QLatin1StringView HelpFolderPath {"Help Folder Path"};
    static constexpr QLatin1StringView Path {"Path"};
    static constexpr QLatin1StringView Anchor {"Anchor"};
    static constexpr QLatin1StringView Icon {"Icon"};
    static constexpr QLatin1StringView HelpBookFolder {"Help Book Folder"};

    // Lines a running viewer answers on its socket.
    static constexpr QLatin1StringView Show {"show"}; ///< read the settings again and come to the front
    static constexpr QLatin1StringView Quit {"quit"};
    static constexpr QLatin1StringView Where {"where"}; ///< answers the page shown, as a URL

    /// The settings file, beside the program's preferences in \a configHome.
    [[nodiscard]] static QString settingsFile(const QString &configHome);
    /// Where the running viewer listens: in \a runtimeDir when there is one
    /// (private to the user), else beside the settings file.
    [[nodiscard]] static QString socketPath(const QString &runtimeDir, const QString &configHome);
};

} // namespace quillbox
