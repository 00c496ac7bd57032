#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace quillbox {

/// A test-only way in: reads command lines from a named pipe, so end-to-end
/// tests and scripts can choose a clipboard function without the grid or the
/// hotkeys. Started only by the "--debug-control <fifo>" option.
///
/// One command is understood, "choose <index> <function name>", which is
/// handed to the chooser as is. Other lines are logged and dropped.
class DebugControl final : public QObject
{
    Q_OBJECT
public:
    using Chooser = std::function<void(int index, const QString &function)>;

    DebugControl(Chooser chooser, QObject *parent = nullptr);
    ~DebugControl() override;

    /// Creates the pipe at \a path when it does not exist (mode 0600) and
    /// listens on it. False, with a log line, when that fails.
    bool listen(const QString &path);

private:
    void readAvailable();
    void handleLine(const QString &line);

    Chooser m_chooser;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
};

} // namespace quillbox
