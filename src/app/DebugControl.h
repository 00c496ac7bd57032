#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSocketNotifier;

namespace quillbox {

/// A test-only way in: reads command lines from a named pipe, so end-to-end
/// tests and scripts can choose a clipboard function without the grid or the
/// hotkeys. Started only by the "--debug-control <fifo>" option.
///
/// "choose <index> <function name>" is handed to the chooser as is.
/// "locate <cell> <file>" writes the screen position of the centre of grid
/// cell <cell> as "x y", or "none", to <file>, so a test can click it with a
/// real pointer. "menu <file> [<title>[><title>...]]" does the same for the
/// tray: the icon's centre without titles, else the centre of the entry at
/// that path of the open tray menu and its open submenus. "widget <file>
/// <name>" does the same for the grid panel's widget of that object name.
/// "encryption on", "encryption off" and "encryption password" work the
/// encryption switch and the password change, as the preferences window does
/// (also while it is open). "report web" and "report mail" send the debugging
/// report that way, as choosing it in the report's question does. Other lines
/// are logged and dropped.
class DebugControl final : public QObject
{
    Q_OBJECT
public:
    using Chooser = std::function<void(int index, const QString &function)>;
    using CellLocator = std::function<std::optional<QPoint>(int cell)>;
    using MenuLocator = std::function<std::optional<QPoint>(const QStringList &path)>;
    using WidgetLocator = std::function<std::optional<QPoint>(const QString &name)>;
    using ReportSender = std::function<void(const QString &delivery)>;

    DebugControl(Chooser chooser, QObject *parent = nullptr);
    void setCellLocator(CellLocator locator) { m_locator = std::move(locator); }
    void setMenuLocator(MenuLocator locator) { m_menuLocator = std::move(locator); }
    /// Gets "on", "off" or "password" from an "encryption" line.
    void setEncryptionControl(std::function<void(const QString &)> control) { m_encryption = std::move(control); }
    void setWidgetLocator(WidgetLocator locator) { m_widgetLocator = std::move(locator); }
    void setReportSender(ReportSender sender) { m_reportSender = std::move(sender); }
    ~DebugControl() override;

    /// Creates the pipe at \a path when it does not exist (mode 0600) and
    /// listens on it. False, with a log line, when that fails.
    bool listen(const QString &path);

private:
    void readAvailable();
    void handleLine(const QString &line);

    void locate(int cell, const QString &file) const;
    static void answer(const std::optional<QPoint> &point, const QString &file);

    Chooser m_chooser;
    CellLocator m_locator;
    MenuLocator m_menuLocator;
    std::function<void(const QString &)> m_encryption;
    WidgetLocator m_widgetLocator;
    ReportSender m_reportSender;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
};

} // namespace quillbox
