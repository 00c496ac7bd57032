#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace quillbox {

/// A second start's end of the instance socket: sends one request line and
/// reads the one answer line. Blocking and without an event loop, so it
/// runs before the program has an application object or a display.
class InstanceClient
{
public:
    enum class Status {
        Answered,
        NobodyListens, ///< no socket, or one left by a program that ended
        OtherUser, ///< the listener is not this user's: nothing was sent
        Failed, ///< no answer line in time, or a broken connection
    };
    struct Result
    {
        Status status = Status::Failed;
        QByteArray answer; ///< the answer line without its newline
    };

    /// Sends \a request (one line, without its newline) to the program
    /// listening at \a socketPath and waits at most \a timeout for its answer.
    /// A program that answers busy is asked again until \a timeout.
    [[nodiscard]] static Result ask(
        const QString &socketPath, const QByteArray &request, std::chrono::milliseconds timeout);

private:
    [[nodiscard]] static Result askOnce(
        const QString &socketPath, const QByteArray &request, std::chrono::steady_clock::time_point deadline);
};

} // namespace quillbox
