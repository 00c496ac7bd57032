/*
 * Gives the user help and support: opens the help viewer, sends a debugging report and warns when
 * the desktop limits what the program can do. The constructor gathers everything the viewer needs
 * into one VXHelp, which the help methods then use. A report starts with a question; the choice
 * leads to deliverReport(), which builds the text from the application's current state and passes
 * it to the mail program or puts it on the clipboard.
 */
#include "app/SupportController.h"

#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "core/capture/ClipboardCapture.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/SetsInfo.h"
#include "core/support/DebuggingReport.h"
#include "help/HelpViewerHandOver.h"
#include "help/VXHelp.h"
#include "platform/DiagnosticLogs.h"
#include "platform/KeyEvents.h"
#include "platform/Pasteboard.h"
#include "platform/PasteboardItem.h"
#include "platform/PasteboardProvider.h"
#include "platform/PasteboardTypes.h"
#include "platform/Workspace.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/menus/TrayIconEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageWriter>
#include <QSysInfo>

namespace quillbox {

namespace {

const QString kReportTitle = QStringLiteral("Debugging Information");

// The program's resources: where the install put them, relative to the
// program's folder so any install prefix works, else the build tree's copy.
QString resourcesFolder()
{
    // The path is taken from the program's folder: with /opt/app/bin and a relative part such as
    // ../share/app, cleanPath() turns the result into /opt/app/share/app. The build tree's folder
    // is returned unchecked when no such folder exists.
    const QString installed =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QStringLiteral(QUILLBOX_SHARE_FROM_BINDIR);
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QStringLiteral(QUILLBOX_BUILD_SHARE_DIR);
}

// The program's icon as TIFF (PNG where Qt has no TIFF writer), for the
// viewer's window; nothing without a GUI application to draw it.
QByteArray iconData()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return {};
    // QIcon takes ownership of the engine, so it is not deleted here.
    const QImage image = QIcon(new TrayIconEngine(TrayIconEngine::Variant::Standard)).pixmap(64, 64).toImage();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Asked at run time, because Qt's image formats come from plugins that may not be installed.
    const QByteArray format = QImageWriter::supportedImageFormats().contains("tiff") ? "tiff" : "png";
    // A failed save returns empty data, not whatever part was already written to the buffer.
    if (!image.save(&buffer, format.constData()))
        return {};
    return data;
}

} // namespace

SupportController::SupportController(
    AppDelegate &app, const Platform &platform, StartupDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_platform(platform)
    , m_dialogs(dialogs)
{
    VXHelp::Setup setup;
    setup.resourcesFolder = resourcesFolder();
    setup.helpBookFolder = QStringLiteral("QuillboxHelp");
    setup.viewerSettingsFile = HelpViewerHandOver::settingsFile(platform.paths.configHome);
    setup.viewerSocket = HelpViewerHandOver::socketPath(platform.paths.runtimeDir, platform.paths.configHome);
    setup.viewerProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/quillbox-help");
    setup.icon = iconData();
    Workspace &workspace = platform.workspace;
    // Captures the platform's workspace by reference and is kept inside the help object, so the
    // workspace must outlive this controller.
    setup.launch = [&workspace](const QString &program) { return workspace.launchApplication(program); };
    m_help = std::make_unique<VXHelp>(std::move(setup));
}

// Defined here, where VXHelp is a complete type, as the unique_ptr needs in order to delete it.
SupportController::~SupportController() = default;

void SupportController::showHelp(const QString &anchor)
{
    // The words "the contents" are for the log alone; an empty anchor is passed on as it is.
    qCInfo(lcApp) << "help at" << (anchor.isEmpty() ? QStringLiteral("the contents") : anchor);
    m_help->showHelp(QString(), anchor);
}

void SupportController::terminateHelp()
{
    m_help->terminate();
}

QString SupportController::supportAddress()
{
    return QStringLiteral(QUILLBOX_SUPPORT_ADDRESS);
}

// Reads everything afresh at each call. The capture, sets information, preferences and logs may
// each be absent; their part of the sources then simply stays unfilled and the report is built
// without it.
QString SupportController::debuggingReport() const
{
    DebuggingReport::Sources sources;
    sources.version = QStringLiteral(QUILLBOX_VERSION);
    // "unknown" stands in only when the variable is not set; one that is set but empty is shown
    // empty.
    sources.operatingSystem = QStringLiteral("%1 (kernel %2 %3), session %4")
                                  .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                                      qEnvironmentVariable("XDG_SESSION_TYPE", QStringLiteral("unknown")));
    // Assigned first, because the capture's own lines are appended to it below.
    sources.debugInfo = m_app.preferenceValues().debugInfo;
    if (const ClipboardCapture *capture = m_app.capture()) {
        sources.debugInfo += capture->debugInfo();
        sources.clipboardInfo = capture->clipboardInfo();
    }
    const ClipboardSetManager &sets = m_app.setManager();
    // The sets information is turned into CBOR and then into its diagnostic notation, which is
    // readable text, wrapped over lines so that nested entries can be followed.
    if (const SetsInfo *info = sets.setsInfo())
        sources.setsInfo = info->toCbor().toDiagnosticNotation(QCborValue::LineWrapped);
    sources.ignoreLogFolder = m_platform.paths.applicationSupport();
    if (const VXPrefs *prefs = m_app.prefs())
        sources.preferences = prefs->dictionary();
    if (m_logs != nullptr) {
        sources.logLines = m_logs->programLogLines();
        sources.crashReports = m_logs->crashReports();
    }
    sources.currentSetFolder = sets.gCurrentClipboardSetPath();
    return DebuggingReport::build(sources);
}

void SupportController::emailTheAuthor()
{
    // The answer is the button's position: 0 is the mail program, 1 web mail. Cancel, or any other
    // number, does nothing. The report is not built until a choice is made, so it shows the state
    // at that moment.
    m_dialogs.choose(kReportTitle, DebuggingReport::deliveryQuestion(supportAddress()),
        {QStringLiteral("Mail Program"), QStringLiteral("Web Mail"), QStringLiteral("Cancel")}, [this](int choice) {
            if (choice == 0)
                deliverReport(Delivery::MailProgram);
            else if (choice == 1)
                deliverReport(Delivery::WebMail);
        });
}

// Both ways share one fallback: mail returns early once the request is accepted, leaving the
// clipboard untouched, while web mail and a failed mail request go on to the clipboard.
void SupportController::deliverReport(Delivery delivery)
{
    const QString report = debuggingReport();
    QString message = DebuggingReport::onClipboardMessage(supportAddress());
    if (delivery == Delivery::MailProgram) {
        if (m_platform.workspace.openUrl(DebuggingReport::mailUrl(supportAddress(), report)))
            return;
        // Without a word the choice did nothing: the report goes where Web Mail puts it.
        qCWarning(lcApp) << "the mail program could not be asked to compose the debugging report";
        // Put in front of the usual notice, so the user learns both that the mail program failed
        // and where the report is now.
        message = QStringLiteral("No mail program could be opened.  ") + message;
    }
    // Our own write: capture does not keep the report as a clipboard.
    if (ClipboardCapture *capture = m_app.capture())
        capture->setIgnoreNextNewPasteboardItem(true);
    // The capture was told to ignore the next item before this write; the other way round, it
    // could notice the report first and keep it.
    PasteboardItem item;
    item.setData(QString(PasteboardTypes::PlainText), report.toUtf8());
    m_platform.pasteboards.general().writeItems({item});
    // Shown after the write, since the notice speaks of a report that is already on the clipboard.
    m_dialogs.inform(kReportTitle, message, [] {});
}

// Depends only on its two arguments, so each combination can be tried without such a desktop.
// Returns an empty string when nothing is limited.
QString SupportController::authorizationProblem(bool canPostEvents, const QProcessEnvironment &environment)
{
    // Either sign is enough: a session type of "tty" with WAYLAND_DISPLAY set to "wayland-0"
    // counts as Wayland, while "x11" with that variable unset or empty does not.
    const bool wayland = environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland") ||
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    QString problem;
    if (wayland) {
        problem = QStringLiteral(
            "This is a Wayland session, which Quillbox does not support yet: it runs through XWayland, so it sees "
            "only what X11 applications copy, and its hotkeys and pasting reach only X11 applications.  For "
            "everything to work, log in to an X11 (Xorg) session.");
    }
    if (!canPostEvents) {
        // Both limits can hold at once; the blank line separates the two paragraphs and is left
        // out when this one stands alone.
        if (!problem.isEmpty())
            problem += QStringLiteral("\n\n");
        problem += QStringLiteral(
            "Quillbox cannot send key presses on this display: the X server does not offer the XTEST extension, "
            "or does not answer it.  Clipboards are still saved, and choosing one puts it on the clipboard, but "
            "Quillbox cannot paste it or type it into the application in front: press Ctrl+V there yourself.  "
            "To make pasting work, run an X server with the XTEST extension enabled (most desktops have it on).");
    }
    return problem;
}

void SupportController::warnAuthorization()
{
    const QString problem =
        authorizationProblem(m_platform.keyEvents.canPostEvents(), QProcessEnvironment::systemEnvironment());
    if (problem.isEmpty())
        return;
    // noquote() keeps the line breaks between two problems as real ones in the log, where quoting
    // would escape them.
    qCWarning(lcApp).noquote() << "this desktop limits Quillbox:" << problem;
    m_dialogs.inform(QStringLiteral("Authorization Needed"), problem, [] {});
}

} // namespace quillbox
