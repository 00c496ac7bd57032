#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quillbox {

/// A help book: the HTML pages of one folder, their titles, anchors and
/// words. Only regular files inside the folder count, so a page name or a
/// link read from anywhere never reaches outside it; the number and size of
/// pages are bounded.
class HelpBook
{
public:
    static constexpr int MaxPages = 200;
    static constexpr qint64 MaxPageSize = qint64 {2} << 20;
    /// What all pages together may hold; pages beyond it are left out.
    static constexpr qint64 MaxBookSize = qint64 {16} << 20;
    static constexpr QLatin1StringView ContentsPage {"index.html"};

    /// Reads the pages of \a folder; a folder that does not exist makes an empty book.
    explicit HelpBook(const QString &folder);

    [[nodiscard]] bool isEmpty() const { return m_pages.isEmpty(); }
    /// The folder as the book resolved it (links followed); empty when there is none.
    [[nodiscard]] const QString &folder() const { return m_folder; }
    /// The page names, relative to the folder, in name order.
    [[nodiscard]] QStringList pages() const;
    [[nodiscard]] QString title(const QString &page) const;
    /// The page that holds \a anchor (an id or a name); empty when none does.
    [[nodiscard]] QString pageWithAnchor(const QString &anchor) const;
    /// The page \a relativePath names, when it is a page of the book; else empty.
    [[nodiscard]] QString page(const QString &relativePath) const;
    /// Whether \a path lies inside the book's folder, links resolved.
    [[nodiscard]] bool contains(const QString &path) const;
    /// The file URL of \a page with \a anchor as its fragment.
    [[nodiscard]] QUrl url(const QString &page, const QString &anchor = {}) const;
    /// The page a URL of the book points at, or empty.
    [[nodiscard]] QString pageOf(const QUrl &url) const;

    struct Hit
    {
        QString page;
        QString title;
        QString excerpt; ///< the text around the first word found
    };
    /// The pages holding every word of \a words, without case; the contents
    /// page last, since it names everything.
    [[nodiscard]] QList<Hit> search(const QString &words) const;

    /// The readable text of an HTML page: tags and scripts left out,
    /// entities of the book's own use decoded, white space folded.
    [[nodiscard]] static QString plainText(const QString &html);

private:
    struct Page
    {
        QString title;
        QString text;
        QStringList anchors;
    };
    QString m_folder;
    QHash<QString, Page> m_pages;
};

} // namespace quillbox
