/*
 * Reads a folder of HTML pages into memory once, then answers lookups by page, anchor, URL and
 * search words from that index. The constructor stores each page's title, plain text and anchors
 * under its path relative to the canonical book folder. Paths and URLs coming from outside are
 * reduced to that same form, so they can be checked against the index. If the folder is missing,
 * the index stays empty and the lookups find nothing.
 */
#include "helpviewer/HelpBook.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace quillbox {

namespace {

QString decodeEntities(QString text)
{
    // "&amp;" must stay last: "&amp;lt;" then becomes the text "&lt;", whereas decoding it first
    // would turn it into "<".
    static const std::pair<const char *, const char *> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
        {"&#39;", "'"}, {"&nbsp;", " "}, {"&mdash;", "\u2014"}, {"&ndash;", "\u2013"}, {"&hellip;", "\u2026"},
        {"&rarr;", "\u2192"}, {"&amp;", "&"}};
    for (const auto &[entity, character] : entities)
        text.replace(QLatin1String(entity), QString::fromUtf8(character));
    return text;
}

} // namespace

HelpBook::HelpBook(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return;
    // contains() compares canonical paths with this prefix, so the folder must be canonical too,
    // with symbolic links resolved.
    m_folder = info.canonicalFilePath();
    static const QRegularExpression titleExpression(QStringLiteral("<title>(.*?)</title>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Takes id and name attributes alike, with values in double quotes.
    static const QRegularExpression anchorExpression(
        QStringLiteral("\\b(?:id|name)\\s*=\\s*\"([^\"]+)\""), QRegularExpression::CaseInsensitiveOption);

    QDirIterator it(m_folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    qint64 total = 0;
    while (it.hasNext() && m_pages.size() < MaxPages) {
        const QString path = it.next();
        const QFileInfo file = it.fileInfo();
        // Skips symbolic links, files that resolve outside the book, pages over the size limit and
        // pages that would take the book over its total. A smaller page later in the walk can
        // still fit.
        if (file.isSymLink() || !contains(path) || file.size() > MaxPageSize || total + file.size() > MaxBookSize)
            continue;
        total += file.size();
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(in.read(MaxPageSize));
        Page page;
        page.title = decodeEntities(titleExpression.match(html).captured(1).simplified());
        page.text = plainText(html);
        for (auto match = anchorExpression.globalMatch(html); match.hasNext();)
            page.anchors.append(match.next().captured(1));
        m_pages.insert(QDir(m_folder).relativeFilePath(path), page);
    }
}

QStringList HelpBook::pages() const
{
    QStringList names = m_pages.keys();
    // Sorted names give search results and anchor lookups a fixed order; if two pages hold the
    // same anchor, the first by name wins.
    names.sort();
    return names;
}

QString HelpBook::title(const QString &page) const
{
    return m_pages.value(page).title;
}

QString HelpBook::pageWithAnchor(const QString &anchor) const
{
    if (anchor.isEmpty())
        return {};
    for (const QString &name : pages()) {
        if (m_pages.value(name).anchors.contains(anchor))
            return name;
    }
    return {};
}

QString HelpBook::page(const QString &relativePath) const
{
    if (m_folder.isEmpty() || relativePath.isEmpty() || QDir::isAbsolutePath(relativePath))
        return {};
    const QString path = QDir(m_folder).filePath(relativePath);
    if (!contains(path))
        return {};
    // Going through the canonical path gives each file one name, so "a/../index.html" finds
    // "index.html" when the folder "a" exists. A file that was not indexed yields an empty name.
    const QString name = QDir(m_folder).relativeFilePath(QFileInfo(path).canonicalFilePath());
    return m_pages.contains(name) ? name : QString();
}

bool HelpBook::contains(const QString &path) const
{
    if (m_folder.isEmpty())
        return false;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty for a file that does not exist. The added slash keeps a sibling
    // out: with the book in "/x/help", "/x/help2/a.html" does not match.
    return !canonical.isEmpty() && canonical.startsWith(m_folder + QLatin1Char('/'));
}

QUrl HelpBook::url(const QString &page, const QString &anchor) const
{
    QUrl url = QUrl::fromLocalFile(QDir(m_folder).filePath(page));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

QString HelpBook::pageOf(const QUrl &url) const
{
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    // The fragment is not part of the local path, so a URL with an anchor gives the same page as
    // one without.
    return contains(path) ? page(QDir(m_folder).relativeFilePath(QFileInfo(path).canonicalFilePath())) : QString();
}

QList<HelpBook::Hit> HelpBook::search(const QString &words) const
{
    const QStringList wanted = words.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Hit> hits;
    if (wanted.isEmpty())
        return hits;
    for (const QString &name : pages()) {
        const Page &page = m_pages[name];
        const QString haystack = page.title + QLatin1Char(' ') + page.text;
        // Every word has to occur somewhere in the title or text, in any order and as part of a
        // longer word too.
        const bool all = std::all_of(wanted.cbegin(), wanted.cend(),
            [&haystack](const QString &word) { return haystack.contains(word, Qt::CaseInsensitive); });
        if (!all)
            continue;
        const qsizetype at = page.text.indexOf(wanted.first(), 0, Qt::CaseInsensitive);
        const qsizetype from = std::max<qsizetype>(0, at - 40);
        // The excerpt surrounds the first word's first occurrence: found at 100, it covers 120
        // characters from 60; found at 10, it starts at 0. If the word is in the title alone, the
        // page's first 80 characters serve instead.
        QString excerpt = at < 0 ? page.text.left(80) : page.text.mid(from, 120);
        hits.append({name, page.title, excerpt.simplified()});
    }
    // Moves the contents page behind the other hits, which keep their order by name.
    std::stable_partition(hits.begin(), hits.end(), [](const Hit &hit) { return hit.page != ContentsPage; });
    return hits;
}

QString HelpBook::plainText(const QString &html)
{
    // The back reference makes an element end at its own closing tag. The title goes too, since it
    // is kept separately and search() adds it back.
    static const QRegularExpression hidden(QStringLiteral("<(script|style|title)\\b.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    // The order matters: hidden elements go while their tags still mark them, and entities are
    // decoded after the tags are gone, so "&lt;b&gt;" survives as the visible text "<b>".
    text.remove(hidden);
    // A space in place of each tag keeps neighbouring words apart: "<p>one</p><p>two</p>" becomes
    // "one two".
    text.replace(tag, QStringLiteral(" "));
    return decodeEntities(text).simplified();
}

} // namespace quillbox
