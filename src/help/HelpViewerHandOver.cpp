/*
 * Builds the paths of the settings file and socket through which the program and the help viewer
 * meet, so both sides must pass the same folders.
 */
#include "help/HelpViewerHandOver.h"

namespace quillbox {

QString HelpViewerHandOver::settingsFile(const QString &configHome)
{
    return configHome + QStringLiteral("/org.quillbox.HelpViewer.conf");
}

QString HelpViewerHandOver::socketPath(const QString &runtimeDir, const QString &configHome)
{
    const QString folder = runtimeDir.isEmpty() ? configHome : runtimeDir;
    return folder + QStringLiteral("/org.quillbox.HelpViewer.socket");
}

} // namespace quillbox
