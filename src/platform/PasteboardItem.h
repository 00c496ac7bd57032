#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace quillbox {

/// One item of a pasteboard: its representations in the order the owner
/// offered them, each keyed by a type identifier ("public.utf8-plain-text",
/// "public.png", or an unknown MIME type under its own name).
///
/// Order is kept because capture records types in the order the pasteboard
/// lists them and writing back should offer them in the same order.
class PasteboardItem
{
public:
    using Representation = std::pair<QString, QByteArray>;

    PasteboardItem() = default;
    PasteboardItem(std::initializer_list<Representation> representations);

    /// Sets the data of \a type, replacing an earlier value but keeping its place.
    void setData(const QString &type, const QByteArray &data);
    [[nodiscard]] QByteArray data(const QString &type) const;
    [[nodiscard]] bool hasType(const QString &type) const;

    [[nodiscard]] QList<QString> types() const;
    [[nodiscard]] const QList<Representation> &representations() const { return m_representations; }
    [[nodiscard]] bool isEmpty() const { return m_representations.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return m_representations.size(); }

    friend bool operator==(const PasteboardItem &, const PasteboardItem &) = default;

private:
    QList<Representation> m_representations;
};

} // namespace quillbox
