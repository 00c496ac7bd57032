#pragma once

#include "helpviewer/HelpBook.h"

#include <QMainWindow>

#include <memory>

class QLineEdit;
class QListWidget;

namespace quillbox {

class HelpBrowser;

/// The help viewer's window: the book's pages with back, forward and
/// contents, and a search over the whole book whose hits are listed beside
/// the page.
class HelpViewerWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit HelpViewerWindow(QWidget *parent = nullptr);
    ~HelpViewerWindow() override;

    /// Shows the book in \a folder at \a page (relative to it) or, without
    /// one, at the page holding \a anchor, or its contents page.
    void showRequest(const QString &folder, const QString &page, const QString &anchor);
    /// The page shown, with its anchor as fragment.
    [[nodiscard]] QUrl location() const;
    [[nodiscard]] const HelpBook *book() const { return m_book.get(); }
    /// Lists the pages holding every word of \a words.
    void search(const QString &words);

private:
    void pageChanged();

    std::unique_ptr<HelpBook> m_book;
    HelpBrowser *m_browser = nullptr;
    QLineEdit *m_searchField = nullptr;
    QListWidget *m_hits = nullptr;
    QString m_searchedWords;
};

} // namespace quillbox
