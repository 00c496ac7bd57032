#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

namespace quillbox {

/// Turns SIGTERM, SIGINT and friends into a Qt signal on the main thread,
/// so that quitting by signal runs the same orderly quit as the menu.
/// The handler only writes to a pipe: nothing else is async-signal-safe.
class UnixSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~UnixSignalWatcher() override;

Q_SIGNALS:
    void signalReceived(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quillbox
