#include "help/HelpViewerHandOver.h"
#include "helpviewer/HelpViewerLog.h"
#include "helpviewer/HelpViewerServer.h"
#include "helpviewer/HelpViewerWindow.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSettings>

using namespace quillbox;

namespace {

QString configHome()
{
    const QString set = qEnvironmentVariable("XDG_CONFIG_HOME");
    return set.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : set;
}

// Reads what the program handed over and shows it.
void showHandedOver(HelpViewerWindow &window, const QString &settingsFile)
{
    const QSettings settings(settingsFile, QSettings::IniFormat);
    using HandOver = HelpViewerHandOver;
    const QByteArray icon = settings.value(QString(HandOver::Icon)).toByteArray();
    if (!icon.isEmpty() && icon.size() < (1 << 20)) {
        const QImage image = QImage::fromData(icon);
        if (!image.isNull())
            window.setWindowIcon(QPixmap::fromImage(image));
    }
    window.showRequest(settings.value(QString(HandOver::HelpFolderPath)).toString(),
        settings.value(QString(HandOver::Path)).toString(), settings.value(QString(HandOver::Anchor)).toString());
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

// The help viewer: started without arguments by the program it shows help
// for, which writes what to show into the viewer's settings file first.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox Help"));
    const QString settingsFile = HelpViewerHandOver::settingsFile(configHome());
    const QString socket = HelpViewerHandOver::socketPath(qEnvironmentVariable("XDG_RUNTIME_DIR"), configHome());

    // A viewer that runs already shows the request and comes to the front.
    if (HelpViewerServer::send(socket, QString(HelpViewerHandOver::Show)))
        return 0;

    HelpViewerWindow window;
    HelpViewerServer::Handlers handlers;
    handlers.show = [&window, &settingsFile] { showHandedOver(window, settingsFile); };
    handlers.quit = [] { QCoreApplication::quit(); };
    handlers.where = [&window] { return window.location().toString(); };
    HelpViewerServer server(handlers);
    if (!server.listen(socket))
        qCWarning(lcHelpViewer, "cannot listen at %s; a later request opens another window", qPrintable(socket));
    showHandedOver(window, settingsFile);
    return QApplication::exec();
}
