#pragma once

#include <QByteArray>
#include <QtEndian>

namespace quillbox {

/// The head of a CBOR data item (RFC 8949, 3): its major type and its
/// argument in the shortest form, as every CBOR encoder writes it. Lets a
/// large string or byte string be written straight into its place.
namespace CborHead {

enum Major : quint8 { ByteString = 2, TextString = 3, Array = 4, Map = 5 };

/// The length of the head of an item whose argument is \a argument.
constexpr qsizetype size(quint64 argument)
{
    return argument < 24 ? 1 : argument <= 0xff ? 2 : argument <= 0xffff ? 3 : argument <= 0xffffffffu ? 5 : 9;
}

inline void append(QByteArray &out, Major major, quint64 argument)
{
    const auto initial = static_cast<char>(major << 5);
    if (argument < 24) {
        out.append(static_cast<char>(initial | static_cast<char>(argument)));
        return;
    }
    const auto big = [&out](auto value) {
        const auto be = qToBigEndian(value);
        out.append(reinterpret_cast<const char *>(&be), sizeof be);
    };
    if (argument <= 0xff) {
        out.append(static_cast<char>(initial | 24));
        out.append(static_cast<char>(argument));
    } else if (argument <= 0xffff) {
        out.append(static_cast<char>(initial | 25));
        big(static_cast<quint16>(argument));
    } else if (argument <= 0xffffffffu) {
        out.append(static_cast<char>(initial | 26));
        big(static_cast<quint32>(argument));
    } else {
        out.append(static_cast<char>(initial | 27));
        big(argument);
    }
}

} // namespace CborHead

} // namespace quillbox
