/*
 * Passes a help request to the separate viewer program through a settings file, and asks that
 * viewer to quit through its local socket. showHelp() writes the file, then launches the viewer,
 * and remembers the book folder's name. terminate() relies on that remembered name and compares it
 * with the one in the file before it sends anything.
 */
#include "help/VXHelp.h"

#include "help/HelpViewerHandOver.h"

#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QSettings>

namespace quillbox {

namespace {
Q_LOGGING_CATEGORY(lcHelp, "quillbox.help")

using HandOver = HelpViewerHandOver;
} // namespace

VXHelp::VXHelp(Setup setup)
    : m_setup(std::move(setup))
{ }

VXHelp::~VXHelp() = default;

void VXHelp::showHelp(const QString &path, const QString &anchor)
{
    m_ourHelpBookFolder = m_setup.helpBookFolder;
    const QString folderPath = QDir(m_setup.resourcesFolder).filePath(m_setup.helpBookFolder);

    QSettings settings(m_setup.viewerSettingsFile, QSettings::IniFormat);
    settings.setValue(QString(HandOver::HelpFolderPath), folderPath);
    // Removing the key for an empty value keeps a page or anchor from an earlier request from
    // being shown again.
    const auto setOrRemove = [&settings](QLatin1StringView key, const QString &value) {
        if (value.isEmpty())
            settings.remove(QString(key));
        else
            settings.setValue(QString(key), value);
    };
    setOrRemove(HandOver::Path, path);
    setOrRemove(HandOver::Anchor, anchor);
    settings.setValue(QString(HandOver::Icon), m_setup.icon);
    settings.setValue(QString(HandOver::HelpBookFolder), m_setup.helpBookFolder);
    // On disk before the viewer starts and reads it.
    settings.sync();
    // A failed write is only logged; the viewer is still started.
    if (settings.status() != QSettings::NoError)
        qCWarning(lcHelp) << "cannot write the help viewer's settings" << m_setup.viewerSettingsFile;

    // The launcher is tested first because calling an empty std::function throws.
    if (!m_setup.launch || !m_setup.launch(m_setup.viewerProgram))
        qCWarning(lcHelp) << "cannot start the help viewer" << m_setup.viewerProgram;
}

void VXHelp::terminate()
{
    // Empty until showHelp() has run, so a program that showed no help closes no viewer.
    if (m_ourHelpBookFolder.isEmpty())
        return;
    const QSettings settings(m_setup.viewerSettingsFile, QSettings::IniFormat);
    // A different name in the file means that a later request for another book replaced ours, and
    // the viewer is left open.
    if (settings.value(QString(HandOver::HelpBookFolder)).toString() != m_ourHelpBookFolder)
        return;
    QLocalSocket socket;
    socket.connectToServer(m_setup.viewerSocket);
    if (!socket.waitForConnected(1000))
        return; // no viewer runs
    socket.write(QString(HandOver::Quit).toLatin1() + '\n');
    // Blocks for up to a second so the line can go out before the socket is destroyed on return.
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}

} // namespace quillbox
