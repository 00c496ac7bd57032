/*
 * Keeps a text browser inside one help book. Clicks arrive at followLink, which emits web and mail
 * links, opens the book's pages through setSource and logs the rest, while the files a page needs
 * come through loadResource. Until setBook has been called, both refuse local files.
 */
#include "helpviewer/HelpBrowser.h"

#include "helpviewer/HelpBook.h"
#include "helpviewer/HelpViewerLog.h"

#include <QFile>

namespace quillbox {

HelpBrowser::HelpBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    // With Qt's own link handling off, a click only emits anchorClicked, so followLink alone
    // decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    const QUrl url = source().resolved(name);
    if (m_book == nullptr || !url.isLocalFile() || !m_book->contains(url.toLocalFile())) {
        qCInfo(lcHelpViewer) << "not loading" << name << ": it is not a file of the help book";
        return {};
    }
    QFile file(url.toLocalFile());
    // The cap is 4 * 2 MiB = 8 MiB, tested before readAll takes the file into memory.
    if (file.size() > HelpBook::MaxPageSize * 4 || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(bytes);
    return bytes;
}

void HelpBrowser::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    // The base call comes first, so source() is already the new address when pageShown is handled.
    QTextBrowser::doSetSource(name, type);
    Q_EMIT pageShown();
}

void HelpBrowser::followLink(const QUrl &link)
{
    const QUrl url = source().resolved(link);
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        Q_EMIT externalLinkClicked(url);
        return;
    }
    if (url.isLocalFile() && m_book != nullptr && !m_book->pageOf(url).isEmpty()) {
        setSource(url);
        return;
    }
    qCInfo(lcHelpViewer) << "not following" << link << ": it leads out of the help book";
}

} // namespace quillbox
