#pragma once

#include "platform/PasteboardItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

/// The one table between the program's type identifiers and the targets
/// (MIME types and X atoms) of an X11 selection, and the rules that turn a
/// selection's targets into pasteboard items and back.
///
/// X11 has one item per selection. Reading, a file list (text/uri-list, or
/// x-special/gnome-copied-files when no uri-list is offered) becomes one
/// item per URL: a file URL gives "public.file-url" (the URL) and
/// "NSFilenamesPboardType" (the local path, UTF-8), any other URL gives
/// "public.url". The first item also carries every other representation,
/// at the place the owner listed it. Writing does the reverse: the URLs of
/// all items become one uri-list, plain texts of several items are joined
/// by newlines, and for any other type the first item that has it wins.
/// A file list without any plain text is offered as text too, its paths
/// one a line, for the editors and terminals that paste only text.
///
/// Targets without '/' or '.' are X-internal (TARGETS, MULTIPLE, SAVE_TARGETS,
/// COMPOUND_TEXT, ...) and are never read, except the ones in the table.
/// Skipped as duplicates an owner renders on demand: Qt's and GTK's private
/// forms, text in other charsets, and every other image format when PNG is
/// offered (toolkits offer a dozen encodings of one picture).
class X11TypeMap
{
public:
    /// One type to read: the targets that can give it, best first.
    struct ReadRequest
    {
        QString type;
        QList<QByteArray> targets;
        friend bool operator==(const ReadRequest &, const ReadRequest &) = default;
    };

    /// One target to serve when we own the selection.
    struct Offer
    {
        QByteArray target;
        QByteArray data;
        /// Made up from other types for readers that take only those (a
        /// file list's paths as text); no part of what was written.
        bool derived = false;
        friend bool operator==(const Offer &, const Offer &) = default;
    };

    /// Which targets to convert, one request per type, in the order the
    /// owner listed them (a type sits where its first target was listed).
    [[nodiscard]] static QList<ReadRequest> planRead(const QList<QByteArray> &targets);

    /// The data of \a type from the bytes an owner gave for \a target, whose
    /// property had the type \a propertyType; std::nullopt when unusable
    /// (for example COMPOUND_TEXT given for TEXT).
    [[nodiscard]] static std::optional<QByteArray> decode(
        const QString &type, const QByteArray &target, const QByteArray &propertyType, const QByteArray &bytes);

    /// The items for representations read in order; a file list (under
    /// "public.file-url", as decode() gives it) is split into one item per URL.
    [[nodiscard]] static QList<PasteboardItem> itemsFromRepresentations(
        const QList<PasteboardItem::Representation> &representations);

    /// The targets to offer for \a items, in the order of their types.
    [[nodiscard]] static QList<Offer> offersFor(const QList<PasteboardItem> &items);
};

} // namespace quillbox
