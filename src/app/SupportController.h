#pragma once

#include "platform/Platform.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

namespace quillbox {

class AppDelegate;
class DiagnosticLogs;
class StartupDialogs;
class VXHelp;

/// Help and support for the running program: opens the help book at an
/// anchor (through VXHelp and the help viewer), closes the viewer at quit,
/// builds and delivers the debugging report, and tells the user at start-up
/// when this desktop does not let Quillbox paste.
class SupportController final : public QObject
{
    Q_OBJECT
public:
    /// The report's two ways out.
    enum class Delivery { MailProgram, WebMail };

    SupportController(AppDelegate &app, const Platform &platform, StartupDialogs &dialogs, QObject *parent = nullptr);
    ~SupportController() override;

    /// Opens the help book at \a anchor (HelpAnchors), or at its contents when empty.
    void showHelp(const QString &anchor);
    /// At quit: closes the help viewer when it shows our book.
    void terminateHelp();

    /// Where the program's log lines and crash reports are read; none by default.
    void setDiagnosticLogs(DiagnosticLogs *logs) { m_logs = logs; }
    /// Asks how the report goes out ("Mail Program", "Web Mail", "Cancel") and sends it.
    void emailTheAuthor();
    void deliverReport(Delivery delivery);
    [[nodiscard]] QString debuggingReport() const;
    /// The address reports go to, a setting of the build; empty when the
    /// build names none, and the user then chooses where to send them.
    [[nodiscard]] static QString supportAddress();

    /// At start-up: tells the user, once per run, what will not work when
    /// the session does not let the program post key presses.
    void warnAuthorization();
    /// What the user is told, or empty when all is well: \a canPostEvents is
    /// whether the display takes synthetic input; \a environment tells a
    /// Wayland session.
    [[nodiscard]] static QString authorizationProblem(bool canPostEvents, const QProcessEnvironment &environment);

private:
    AppDelegate &m_app;
    Platform m_platform;
    StartupDialogs &m_dialogs;
    DiagnosticLogs *m_logs = nullptr;
    std::unique_ptr<VXHelp> m_help;
};

} // namespace quillbox
