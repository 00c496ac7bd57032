#pragma once

#include <QTextDocument>

namespace quillbox {

/// A text document for HTML that came from outside (the clipboard, the
/// store): it never loads a resource the HTML names. A plain QTextDocument
/// reads images and style sheets from any local path, so a copied
/// `<img src="file:///dev/zero">` or a style sheet linked to a named pipe
/// would exhaust memory or hang whoever lays it out. Images show as a blank
/// pixel and style sheets as empty; nothing is read or even opened.
///
/// Every view that lays out clipboard HTML (cells, previews, search,
/// notes, print) uses this class rather than QTextDocument.
class OfflineTextDocument final : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace quillbox
