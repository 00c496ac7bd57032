/*
 * Writes and reads the lines both ends of the instance socket exchange. A request is a bare word
 * or a JSON object: request() picks the form, and parse() accepts both, checking length, bytes,
 * command and arguments in that order and returning the first problem as text. Answers from ok(),
 * error() and busy() are one line each, closed by a newline.
 */
#include "app/instance/InstanceProtocol.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include <algorithm>

namespace quillbox {

namespace {

// Each argument a command takes, and the JSON kind it must have.
struct Argument
{
    QLatin1StringView command;
    QLatin1StringView name;
    QJsonValue::Type type;
    bool required;
};

// sets has no row, so each argument given to it is refused. JSON numbers are of the kind Double;
// their range is not checked here.
constexpr Argument kArguments[] = {
    {InstanceProtocol::list, QLatin1StringView("set"), QJsonValue::String, false},
    {InstanceProtocol::read, QLatin1StringView("index"), QJsonValue::Double, true},
    {InstanceProtocol::read, QLatin1StringView("type"), QJsonValue::String, false},
    {InstanceProtocol::add, QLatin1StringView("text"), QJsonValue::String, true},
    {InstanceProtocol::paste, QLatin1StringView("index"), QJsonValue::Double, true},
    {InstanceProtocol::selectSet, QLatin1StringView("name"), QJsonValue::String, true},
    {InstanceProtocol::importFile, QLatin1StringView("path"), QJsonValue::String, true},
    {InstanceProtocol::search, QLatin1StringView("text"), QJsonValue::String, true},
};

QString checkArguments(const QString &command, const QJsonObject &object)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key() == QLatin1StringView("command"))
            continue;
        // Command and name must both match: "text" is known for add but not for read.
        const auto known = std::find_if(std::begin(kArguments), std::end(kArguments),
            [&](const Argument &a) { return a.command == command && a.name == it.key(); });
        if (known == std::end(kArguments))
            return QStringLiteral("%1 takes no argument \"%2\"").arg(command, it.key().left(64));
        if (it.value().type() != known->type)
            return QStringLiteral("the argument \"%1\" of %2 has the wrong kind").arg(it.key(), command);
    }
    for (const Argument &argument : kArguments) {
        if (argument.command == command && argument.required && !object.contains(argument.name))
            return QStringLiteral("%1 needs the argument \"%2\"").arg(command, argument.name);
    }
    return {};
}

} // namespace

// activate and importFile are left out: parse() takes them, but CommandLine::run() refuses them as
// commands.
bool InstanceProtocol::isUserCommand(const QString &word)
{
    return word == show || word == quit || takesArguments(word);
}

// Tells which commands travel as JSON; sets is among them although it has no arguments.
bool InstanceProtocol::takesArguments(const QString &word)
{
    return word == list || word == read || word == add || word == paste || word == sets || word == selectSet ||
        word == search;
}

InstanceProtocol::Request InstanceProtocol::parse(const QByteArray &line)
{
    if (line.size() > maxBytesFor(line))
        return {{}, {}, QStringLiteral("the request is too long")};
    // Tabs and other control bytes are refused; bytes from 0x80 up pass and are left to the UTF-8
    // check.
    const bool printable = std::all_of(line.cbegin(), line.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte != 0x7f;
    });
    // Stateless makes a sequence cut off at the end an error. Decoding happens on the conversion
    // to QString, so hasError() is asked after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(line);
    if (!printable || decoder.hasError())
        return {{}, {}, QStringLiteral("the request is not a line of text")};
    if (!text.startsWith(QLatin1Char('{'))) {
        const QString command = text.trimmed();
        if (command != activate && command != show && command != quit)
            return {{}, {}, QStringLiteral("unknown command: %1").arg(command.left(64))};
        return {command, {}, {}};
    }
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {{}, {}, QStringLiteral("the request is not a JSON object")};
    const QJsonObject object = document.object();
    const QString command = object.value(QLatin1StringView("command")).toString();
    // A missing command, or one that is not a string, is empty and refused here.
    if (command != importFile && !takesArguments(command))
        return {{}, {}, QStringLiteral("unknown command: %1").arg(command.left(64))};
    if (const QString problem = checkArguments(command, object); !problem.isEmpty())
        return {{}, {}, problem};
    return {command, object, {}};
}

QByteArray InstanceProtocol::request(const QString &command, QJsonObject arguments)
{
    if (!takesArguments(command) && command != importFile)
        return command.toUtf8();
    // For read with index 3 this gives {"command":"read","index":3}; InstanceClient adds the
    // newline.
    arguments.insert(QStringLiteral("command"), command);
    return QJsonDocument(arguments).toJson(QJsonDocument::Compact);
}

QByteArray InstanceProtocol::ok(const QJsonObject &object)
{
    return "ok " + QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray InstanceProtocol::error(const QString &text)
{
    // One line whatever the text says.
    QString line = text;
    // A newline inside the text would end the answer early for the reader.
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return "error " + line.toUtf8() + '\n';
}

QByteArray InstanceProtocol::busy()
{
    // InstanceClient::ask() knows a busy answer by this exact text, so both ends must use the same
    // wording.
    return error(QStringLiteral("Quillbox is busy: too many connections at once. Try again in a moment."));
}

} // namespace quillbox
