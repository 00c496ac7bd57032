/*
 * Appends the argument of each emission to the list itself, so a test can check, clear and index
 * the recorder like a QList.
 */
#pragma once

#include <QList>
#include <QObject>

namespace quillbox::test {

/// Records the argument of every emission of a one-argument signal.
template<typename T> class SignalRecorder : public QList<T>
{
public:
    template<typename Sender, typename Signal> SignalRecorder(Sender *sender, Signal signal)
    {
        // The lambda captures this, so the connection is kept and cut in the destructor.
        m_connection = QObject::connect(sender, signal, [this](const T &value) { this->append(value); });
    }
    ~SignalRecorder() { QObject::disconnect(m_connection); }
    SignalRecorder(const SignalRecorder &) = delete;
    SignalRecorder &operator=(const SignalRecorder &) = delete;

private:
    QMetaObject::Connection m_connection;
};

} // namespace quillbox::test
