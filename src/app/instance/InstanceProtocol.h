#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace quillbox {

/// What a second start and the running program say over the instance
/// socket: one request line, one answer line, then the connection ends.
///
/// A request is either a bare command word ("activate", "show", "quit") or
/// one compact JSON object {"command": word, ...} with the command's
/// arguments; it is printable UTF-8 and no longer than maxRequestBytes.
/// Anything else, an unknown word or an argument of the wrong kind is
/// answered with an error and never reaches the program. An answer starts
/// with "ok" or "error" and a space; the commands of scripts answer "ok"
/// with a compact JSON object.
struct InstanceProtocol
{
    /// The running program opens its tray menu (or, without a tray, the grid).
    static constexpr QLatin1StringView activate {"activate"};
    /// The running program shows its grid (`quillbox show`).
    static constexpr QLatin1StringView show {"show"};
    /// The running program quits in order (`quillbox quit`).
    static constexpr QLatin1StringView quit {"quit"};
    /// {"set": name or absent}: the clipboards of a set.
    static constexpr QLatin1StringView list {"list"};
    /// {"index": n, "type": type or absent}: a clipboard's text, or its data in one type.
    static constexpr QLatin1StringView read {"read"};
    /// {"text": base64 of UTF-8}: a new clipboard of that text in the current set.
    static constexpr QLatin1StringView add {"add"};
    /// {"index": n}: pastes the clipboard into the window in front.
    static constexpr QLatin1StringView paste {"paste"};
    /// {}: the clipboard sets.
    static constexpr QLatin1StringView sets {"sets"};
    /// {"name": name}: makes a set the current one.
    static constexpr QLatin1StringView selectSet {"select-set"};
    /// {"text": text}: the clipboards of all sets whose text or label holds it.
    static constexpr QLatin1StringView search {"search"};
    /// {"path": absolute path}: imports a clipboard file, as opening it does.
    static constexpr QLatin1StringView importFile {"import"};

    /// The commands a user may type after `quillbox` (import is reached by
    /// naming a file instead).
    [[nodiscard]] static bool isUserCommand(const QString &word);
    /// The commands that go as a JSON object.
    [[nodiscard]] static bool takesArguments(const QString &word);

    /// The longest text `quillbox add` sends, in UTF-8 bytes.
    static constexpr qsizetype maxAddBytes = qsizetype(4) << 20;
    /// The most data `quillbox read` brings back, in bytes.
    static constexpr qsizetype maxReadBytes = qsizetype(32) << 20;
    /// A bare command word's line.
    static constexpr qsizetype maxWordRequestBytes = 1024;
    /// A JSON request's line: the added text goes base64-encoded, so 4 bytes carry 3.
    static constexpr qsizetype maxRequestBytes = maxAddBytes / 3 * 4 + 1024;
    /// The longest line a request that starts with \a start may have.
    [[nodiscard]] static qsizetype maxBytesFor(const QByteArray &start)
    {
        return start.startsWith('{') ? maxRequestBytes : maxWordRequestBytes;
    }
    static constexpr qsizetype maxAnswerBytes = maxReadBytes / 3 * 4 + 64 * 1024;

    struct Request
    {
        QString command; ///< empty when the line was refused
        QJsonObject arguments; ///< the whole object of a JSON request
        QString error; ///< why it was refused
    };
    /// Reads one request line, without its newline.
    [[nodiscard]] static Request parse(const QByteArray &line);
    /// The request line for \a command with \a arguments.
    [[nodiscard]] static QByteArray request(const QString &command, QJsonObject arguments = {});

    [[nodiscard]] static QByteArray ok(const QString &text) { return "ok " + text.toUtf8() + '\n'; }
    [[nodiscard]] static QByteArray ok(const QJsonObject &object);
    [[nodiscard]] static QByteArray error(const QString &text);
    /// The answer to a connection the running program has no room for; it
    /// heard nothing of the request, which may be sent again.
    [[nodiscard]] static QByteArray busy();
};

} // namespace quillbox
