/*
 * Runs one command of the command line against the running program. run() checks the words and
 * options and builds the JSON arguments, importFile() does the same for a file path, and both end
 * in ask(), which sends the request and sorts the answer. Failures and plain messages go out
 * through report(), answers holding a JSON object through printAnswer(). Each of these returns the
 * exit status, which is passed up unchanged.
 */
#include "app/instance/CommandLine.h"

#include "app/instance/InstanceAddress.h"
#include "app/instance/InstanceClient.h"
#include "app/instance/InstanceProtocol.h"
#include "core/files/ProcessLock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <thread>

namespace quillbox {

namespace {

using namespace std::chrono_literals;

constexpr int kWrongWords = 2;
constexpr qsizetype kListedLine = 80;

// What `quillbox list` shows of one clipboard: its first line, shortened.
QString listLine(const QJsonObject &entry)
{
    QString text = entry.value(QLatin1StringView("text")).toString();
    const QString kind = entry.value(QLatin1StringView("kind")).toString();
    // The first line that is not empty, with runs of white space made one space: "\n\na  b\nc"
    // becomes "a b".
    text = text.section(QLatin1Char('\n'), 0, 0, QString::SectionSkipEmpty).simplified();
    // The ellipsis counts towards the limit: 81 characters become 79 and the ellipsis, while 80
    // stay as they are.
    if (text.size() > kListedLine)
        text = text.left(kListedLine - 1) + QChar(0x2026);
    if (kind == QLatin1StringView("image"))
        text = text.isEmpty() ? QStringLiteral("<image>") : QStringLiteral("<image> ") + text;
    QString line = QString::number(entry.value(QLatin1StringView("index")).toInt());
    if (entry.value(QLatin1StringView("locked")).toBool())
        line += QStringLiteral(" (locked)");
    if (entry.contains(QLatin1StringView("label")))
        line += QStringLiteral(" [%1]").arg(entry.value(QLatin1StringView("label")).toString());
    return line + QStringLiteral(": ") + text;
}

void write(std::FILE *file, const QByteArray &bytes)
{
    // Written by length, so zero bytes inside a clipboard's data get through.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file);
    std::fflush(file);
}

} // namespace

CommandLine::CommandLine(const std::optional<InstanceAddress> &address, Options options, std::FILE *input,
    std::FILE *output, std::FILE *errors)
    : m_address(address)
    , m_options(std::move(options))
    , m_input(input)
    , m_output(output)
    , m_errors(errors)
{ }

// With --json a failure goes to m_output too, under "error" in place of "message", so a script
// reads one stream. Plain failures go to m_errors with the program's name in front.
int CommandLine::report(const QString &command, bool ok, const QString &text, int failure)
{
    if (m_options.json) {
        QJsonObject object {{QStringLiteral("command"), command}, {QStringLiteral("ok"), ok}};
        object.insert(ok ? QStringLiteral("message") : QStringLiteral("error"), text);
        write(m_output, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    } else {
        write(ok ? m_output : m_errors, (ok ? text : QStringLiteral("quillbox: ") + text).toUtf8() + '\n');
    }
    return ok ? 0 : failure;
}

// Positions count from 1: "3" gives 3, while "0", "-1", "2x" and a number too large for an int
// give nothing.
std::optional<int> CommandLine::position(const QString &word)
{
    bool ok = false;
    const int value = word.toInt(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

// Reads to the end of m_input. Empty input is no problem here and gives an empty array, which
// run() refuses; nullopt always comes with problem filled in.
std::optional<QByteArray> CommandLine::readInput(QString &problem)
{
    QByteArray data;
    char buffer[64 * 1024];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, m_input);
        data.append(buffer, static_cast<qsizetype>(got));
        // Checked after each block, so endless input is given up at most 64 KiB past the limit.
        if (data.size() > InstanceProtocol::maxAddBytes) {
            problem = QStringLiteral("standard input holds more than %1 MiB").arg(InstanceProtocol::maxAddBytes >> 20);
            return std::nullopt;
        }
        // A short block means the end or an error; ferror() below tells which. Input of exactly 64
        // KiB takes a second, empty read to end.
        if (got < sizeof buffer)
            break;
    }
    if (std::ferror(m_input)) {
        problem = QStringLiteral("standard input cannot be read");
        return std::nullopt;
    }
    return data;
}

// Checks the command, then its options, the number of arguments and their values, and returns 2 at
// the first problem, before anything is sent. No words at all give an empty command, which is
// refused as unknown.
int CommandLine::run(const QStringList &words)
{
    const QString command = words.value(0);
    const QStringList arguments = words.mid(1);
    const auto wrong = [&](const QString &problem) { return report(command, false, problem, kWrongWords); };
    if (!InstanceProtocol::isUserCommand(command))
        return wrong(
            QStringLiteral("unknown command \"%1\"; quillbox --help lists the commands.").arg(command.left(200)));
    if (m_options.set && command != InstanceProtocol::list)
        return wrong(QStringLiteral("--set goes with list"));
    if (m_options.type && command != InstanceProtocol::read)
        return wrong(QStringLiteral("--type goes with read"));

    const bool takesOne = command == InstanceProtocol::read || command == InstanceProtocol::add ||
        command == InstanceProtocol::paste || command == InstanceProtocol::selectSet ||
        command == InstanceProtocol::search;
    if (takesOne && arguments.size() != 1)
        return wrong(QStringLiteral("%1 takes one argument; quillbox --help tells which").arg(command));
    if (!takesOne && !arguments.isEmpty())
        return wrong(QStringLiteral("%1 takes no argument").arg(command));

    QJsonObject request;
    if (command == InstanceProtocol::list && m_options.set) {
        request.insert(QStringLiteral("set"), *m_options.set);
    } else if (command == InstanceProtocol::read || command == InstanceProtocol::paste) {
        const std::optional<int> index = position(arguments.first());
        if (!index)
            return wrong(
                QStringLiteral("\"%1\" is not a clipboard's number (1, 2, ...)").arg(arguments.first().left(50)));
        request.insert(QStringLiteral("index"), *index);
        // The check above lets a type through for read alone, so paste never sends one.
        if (m_options.type)
            request.insert(QStringLiteral("type"), *m_options.type);
    } else if (command == InstanceProtocol::add) {
        QByteArray text;
        if (arguments.first() == QLatin1StringView("-")) {
            QString problem;
            const std::optional<QByteArray> input = readInput(problem);
            if (!input)
                return wrong(problem);
            text = *input;
        } else {
            text = arguments.first().toUtf8();
            if (text.size() > InstanceProtocol::maxAddBytes)
                return wrong(QStringLiteral("the text is longer than %1 MiB").arg(InstanceProtocol::maxAddBytes >> 20));
        }
        if (text.isEmpty())
            return wrong(QStringLiteral("there is no text to add"));
        // Base64 takes any bytes, also input that is not valid UTF-8, unchanged through a JSON
        // string. Three bytes become four characters, so the request is about a third longer than
        // the text.
        request.insert(QStringLiteral("text"), QString::fromLatin1(text.toBase64()));
    } else if (command == InstanceProtocol::selectSet) {
        request.insert(QStringLiteral("name"), arguments.first());
    } else if (command == InstanceProtocol::search) {
        if (arguments.first().isEmpty())
            return wrong(QStringLiteral("there is nothing to search for"));
        request.insert(QStringLiteral("text"), arguments.first());
    }
    return ask(command, request);
}

int CommandLine::importFile(const QString &path)
{
    // Made absolute here, because a relative path counts from this process's working directory,
    // and the running program may have another.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return ask(QString(InstanceProtocol::importFile), {{QStringLiteral("path"), absolute}});
}

int CommandLine::ask(const QString &command, const QJsonObject &arguments)
{
    if (!m_address)
        return report(command, false, QStringLiteral("there is no private folder for the instance socket"));
    // A paste waits for the keys to be let go and for its pauses.
    const auto timeout = command == InstanceProtocol::paste ? 60s : 10s;
    // request() picks the bare word or the JSON form; the timeout covers the repeated tries after
    // a busy answer as well.
    const InstanceClient::Result result =
        InstanceClient::ask(m_address->socketPath, InstanceProtocol::request(command, arguments), timeout);
    switch (result.status) {
    case InstanceClient::Status::NobodyListens:
        return report(command, false, QStringLiteral("Quillbox is not running on this display."));
    case InstanceClient::Status::OtherUser:
        return report(
            command, false, QStringLiteral("the instance socket belongs to another user; not talking to it."));
    case InstanceClient::Status::Failed:
        return report(command, false, QStringLiteral("Quillbox is running but does not answer."));
    case InstanceClient::Status::Answered:
        break;
    }
    const QByteArray &answer = result.answer;
    // Six characters of prefix come off and the rest is the message. A program that stayed busy to
    // the end of the timeout is reported here too.
    if (answer.startsWith("error "))
        return report(command, false, QString::fromUtf8(answer.mid(6)));
    if (!answer.startsWith("ok "))
        return report(command, false, QStringLiteral("Quillbox gave an answer this program does not know."));
    if (command == InstanceProtocol::quit) {
        // Done once the program has saved and ended, which frees its lock.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        // Tries the lock anew every 50 ms. Any result but HeldByAnother ends the wait, and a
        // program that keeps the lock for 30 seconds turns the answer into a failure.
        while (ProcessLock(m_address->lockPath).acquire() == ProcessLock::Result::HeldByAnother) {
            if (std::chrono::steady_clock::now() >= deadline)
                return report(command, false, QStringLiteral("Quillbox was asked to quit but is still running."));
            std::this_thread::sleep_for(50ms);
        }
    }
    // What follows "ok " is plain text or a JSON object, told apart by its first character.
    const QByteArray body = answer.mid(3);
    if (!body.startsWith('{'))
        return report(command, true, QString::fromUtf8(body));
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Text that fails to parse gives a null document, so broken JSON is caught here too.
    if (!document.isObject())
        return report(command, false, QStringLiteral("Quillbox gave an answer this program does not know."));
    return printAnswer(command, document.object());
}

int CommandLine::printAnswer(const QString &command, const QJsonObject &answer)
{
    // The answer's fields are passed on as they came; command and ok are set last and replace
    // fields of the same names.
    if (m_options.json) {
        QJsonObject object = answer;
        object.insert(QStringLiteral("command"), command);
        object.insert(QStringLiteral("ok"), true);
        write(m_output, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        return 0;
    }
    if (command == InstanceProtocol::list || command == InstanceProtocol::search) {
        // A match names its set: "Work 3: ...".
        QString lines;
        for (const auto &value : answer.value(QLatin1StringView("clipboards")).toArray()) {
            const QJsonObject entry = value.toObject();
            const QString set = entry.value(QLatin1StringView("set")).toString();
            lines += (set.isEmpty() ? QString() : set + QLatin1Char(' ')) + listLine(entry) + QLatin1Char('\n');
        }
        // Without entries this writes nothing, and the status is still 0.
        write(m_output, lines.toUtf8());
    } else if (command == InstanceProtocol::read) {
        // Exactly the clipboard's bytes, for pipes.
        if (answer.contains(QLatin1StringView("data")))
            write(m_output, QByteArray::fromBase64(answer.value(QLatin1StringView("data")).toString().toLatin1()));
        else
            write(m_output, answer.value(QLatin1StringView("text")).toString().toUtf8());
    } else if (command == InstanceProtocol::sets) {
        // The current set is starred and the others are indented to match: "* Work (locked)", "
        // Home".
        QString lines;
        for (const auto &value : answer.value(QLatin1StringView("sets")).toArray()) {
            const QJsonObject set = value.toObject();
            lines += (set.value(QLatin1StringView("current")).toBool() ? QStringLiteral("* ") : QStringLiteral("  ")) +
                set.value(QLatin1StringView("name")).toString() +
                (set.value(QLatin1StringView("locked")).toBool() ? QStringLiteral(" (locked)") : QString()) +
                QLatin1Char('\n');
        }
        write(m_output, lines.toUtf8());
    } else {
        write(m_output, answer.value(QLatin1StringView("message")).toString().toUtf8() + '\n');
    }
    return 0;
}

} // namespace quillbox
