#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillbox {

/// What a second start and the running program say over the instance
/// socket: one request line, one answer line, then the connection ends.
///
/// A request is a known command word, in printable UTF-8 and no longer than
/// maxRequestBytes; anything else is answered with an error and never
/// reaches the program. An answer starts with "ok" or "error" and a space.
struct InstanceProtocol
{
    /// The running program opens its tray menu (or, without a tray, the grid).
    static constexpr QLatin1StringView activate {"activate"};
    /// The running program shows its grid (`quillbox show`).
    static constexpr QLatin1StringView show {"show"};
    /// The running program quits in order (`quillbox quit`).
    static constexpr QLatin1StringView quit {"quit"};
    /// The commands a user may type after `quillbox`.
    [[nodiscard]] static bool isUserCommand(const QString &word) { return word == show || word == quit; }

    static constexpr qsizetype maxRequestBytes = 1024;
    static constexpr qsizetype maxAnswerBytes = 64 * 1024;

    struct Request
    {
        QString command; ///< empty when the line was refused
        QString error; ///< why it was refused
    };
    /// Reads one request line, without its newline.
    [[nodiscard]] static Request parse(const QByteArray &line);

    [[nodiscard]] static QByteArray ok(const QString &text) { return "ok " + text.toUtf8() + '\n'; }
    [[nodiscard]] static QByteArray error(const QString &text) { return "error " + text.toUtf8() + '\n'; }
};

} // namespace quillbox
