#pragma once

#include <QLabel>

namespace quillbox {

/// The picture of an image clipboard found: a click chooses "Paste", a right
/// click asks for its function menu.
class FoundImageView final : public QLabel
{
    Q_OBJECT
public:
    explicit FoundImageView(QWidget *parent = nullptr);

Q_SIGNALS:
    void pasteRequested();
    void menuRequested(QPoint globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

} // namespace quillbox
