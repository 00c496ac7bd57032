/*
 * Turns one `quillbox` call into a help text, a command for the running program, a hand-over to
 * it, or the running program itself. main() settles what needs no display first, then takes the
 * instance lock, connects to X11, takes the store lock and only then builds the delegate and its
 * helpers. A start that finds the instance lock held talks over the socket through handOver() or
 * CommandLine. The words handOver() matches are the ones the request handler near the end of
 * main() sends, so the two must change together.
 */
#include "app/AcceptingStartupDialogs.h"
#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/DebugControl.h"
#include "app/GridController.h"
#include "app/InstanceCommands.h"
#include "app/PreferencesController.h"
#include "app/StoreEncryptionController.h"
#include "app/SupportController.h"
#include "app/TrayController.h"
#include "app/UnixSignalWatcher.h"
#include "app/instance/CommandLine.h"
#include "app/instance/InstanceAddress.h"
#include "app/instance/InstanceClient.h"
#include "app/instance/InstanceProtocol.h"
#include "app/instance/InstanceServer.h"
#include "core/files/ProcessLock.h"
#include "core/hotkeys/HotKeySummary.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/StoreLock.h"
#include "core/transfer/ExportFormat.h"
#include "platform/Paths.h"
#include "platform/SystemClock.h"
#include "platform/x11/AutostartLoginItem.h"
#include "platform/x11/JournalDiagnosticLogs.h"
#include "platform/x11/X11Platform.h"
#include "ui/base/DialogOwner.h"
#include "ui/dialogs/MessageBoxDeleteConfirmationDialog.h"
#include "ui/dialogs/MessageBoxStartupDialogs.h"
#include "ui/encryption/WidgetEncryptionDialogs.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/grid/PasteboardsGrid.h"
#include "ui/menus/TrayIconEngine.h"
#include "ui/preferences/PreferencesWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

using namespace quillbox;

namespace {

// Decodes the arguments by hand because parsing happens before a QApplication exists, and
// QCoreApplication::arguments() needs one. The program name stays in as the first element, which
// QCommandLineParser::parse() expects and skips.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The hotkeys that are on, for --help: those of the preferences file, or
// those a first run turns on. Keys go by their US names, since --help asks
// no display for the layout.
QString hotKeysHelp()
{
    const Paths paths = Paths::fromEnvironment();
    const QString applicationId(AppDelegate::applicationId);
    // Asked before VXPrefs is constructed, so the answer describes the file as this call found it.
    const bool prefsFound = QFileInfo::exists(paths.preferencesFile(applicationId));
    VXPrefs prefs(paths, {}, applicationId);
    // A first run that was begun but not completed counts as a first run too: the file exists
    // then, but its flag is still set.
    const bool firstRun = !prefsFound || prefs.boolForKey(QString(PreferenceKeys::firstRunUnfinished));
    const QStringList lines = HotKeySummary::lines(HotKeySummary::hotKeysOf(prefs, firstRun));
    if (lines.isEmpty())
        return QStringLiteral("\nNo hotkey is on.\n");
    QString help = QStringLiteral("\nHotkeys that are on:\n");
    for (const QString &line : lines)
        help += QStringLiteral("  ") + line + QLatin1Char('\n');
    return help;
}

// The delegate while its event loop runs, for quitAtExit().
AppDelegate *g_runningDelegate = nullptr;

// A library may end the process with exit() from inside the event loop (Qt's
// X11 backend does when the connection to the X server breaks): the loop
// never returns, so the orderly quit runs from here instead.
extern "C" void quitAtExit()
{
    // The exchange clears the pointer before quitting, so the quit runs at most once even if it
    // leads back here. exit() does not unwind the stack, so the delegate in main() is still alive
    // when the pointer is set; after a normal return from the loop it is null and nothing happens.
    if (AppDelegate *delegate = std::exchange(g_runningDelegate, nullptr)) {
        qCWarning(lcApp, "the process is ending from inside the event loop: quitting in order");
        delegate->applicationShouldTerminate();
    }
}

// A holder of 0 or less means the process is not known and is left out; 4242 gives "for this
// clipboard store (process 4242). Only one Quillbox ...".
QString alreadyRunningMessage(qint64 holder)
{
    const QString who = holder > 0 ? QStringLiteral(" (process %1)").arg(holder) : QString();
    return QStringLiteral("Quillbox is already running for this clipboard store%1. Only one Quillbox can use a "
                          "store at a time, so this one will not start.")
        .arg(who);
}

// Names the state folder because that is where a private folder was wanted once XDG_RUNTIME_DIR
// could not be used, so the user knows which permissions to look at.
QString noLocksMessage(const Paths &paths)
{
    return QStringLiteral("Quillbox cannot start: it found no private folder for its locks.  XDG_RUNTIME_DIR is not "
                          "set or is open to other users, and no folder only you can enter could be made in \"%1\".  "
                          "Quillbox never runs without its locks: they keep a second Quillbox off your clipboard "
                          "store.")
        .arg(paths.applicationState());
}

// Ends without punctuation because handOver() continues the sentence, for example with ": its tray
// menu is open." or " but does not answer."
QString runningHere(qint64 holder)
{
    const QString who = holder > 0 ? QStringLiteral(" (process %1)").arg(holder) : QString();
    return QStringLiteral("Quillbox is already running on this display%1").arg(who);
}

// This start found another program running on the display: that one opens
// its menu or grid, and this one ends.
int handOver(const InstanceAddress &address, qint64 holder)
{
    using namespace std::chrono_literals;
    // One deadline covers all the attempts together, so retrying cannot stretch the wait: each
    // ask() gets only the time that is left. A steady clock keeps a change of the system time from
    // moving it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    InstanceClient::Result result;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The time left can be zero or negative here: a check that passes at 9.95 s is followed by
        // a sleep of 100 ms, which leaves -50 ms. The lower bound turns that into a last attempt
        // of 1 ms.
        result =
            InstanceClient::ask(address.socketPath, QByteArray(InstanceProtocol::activate.data()), std::max(left, 1ms));
        // The holder of the lock listens a moment after it takes it.
        if (result.status != InstanceClient::Status::NobodyListens || std::chrono::steady_clock::now() >= deadline)
            break;
        // Only NobodyListens gets here; other results end the loop at once, since repeating the
        // request would not be a matter of waiting for the socket to appear.
        std::this_thread::sleep_for(100ms);
    }
    const QString who = runningHere(holder);
    // Told apart from silence, because waiting longer or quitting one's own Quillbox would not
    // help with a socket of another user.
    if (result.status == InstanceClient::Status::OtherUser) {
        std::fprintf(stderr, "quillbox: the instance socket %s belongs to another user; not talking to it\n",
            qUtf8Printable(address.socketPath));
        return 1;
    }
    if (result.status != InstanceClient::Status::Answered) {
        std::fprintf(stderr, "quillbox: %s but does not answer.\n", qUtf8Printable(who));
        return 1;
    }
    const QString answer = QString::fromUtf8(result.answer);
    // Compared as a whole, so the words have to match exactly what the running program passes to
    // InstanceProtocol::ok(), here "tray".
    if (answer == QStringLiteral("ok tray")) {
        std::printf("%s: its tray menu is open.\n", qUtf8Printable(who));
    } else if (answer == QStringLiteral("ok preferences")) {
        std::printf("%s: its preferences are open.\n", qUtf8Printable(who));
    } else if (answer == QStringLiteral("ok starting")) {
        std::printf("%s and is still starting.\n", qUtf8Printable(who));
    } else if (answer.startsWith(QStringLiteral("ok not running: "))) {
        // "ok not running: " is 16 characters long, so mid(16) leaves just the reason; the cut at
        // 500 keeps a long answer from flooding the terminal. The status stays 0, because the
        // running program was reached and did answer.
        std::printf("%s: %s\n", qUtf8Printable(who), qUtf8Printable(answer.mid(16).trimmed().left(500)));
    } else if (answer.startsWith(QStringLiteral("error "))) {
        // "error " is 6 characters long. The refusing server that main() sets up when the store is
        // taken answers this way, so its message reaches the terminal of the later start here,
        // with status 1.
        std::fprintf(stderr, "quillbox: %s\n", qUtf8Printable(answer.mid(6).trimmed().left(500)));
        return 1;
    } else {
        std::fprintf(stderr, "quillbox: %s and answered: %s\n", qUtf8Printable(who), qUtf8Printable(answer.left(200)));
        return 1;
    }
    return 0;
}

} // namespace

// Returns 0 when done, 1 when Quillbox could not start or answer, and 2 for wrong words. The order
// of the local objects is also the order of their lifetimes: they are destroyed in reverse, so an
// object that others refer to has to be declared before them.
int main(int argc, char **argv)
{
    // Answer --help and --version before touching the display, so they work
    // on a console without X.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quillbox, a clipboard-history manager.\n\n"
                       "Commands for the Quillbox running on this display (clipboards are numbered from 1, as list "
                       "shows them):\n"
                       "  show               show the clipboard grid\n"
                       "  list [--set NAME]  the clipboards of the current set, or of the set NAME\n"
                       "  read N [--type T]  clipboard N's text, or its data of the type T\n"
                       "  add TEXT           a new clipboard of TEXT in the current set\n"
                       "  add -              a new clipboard of the text on standard input\n"
                       "  paste N            paste clipboard N into the window in front\n"
                       "  sets               the clipboard sets, the current one marked *\n"
                       "  select-set NAME    make NAME the current set\n"
                       "  search TEXT        the clipboards of all sets whose text or label holds TEXT\n"
                       "  quit               quit Quillbox\n"
                       "  FILE               import a clipboard file (.qbe, .txt, .html, .rtf or .png)\n"
                       "With --json a command answers with one JSON object. Exit status: 0 done, 1 Quillbox is not "
                       "running or could not do it, 2 wrong words."));
    // Not addHelpOption(): its --help-all promises Qt's own options, which
    // this parser refuses, and nothing here answered it, so it started the
    // program.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
        QStringLiteral("Print the commands, the options and the hotkeys that are on."));
    parser.addOption(helpOption);
    const auto versionOption = parser.addVersionOption();
    const QCommandLineOption noFirstRunDialogOption(QStringLiteral("no-first-run-dialog"),
        QStringLiteral("Accept the first-run and start-up messages without showing them."));
    parser.addOption(noFirstRunDialogOption);
    const QCommandLineOption debugControlOption(QStringLiteral("debug-control"),
        QStringLiteral("For tests: read \"choose <index> <function>\" and \"locate <cell> <file>\" lines from the "
                       "named pipe <fifo>."),
        QStringLiteral("fifo"));
    parser.addOption(debugControlOption);
    const QCommandLineOption jsonOption(
        QStringLiteral("json"), QStringLiteral("Answer a command with one line of JSON on standard output."));
    parser.addOption(jsonOption);
    const QCommandLineOption setOption(
        QStringLiteral("set"), QStringLiteral("With list: the clipboards of the set <name>."), QStringLiteral("name"));
    parser.addOption(setOption);
    const QCommandLineOption typeOption(QStringLiteral("type"),
        QStringLiteral("With read: the clipboard's data in the MIME type <type> (as read's errors name them, e.g. "
                       "text/html, image/png, text/uri-list for a list of files)."),
        QStringLiteral("type"));
    parser.addOption(typeOption);
    parser.addPositionalArgument(QStringLiteral("command"),
        QStringLiteral("A command for the Quillbox running on this display (see above). Without one, Quillbox starts, "
                       "or opens the running one's tray menu."),
        QStringLiteral("[command [arguments]]"));
    // parse() only reports, whereas process() would print and end the program itself. So an
    // unknown option gets status 2 here, and --help and --version have to be answered by the code
    // below.
    if (!parser.parse(argumentsOf(argc, argv))) {
        std::fprintf(stderr, "quillbox: %s\n", qUtf8Printable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(helpOption)) {
        // Without an application object Qt cannot name the program itself.
        std::fputs(
            qUtf8Printable(parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("quillbox")) +
                hotKeysHelp()),
            stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("Quillbox %s\n", QUILLBOX_VERSION);
        return 0;
    }

    // One program per user and display; a second start hands over to it,
    // without needing the display itself.
    const std::optional<InstanceAddress> instanceAddress =
        InstanceAddress::forDisplay(Paths::fromEnvironment(), qEnvironmentVariable("DISPLAY"));
    // Qt counts a lone "-" as a positional argument, which is what lets `quillbox add -` through.
    // A text that itself begins with a dash needs "--" before it, or it is parsed as an option.
    const QStringList commands = parser.positionalArguments();
    CommandLine::Options options;
    options.json = parser.isSet(jsonOption);
    // Left unset when the option is absent, so that an empty value still counts as given: `--set
    // ""` without a command is refused below like any other.
    if (parser.isSet(setOption))
        options.set = parser.value(setOption);
    if (parser.isSet(typeOption))
        options.type = parser.value(typeOption);
    CommandLine commandLine(instanceAddress, options);
    // A file named alone is opened, as a file manager opens it with us.
    QString fileToOpen;
    // A command word wins over a file of the same name, and only a single argument can be a file:
    // `quillbox notes.txt` opens it, `quillbox add notes.txt` adds that text. The path is made
    // absolute because the program that imports it may run in another working folder.
    if (commands.size() == 1 && !InstanceProtocol::isUserCommand(commands.first()) &&
        ExportFormats::forFileName(commands.first()))
        fileToOpen = QFileInfo(commands.first()).absoluteFilePath();
    else if (!commands.isEmpty())
        return commandLine.run(commands);
    // Reached only with no argument or with a file alone, so `quillbox --json notes.txt` is
    // refused here as well, with status 2.
    if (options.json || options.set || options.type)
        return commandLine.report(
            QString(), false, QStringLiteral("--json, --set and --type go with a command; see quillbox --help."), 2);
    // Without an address the path is empty and no lock can be had. The object lives until main()
    // returns, which keeps the display claimed for the whole run.
    ProcessLock instanceLock(instanceAddress ? instanceAddress->lockPath : QString());
    bool instanceLockHeld = false;
    switch (instanceLock.acquire()) {
    // Later code dereferences instanceAddress on the strength of this flag, so it must become true
    // only here.
    case ProcessLock::Result::Acquired:
        instanceLockHeld = true;
        break;
    case ProcessLock::Result::Failed:
        // Refused below, where the user can be shown why.
        break;
    // Both ways out end this start before it touches the display or the store. A file goes to the
    // running program as an import; a plain start asks it to open its menu. The dereference relies
    // on this result coming only with a real lock path.
    case ProcessLock::Result::HeldByAnother:
        if (!fileToOpen.isEmpty())
            return commandLine.importFile(fileToOpen);
        return handOver(*instanceAddress, instanceLock.holder());
    }

    // In a Wayland session with XWayland, Qt would pick Wayland, where none
    // of the X11 backend works: the program is an X11 client there.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt picks its platform plugin in this constructor, so QT_QPA_PLATFORM has to be set by now; a
    // value the user chose was left alone.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLBOX_VERSION));
    // Windows belong to the installed desktop entry and wear its icon.
    QGuiApplication::setDesktopFileName(QString(AppDelegate::applicationId));
    // The theme's icon is used if it has one, and the drawn tray icon is the fallback. QIcon takes
    // ownership of the engine.
    QApplication::setWindowIcon(QIcon::fromTheme(
        QString(AppDelegate::applicationId), QIcon(new TrayIconEngine(TrayIconEngine::Variant::Standard))));
    // The program lives in the tray: without this, closing the last visible window would end the
    // event loop and the program with it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Declared ahead of the store lock and the delegate, which use its platform(), so it outlives
    // them.
    X11Platform x11;
    if (!x11.isConnected()) {
        // Said plainly where the user looks: a Wayland session without X11
        // has no terminal to read a line on stderr in.
        const bool waylandOnly =
            qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        const QString message = waylandOnly
            ? QStringLiteral("Quillbox needs an X11 session.  This Wayland session offers no X11 display "
                             "(XWayland), and Wayland is not supported yet: log in to an X11 (Xorg) session to use "
                             "Quillbox.")
            : QStringLiteral("Quillbox cannot reach the X server; it needs an X11 session.");
        std::fprintf(stderr, "quillbox: %s\n", qUtf8Printable(message));
        // A box can appear although X11 is missing: with DISPLAY empty, xcb was not forced above
        // and Qt can run as a Wayland client.
        if (waylandOnly)
            QMessageBox::critical(nullptr, QStringLiteral("Quillbox cannot start"), message);
        return 1;
    }
    SystemClock clock;
    MessageBoxStartupDialogs messageBoxes;
    AcceptingStartupDialogs accepting;
    // The cast gives both branches a common type; the two dialog classes are siblings, and the
    // conditional would not compile without it. Both objects exist either way, and messageBoxes
    // gets its owner below even when it is not the one in use.
    StartupDialogs &dialogs =
        parser.isSet(noFirstRunDialogOption) ? static_cast<StartupDialogs &>(accepting) : messageBoxes;

    // Held until the process ends; nothing before this point reads or
    // writes the store.
    StoreLock storeLock(x11.platform().paths);
    const StoreLock::Result storeLocked = storeLock.acquire();
    // Without its locks a second start would run a second program on the
    // same store, and commands would reach neither.
    if (!instanceLockHeld || storeLocked == StoreLock::Result::Failed) {
        // A missing instance lock is reported first, even if another program holds the store. The
        // message goes to the log, to stderr and to a dialog, since a start from the desktop has
        // no terminal.
        const QString message = noLocksMessage(x11.platform().paths);
        qCCritical(lcApp).noquote() << message;
        std::fprintf(stderr, "quillbox: %s\n", qUtf8Printable(message));
        dialogs.inform(QStringLiteral("Quillbox cannot start"), message, [] { QCoreApplication::exit(1); });
        return QApplication::exec();
    }
    switch (storeLocked) {
    // Failed has already returned above; it is listed so that the switch names each result.
    case StoreLock::Result::Acquired:
    case StoreLock::Result::Failed:
        break;
    // The instance lock is per display but the store is shared, so this happens when, say,
    // Quillbox runs on :0 and is started on :1 with the same store.
    case StoreLock::Result::HeldByAnother: {
        const QString message = alreadyRunningMessage(storeLock.holder());
        std::fprintf(stderr, "quillbox: %s\n", qUtf8Printable(message));
        // Later starts and commands on this display hear why nothing runs
        // here, and `quillbox quit` takes the message away.
        InstanceServer refusing([message](const InstanceProtocol::Request &request) {
            // An "activate" from a later start gets the message as an error, which handOver()
            // prints before it ends with status 1.
            if (request.command != InstanceProtocol::quit)
                return InstanceProtocol::error(message);
            // The server writes and flushes the answer only after this handler returns, so leaving
            // the loop is put off to a later turn. The status is 1 because this program never came
            // to run.
            QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
            return InstanceProtocol::ok(QStringLiteral("Quillbox has quit."));
        });
        // Holding the lock is what permits listen() to replace a socket file found at that path.
        // The result is not needed: the dialog below appears either way.
        if (instanceLockHeld)
            refusing.listen(instanceAddress->socketPath);
        dialogs.inform(QStringLiteral("Quillbox is already running"), message, [] { QCoreApplication::exit(1); });
        return QApplication::exec();
    }
    }

    // These two are declared before the delegate that is given their addresses, so they are still
    // there while it is being destroyed.
    MessageBoxDeleteConfirmationDialog deleteConfirmation;
    WidgetEncryptionDialogs encryptionDialogs;
    AppDelegate delegate(x11.platform(), dialogs, clock);
    delegate.setDeleteConfirmationDialog(&deleteConfirmation);
    delegate.setEncryptionDialogs(&encryptionDialogs);
    // The preferences window stays on top: what its flows ask belongs to it.
    const DialogOwner::Source preferencesWindow = [&delegate]() -> QWidget * {
        // Looked up at each call, because the controller may be missing and the window may open or
        // close between two dialogs. A null result means the dialog has no preferences window to
        // belong to.
        const PreferencesController *preferences = delegate.preferencesController();
        return preferences != nullptr && preferences->isDisplayed() ? preferences->window() : nullptr;
    };
    encryptionDialogs.setOwner(preferencesWindow);
    messageBoxes.setOwner(preferencesWindow);
    JournalDiagnosticLogs diagnosticLogs(
        QStringLiteral("quillbox"), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    delegate.support().setDiagnosticLogs(&diagnosticLogs);
    // Desktop sessions start the entries in the autostart folder at login. The entry is given the
    // path of the running binary, which applicationFilePath() knows only once the QApplication
    // exists.
    AutostartLoginItem loginItem(x11.platform().paths.configHome + QStringLiteral("/autostart"),
        QString(AppDelegate::applicationId) + QStringLiteral(".desktop"), QCoreApplication::applicationFilePath());
    delegate.setLoginItem(&loginItem);

    // A signal quits the way the menu does: save, then leave the loop.
    UnixSignalWatcher signals({SIGTERM, SIGINT, SIGHUP});
    // The delegate is the connection's context, so the lambda is disconnected when the delegate
    // goes and cannot run with a dangling reference.
    QObject::connect(&signals, &UnixSignalWatcher::signalReceived, &delegate, [&delegate](int signalNumber) {
        qCInfo(lcApp, "signal %d: quitting", signalNumber);
        delegate.quit();
    });
    // The callbacks below are set on every start, but they have no pipe to serve until listen() is
    // called for --debug-control.
    DebugControl control(
        [&delegate](int index, const QString &function) { delegate.clipboardChosenAtIndex(index, function); });
    control.setCellLocator([&delegate](int cell) -> std::optional<QPoint> {
        const GridController *grid = delegate.gridController();
        // A hidden grid or cell gives no position, since a test that clicked there would hit
        // whatever window is in front.
        if (grid == nullptr || !grid->window().isVisible())
            return std::nullopt;
        const QWidget *item = grid->window().grid()->cellAt(cell);
        if (item == nullptr || !item->isVisible())
            return std::nullopt;
        // The centre in screen coordinates: a cell of 100 by 40 at (300, 200) has its local centre
        // at (49, 19) and gives (349, 219).
        return item->mapToGlobal(item->rect().center());
    });
    control.setMenuLocator([&delegate](const QStringList &path) -> std::optional<QPoint> {
        const TrayController *tray = delegate.trayController();
        return tray ? tray->locate(path) : std::nullopt;
    });
    control.setEncryptionControl([&delegate](const QString &what) {
        // The switch lives in the preferences window, which stops the machinery.
        StoreEncryptionController *encryption = delegate.encryption();
        // Either state will do: with the preferences open isRunning() is false, yet that is
        // exactly when a user would work the switch. At other times the request is dropped.
        if (encryption == nullptr || !(delegate.isRunning() || delegate.preferencesDisplayed()))
            return;
        // Words other than "password", "on" and "off" do nothing; "on" passes true and "off"
        // false.
        if (what == u"password")
            encryption->changePassword();
        else if (what == u"on" || what == u"off")
            encryption->encryptChanged(what == u"on");
    });
    control.setWidgetLocator([&delegate](const QString &name) -> std::optional<QPoint> {
        const GridController *grid = delegate.gridController();
        // Finds the widget by its Qt object name at any depth below the grid window, so renaming
        // an object in the interface breaks the tests that look for it.
        const QWidget *widget = grid ? grid->window().findChild<QWidget *>(name) : nullptr;
        if (widget == nullptr || !widget->isVisible())
            return std::nullopt;
        return widget->mapToGlobal(widget->rect().center());
    });
    control.setReportSender([&delegate](const QString &delivery) {
        // The word is checked before the choice, because the conditional would otherwise take any
        // unknown word for "mail".
        if (delivery == u"web" || delivery == u"mail")
            delegate.support().deliverReport(
                delivery == u"web" ? SupportController::Delivery::WebMail : SupportController::Delivery::MailProgram);
    });
    // A test that asked for the pipe would wait in vain without it, so the start ends here, before
    // launching has been queued.
    if (parser.isSet(debugControlOption) && !control.listen(parser.value(debugControlOption)))
        return 1;
    // Declared before the server, whose handler holds a reference to it: the server is destroyed
    // first and cannot call into a dead object.
    InstanceCommands instanceCommands(delegate, x11.platform().workspace);
    InstanceServer instanceServer([&delegate, &instanceCommands](const InstanceProtocol::Request &request) {
        const QString &command = request.command;
        // These get the whole request, since their arguments travel in it; quit and activate carry
        // none and are settled below.
        if (InstanceProtocol::takesArguments(command) || command == InstanceProtocol::importFile ||
            command == InstanceProtocol::show)
            return instanceCommands.answer(request);
        if (command == InstanceProtocol::quit) {
            // After the answer has gone out.
            QTimer::singleShot(0, &delegate, &AppDelegate::quit);
            return InstanceProtocol::ok(QStringLiteral("Quillbox has quit."));
        }
        // Reached by "activate". The words returned are the ones handOver() in the other process
        // compares, with "ok " put in front by InstanceProtocol::ok().
        switch (delegate.anotherStartHandedOver()) {
        case AppDelegate::HandOver::TrayMenu:
            return InstanceProtocol::ok(QStringLiteral("tray"));
        case AppDelegate::HandOver::Preferences:
            return InstanceProtocol::ok(QStringLiteral("preferences"));
        case AppDelegate::HandOver::NotRunning:
            break;
        }
        // The text up to the reason has a fixed length that handOver() cuts off by count, so
        // changing it means changing the 16 there.
        return InstanceProtocol::ok(QStringLiteral("not running: ") + delegate.notRunningReason());
    });
    // Listening starts before launching, but connections wait until exec() runs the event loop. A
    // failure is logged by listen() and does not stop the program; later starts then find the lock
    // held and get no answer.
    if (instanceLockHeld)
        instanceServer.listen(instanceAddress->socketPath);
    // Runs on a turn of the event loop, so after openFile() below: the delegate knows of the file
    // before launching finishes.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    if (!fileToOpen.isEmpty())
        delegate.openFile(fileToOpen);

    g_runningDelegate = &delegate;
    // Exit handlers run in reverse order of registration. Registered this late, the quit comes
    // before the handlers and static destructors that were set up earlier, while what they take
    // down is still usable.
    std::atexit(quitAtExit);
    const int status = QApplication::exec();
    // The delegate is about to be destroyed with the other locals, and the exit handler runs after
    // main() returns, so it must not find the pointer.
    g_runningDelegate = nullptr;
    return status;
}
