/*
 * Builds the viewer's window around one HelpBook, which the window owns and the browser only
 * points to. showRequest picks the book and the page; search fills the hit list, and activating a
 * hit loads its page in the browser. Each page shown comes back through pageShown to pageChanged,
 * which sets the window title. The browser's pointer therefore has to be changed whenever the book
 * is replaced.
 */
#include "helpviewer/HelpViewerWindow.h"

#include "helpviewer/HelpBrowser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>

namespace quillbox {

// Starts with a book of no folder, so m_book is never null and the slots can use it before the
// first showRequest.
HelpViewerWindow::HelpViewerWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_book(std::make_unique<HelpBook>(QString()))
{
    setObjectName(QStringLiteral("helpViewerWindow"));
    setWindowTitle(tr("Quillbox Help"));
    resize(900, 680);

    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setBook(m_book.get());
    connect(
        m_browser, &HelpBrowser::externalLinkClicked, this, [](const QUrl &url) { QDesktopServices::openUrl(url); });
    connect(m_browser, &HelpBrowser::pageShown, this, &HelpViewerWindow::pageChanged);

    m_hits = new QListWidget(this);
    m_hits->setObjectName(QStringLiteral("searchHits"));
    m_hits->setWordWrap(true);
    m_hits->hide();
    connect(m_hits, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // The words come from the search that made the list, not from the field, which may have
        // been edited since. For "  save file", simplified() and section() give "save".
        m_browser->setSource(m_book->url(item->data(Qt::UserRole).toString()));
        // The first place of the first word, so the reader sees why the page was found.
        const QString first = m_searchedWords.simplified().section(QLatin1Char(' '), 0, 0);
        if (!first.isEmpty())
            m_browser->find(first);
    });
    connect(m_hits, &QListWidget::itemClicked, m_hits, &QListWidget::itemActivated);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_hits);
    splitter->addWidget(m_browser);
    // Index 1 is the browser; the hit list keeps factor 0, so extra width goes to the page.
    splitter->setStretchFactor(1, 3);
    setCentralWidget(splitter);

    QToolBar *bar = addToolBar(tr("Navigation"));
    bar->setMovable(false);
    QAction *back =
        bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"), m_browser, &QTextBrowser::backward);
    QAction *forward = bar->addAction(
        style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"), m_browser, &QTextBrowser::forward);
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    // There is no history yet; the two availability signals below switch the buttons from here on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("Contents"), this,
        [this] { m_browser->setSource(m_book->url(QString(HelpBook::ContentsPage))); });
    auto *spacer = new QWidget(bar);
    // The expanding empty widget takes the free width and pushes the search field to the far end
    // of the bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    m_searchField = new QLineEdit(bar);
    m_searchField->setObjectName(QStringLiteral("helpSearchField"));
    m_searchField->setPlaceholderText(tr("Search the help"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMaximumWidth(260);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { search(m_searchField->text()); });
    // Emptying the field, by its clear button or by hand, hides the hits at once; other edits wait
    // for Return.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            search(QString());
    });
    bar->addWidget(m_searchField);
    QAction *find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, m_searchField, [this] { m_searchField->setFocus(Qt::ShortcutFocusReason); });
    // The action is in no menu or bar, so it must be added to the window for its shortcut to work.
    addAction(find);
}

HelpViewerWindow::~HelpViewerWindow() = default;

void HelpViewerWindow::showRequest(const QString &folder, const QString &page, const QString &anchor)
{
    // Canonical paths are compared, so the same folder reached through a link keeps the book, the
    // history and the hits. An empty folder() means no book was found before, and the folder is
    // read again.
    if (m_book->folder().isEmpty() || QFileInfo(folder).canonicalFilePath() != m_book->folder()) {
        auto book = std::make_unique<HelpBook>(folder);
        // The browser gets the new book before the assignment below destroys the old one, so its
        // pointer never dangles.
        m_browser->setBook(book.get());
        m_browser->clearHistory();
        m_book = std::move(book);
        // Old hits carry page names of the previous book, so they are cleared.
        search(QString());
    }
    QString shown = m_book->page(page);
    if (shown.isEmpty())
        shown = m_book->pageWithAnchor(anchor);
    if (shown.isEmpty())
        shown = m_book->page(QString(HelpBook::ContentsPage));
    if (shown.isEmpty()) {
        // The folder name is put into HTML, so characters such as "<" in it are escaped to show as
        // text.
        m_browser->setHtml(tr("<p>The help book cannot be found in <b>%1</b>.</p>").arg(folder.toHtmlEscaped()));
        return;
    }
    // The anchor is used only if the shown page is the one found for it: asked for page a.html
    // with an anchor found in b.html, a.html opens without a fragment.
    m_browser->setSource(m_book->url(shown, m_book->pageWithAnchor(anchor) == shown ? anchor : QString()));
}

QUrl HelpViewerWindow::location() const
{
    return m_browser->source();
}

void HelpViewerWindow::search(const QString &words)
{
    m_searchedWords = words;
    m_hits->clear();
    if (words.simplified().isEmpty()) {
        m_hits->hide();
        return;
    }
    const QList<HelpBook::Hit> hits = m_book->search(words);
    for (const HelpBook::Hit &hit : hits) {
        // Passing m_hits as parent appends the item and makes the list its owner, so clear()
        // deletes it.
        auto *item = new QListWidgetItem(hit.title + QLatin1Char('\n') + hit.excerpt, m_hits);
        item->setData(Qt::UserRole, hit.page);
    }
    if (hits.isEmpty())
        new QListWidgetItem(tr("Nothing found for \"%1\".").arg(words.simplified()), m_hits);
    m_hits->show();
}

void HelpViewerWindow::pageChanged()
{
    const QString title = m_book->title(m_book->pageOf(m_browser->source()));
    setWindowTitle(title.isEmpty() ? tr("Quillbox Help") : title + tr(" - Quillbox Help"));
}

} // namespace quillbox
