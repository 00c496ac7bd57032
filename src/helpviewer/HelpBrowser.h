#pragma once

#include <QTextBrowser>

namespace quillbox {

class HelpBook;

/// Shows the pages of a help book. It loads nothing but the book's own
/// files: a link or picture outside the book's folder, or on the network,
/// shows nothing, and a web or mail link goes to the desktop's program for it.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);

    /// The book whose files may be loaded; it outlives the browser's use of it.
    void setBook(const HelpBook *book) { m_book = book; }

    QVariant loadResource(int type, const QUrl &name) override;

Q_SIGNALS:
    /// A link that leaves the book: the caller hands it to the desktop.
    void externalLinkClicked(const QUrl &url);
    /// A page was shown, whether or not its address changed (an anchor of
    /// the same page, back and forward); QTextBrowser::sourceChanged misses some.
    void pageShown();

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;

private:
    void followLink(const QUrl &link);

    const HelpBook *m_book = nullptr;
};

} // namespace quillbox
