#include "app/instance/InstanceProtocol.h"

#include <QStringDecoder>

#include <algorithm>

namespace quillbox {

InstanceProtocol::Request InstanceProtocol::parse(const QByteArray &line)
{
    if (line.size() > maxRequestBytes)
        return {{}, QStringLiteral("the request is too long")};
    const bool printable = std::all_of(line.cbegin(), line.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte != 0x7f;
    });
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(line);
    if (!printable || decoder.hasError())
        return {{}, QStringLiteral("the request is not a line of text")};
    const QString command = text.trimmed();
    if (command != activate && !isUserCommand(command))
        return {{}, QStringLiteral("unknown command: %1").arg(command.left(64))};
    return {command, {}};
}

} // namespace quillbox
