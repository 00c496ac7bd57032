/*
 * Tests the help viewer's book, browser and window against a two-page book in a temporary home,
 * then checks the real book's sources. The fixture writes the pages anew for each test, with a
 * file outside the folder and a link to it inside, so the tests can show that paths, resources and
 * clicks stay within the book. The last test uses no fixture: it reads the HTML of the real pages
 * and compares what they refer to with the pages, anchors and image files.
 */
#include "helpviewer/HelpBook.h"

#include "TemporaryHome.h"
#include "TestFiles.h"
#include "help/HelpAnchors.h"
#include "helpviewer/HelpBrowser.h"
#include "helpviewer/HelpViewerWindow.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::test;

namespace {

const QString kBook = QStringLiteral(QUILLBOX_HELP_BOOK_SOURCE);

/// A small book, and a secret beside it that no link may reach.
class SmallBook : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Shares the word Tab with the grid page, but it alone has an ampersand and it lacks the
        // word next; the search test relies on these differences.
        writeFile(folder + QStringLiteral("/index.html"),
            "<html><head><title>Contents</title></head><body><h1 id=\"welcome\">Hello</h1>"
            "<a href=\"grid.html#grid-keys\">keys</a> Tab and &amp; grid</body></html>");
        // One anchor is set with id and one with name, as both forms must be found. Here kbd and
        // p{} occur only as markup and style, and the images point outside the book, one by a
        // relative path and one to the network.
        writeFile(folder + QStringLiteral("/grid.html"),
            "<html><head><title>The grid</title><style>p{}</style></head><body><h1 id=\"grid\">Grid</h1>"
            "<p>Press <kbd>Tab</kbd> to paste the next field.</p><h2 name=\"grid-keys\">Keys</h2>"
            "<img src=\"../secret.txt\"><img src=\"http://example.com/x.png\"></body></html>");
        // The symbolic link made next lies in the folder and has a page's name, so a check of the
        // path's text alone would accept it.
        writeFile(home.filePath(QStringLiteral("secret.txt")), "secret");
        QFile::link(home.filePath(QStringLiteral("secret.txt")), folder + QStringLiteral("/linked.html"));
    }
    // Must stay declared before folder, whose initialiser asks it for a path.
    TemporaryHome home;
    QString folder = home.filePath(QStringLiteral("book"));
};

TEST_F(SmallBook, FindsPagesByAnchorAndNameButNothingOutsideItsFolder)
{
    const HelpBook book(folder);
    // The names come sorted, and linked.html is not among them.
    EXPECT_EQ(book.pages(), (QStringList {QStringLiteral("grid.html"), QStringLiteral("index.html")}));
    EXPECT_EQ(book.title(QStringLiteral("grid.html")), QStringLiteral("The grid"));

    const struct
    {
        const char *anchor;
        const char *page;
    } anchors[] = {
        {"grid", "grid.html"}, {"grid-keys", "grid.html"}, {"welcome", "index.html"}, {"nowhere", ""}, {"", ""}};
    for (const auto &c : anchors)
        EXPECT_EQ(book.pageWithAnchor(QString::fromLatin1(c.anchor)), QString::fromLatin1(c.page)) << c.anchor;

    // page() gives the plain name within the book, or nothing: ./grid.html becomes grid.html,
    // while ../book/../secret.txt passes through the book's folder and still ends outside it.
    const struct
    {
        QString path;
        QString page;
    } paths[] = {{QStringLiteral("grid.html"), QStringLiteral("grid.html")},
        {QStringLiteral("./grid.html"), QStringLiteral("grid.html")}, {QStringLiteral("../secret.txt"), {}},
        {QStringLiteral("../book/../secret.txt"), {}}, {home.filePath(QStringLiteral("secret.txt")), {}},
        {QStringLiteral("linked.html"), {}}, {QStringLiteral("missing.html"), {}}};
    for (const auto &c : paths)
        EXPECT_EQ(book.page(c.path), c.page) << c.path.toStdString();
    // A folder that does not exist gives an empty book.
    EXPECT_TRUE(HelpBook(home.filePath(QStringLiteral("nothing here"))).isEmpty());
}

TEST_F(SmallBook, SearchFindsPagesWithEveryWordTheContentsLast)
{
    const HelpBook book(folder);
    // Keeps the page names in the order of the hits, since that order is part of what is tested.
    const auto pagesFor = [&book](const QString &words) {
        QStringList out;
        for (const HelpBook::Hit &hit : book.search(words))
            out.append(hit.page);
        return out;
    };
    EXPECT_EQ(
        pagesFor(QStringLiteral("tab")), (QStringList {QStringLiteral("grid.html"), QStringLiteral("index.html")}));
    // Case and extra spaces do not count, but both words must be on the page: index.html has Tab
    // and no next, so it drops out.
    EXPECT_EQ(pagesFor(QStringLiteral("  NEXT   tab ")), QStringList {QStringLiteral("grid.html")});
    EXPECT_EQ(pagesFor(QStringLiteral("tab &")), QStringList {QStringLiteral("index.html")}) << "entities decoded";
    EXPECT_TRUE(pagesFor(QStringLiteral("kbd")).isEmpty()) << "tags are not words";
    EXPECT_TRUE(pagesFor(QStringLiteral("p{}")).isEmpty()) << "style sheets are not words";
    // Blank input holds no word to look for and finds nothing, rather than every page.
    EXPECT_TRUE(pagesFor(QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(book.search(QStringLiteral("next")).first().excerpt.contains(QStringLiteral("next field")));
}

TEST_F(SmallBook, TheBrowserLoadsOnlyTheBooksFiles)
{
    // Declared before the browser, which gets a pointer to it, so that it is destroyed after the
    // browser.
    const HelpBook book(folder);
    HelpBrowser browser;
    browser.setBook(&book);
    browser.setSource(book.url(QStringLiteral("grid.html")));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("next field")));
    // These are the two images the grid page names. An invalid QVariant means that the resource
    // was not loaded.
    EXPECT_FALSE(browser.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("../secret.txt"))).isValid());
    EXPECT_FALSE(
        browser.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://example.com/x.png"))).isValid());
    EXPECT_FALSE(browser.loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("linked.html"))).isValid());
    EXPECT_TRUE(browser.loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("index.html"))).isValid());

    // A link out of the book is not followed.
    Q_EMIT browser.anchorClicked(QUrl(QStringLiteral("../secret.txt")));
    // Still the page set at the start, since the click was ignored.
    EXPECT_EQ(book.pageOf(browser.source()), QStringLiteral("grid.html"));
    Q_EMIT browser.anchorClicked(QUrl(QStringLiteral("index.html#welcome")));
    EXPECT_EQ(browser.source().fileName(), QStringLiteral("index.html"));
    EXPECT_EQ(browser.source().fragment(), QStringLiteral("welcome"));
}

TEST_F(SmallBook, TheWindowOpensThePageOfAnAnchorOrTheContents)
{
    HelpViewerWindow window;
    // Each row has the page and the anchor asked for, then what must be shown. An unknown anchor
    // and a page outside the book both fall back to the contents.
    const struct
    {
        QString page;
        QString anchor;
        QString shown;
    } cases[] = {{{}, QStringLiteral("grid-keys"), QStringLiteral("grid.html#grid-keys")},
        {QStringLiteral("grid.html"), {}, QStringLiteral("grid.html")},
        {{}, QStringLiteral("nowhere"), QStringLiteral("index.html")},
        {QStringLiteral("../secret.txt"), {}, QStringLiteral("index.html")}};
    for (const auto &c : cases) {
        window.showRequest(folder, c.page, c.anchor);
        // The expected text is split at the #: grid.html#grid-keys gives the page grid.html and
        // the anchor grid-keys, and without a # the anchor is empty.
        EXPECT_EQ(window.location().toString(),
            window.book()
                ->url(c.shown.section(QLatin1Char('#'), 0, 0), c.shown.section(QLatin1Char('#'), 1))
                .toString())
            << c.anchor.toStdString() << c.page.toStdString();
    }
    // Depends on the order of the cases: the last one left the window on the contents page.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Contents - Quillbox Help"));
    window.showRequest(folder, {}, QStringLiteral("grid"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("The grid - Quillbox Help"));
}

/// The real book: every anchor a help button opens is on a page, every link
/// between pages leads somewhere, and nothing is loaded from the network.
TEST(TheHelpBook, HasEveryAnchorNoBrokenLinkAndNoRemoteResource)
{
    const HelpBook book(kBook);
    // With no pages the loop over them would check nothing, so the test stops here.
    ASSERT_FALSE(book.isEmpty()) << kBook.toStdString();
    // The list is the program's own, so an anchor renamed in the program but not in the book shows
    // up here.
    for (const QLatin1StringView anchor : HelpAnchors::All)
        EXPECT_FALSE(book.pageWithAnchor(QString(anchor)).isEmpty()) << "no page holds the anchor " << anchor.data();

    static const QRegularExpression reference(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    for (const QString &page : book.pages()) {
        const QString html = QString::fromUtf8(readFile(QDir(kBook).filePath(page)));
        // The whole text is searched, so a web address that is merely mentioned in a page fails
        // too.
        EXPECT_FALSE(html.contains(QStringLiteral("http:")) || html.contains(QStringLiteral("https:")))
            << page.toStdString() << " names a remote resource";
        for (auto match = reference.globalMatch(html); match.hasNext();) {
            const QString target = match.next().captured(1);
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            const QString linked = file.isEmpty() ? page : file;
            if (file.endsWith(QLatin1String(".html"))) {
                // Asks for the name back unchanged, so a link must be written in its plain form:
                // ./grid.html would fail, because page() turns it into grid.html.
                EXPECT_EQ(book.page(linked), linked) << page.toStdString() << " links to " << target.toStdString();
                if (!anchor.isEmpty()) {
                    // pageWithAnchor() names one page for an anchor, so an anchor that stood on
                    // two pages would fail for links to the other one.
                    EXPECT_EQ(book.pageWithAnchor(anchor), linked)
                        << page.toStdString() << " -> " << target.toStdString();
                }
            } else if (file.startsWith(QLatin1String("images/"))) {
                // Screenshots are looked up in a folder of their own. mid(7) cuts off the seven
                // characters of images/, so images/a.png is looked for there as a.png.
                const QString shot = QStringLiteral(QUILLBOX_SCREENSHOTS_SOURCE) + QLatin1Char('/') + file.mid(7);
                EXPECT_TRUE(QFileInfo::exists(shot)) << page.toStdString() << " shows " << target.toStdString();
            } else {
                EXPECT_TRUE(QFileInfo::exists(QDir(kBook).filePath(file)))
                    << page.toStdString() << " -> " << target.toStdString();
            }
        }
    }
}

} // namespace
