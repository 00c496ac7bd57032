#pragma once

#include <QTextEdit>

namespace quillbox {

/// The text of the clipboard found, read-only: a click chooses "Paste", a
/// right click asks for its function menu.
class FoundTextView final : public QTextEdit
{
    Q_OBJECT
public:
    explicit FoundTextView(QWidget *parent = nullptr);

    /// Those of the clipboard shown; its function menu depends on them.
    int matchType = 0;
    bool locked = false;

Q_SIGNALS:
    void pasteRequested();
    void menuRequested(QPoint globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

} // namespace quillbox
