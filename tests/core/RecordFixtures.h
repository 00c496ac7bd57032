#pragma once

#include "core/crypto/DataCipher.h"
#include "core/records/ClipboardEntry.h"
#include "platform/PasteboardTypes.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace quillbox::test {

inline QString str(const char *text)
{
    return QString::fromUtf8(text);
}

/// Encoded image data of the given size and format.
inline QByteArray imageData(int width, int height, const char *format = "png")
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 90));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return data;
}

/// A record that uses every key a set or an exported file can hold.
inline ClipboardEntry everyKeyRecord()
{
    ClipboardEntry entry(AttributedString::fromRtf(str("Grüße"), QByteArrayLiteral("{\\rtf1 Gr\\u252?\\u223?e}")));
    entry.setItems(ClipboardItems(QList<ClipboardItem> {
        ClipboardItem {{PasteboardTypes::Rtf, QByteArrayLiteral("{\\rtf1 x}")},
            {PasteboardTypes::PlainText, QByteArrayLiteral("x")}},
        ClipboardItem {{PasteboardTypes::Png, QByteArray("\x89PNG\0\1", 6)}},
    }));
    entry.setItemsPath(str("/elsewhere/clipboards/Ab3dEf"));
    entry.setToolTipImagePath(QString());
    entry.setToolTipImageData(QByteArrayLiteral("preview"));
    entry.setToolTipImage(QByteArrayLiteral("exported preview"));
    entry.setNoSave(false);
    entry.setMatchType(-2);
    entry.setTextRepresentation(str("/home/u/a.txt"));
    entry.setLabel(str("shopping"));
    entry.setLocked(true);
    entry.setSelected(true);
    entry.setDisplayOnlyAsUnformatted(true);
    entry.setID(42);
    return entry;
}

/// Seals by XOR behind a small header with a key byte and a length, so a
/// wrong key, a cut file or a plain file fails to open, as a real cipher's would.
class FakeCipher : public DataCipher
{
public:
    explicit FakeCipher(char key = 'k')
        : m_key(key)
    { }

    bool failEncrypt = false;

    std::optional<QByteArray> encrypt(const QByteArray &plaintext) const override
    {
        if (failEncrypt)
            return std::nullopt;
        QByteArray sealed = QByteArrayLiteral("SEAL") + m_key + QByteArray::number(plaintext.size()) + ':';
        for (char c : plaintext)
            sealed.append(static_cast<char>(c ^ m_key));
        return sealed;
    }

    std::optional<QByteArray> decrypt(const QByteArray &sealed) const override
    {
        const QByteArray head = QByteArrayLiteral("SEAL") + m_key;
        const qsizetype colon = sealed.indexOf(':');
        if (!sealed.startsWith(head) || colon < 0)
            return std::nullopt;
        bool ok = false;
        const qsizetype size = sealed.mid(head.size(), colon - head.size()).toLongLong(&ok);
        if (!ok || size != sealed.size() - colon - 1)
            return std::nullopt;
        QByteArray plain;
        for (char c : sealed.mid(colon + 1))
            plain.append(static_cast<char>(c ^ m_key));
        return plain;
    }

private:
    char m_key;
};

} // namespace quillbox::test
