#pragma once

#include <QWidget>

namespace quillbox {

/// The place to drop a grid cell to delete its clipboard. It accepts only
/// drags of grid cells that are not locked, lights up while one hovers over
/// it, and reports the drop; the grid turns that into a delete request.
class GridTrashTarget : public QWidget
{
    Q_OBJECT

public:
    explicit GridTrashTarget(QWidget *parent = nullptr);

    /// The MIME type grid cells are dragged with; its data is the cell index as text.
    static QString cellMimeType();
    /// Whether the drag under way carries a locked cell (refused here).
    void setRefusesDrag(bool refuses) { m_refusesDrag = refuses; }

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void cellDropped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_refusesDrag = false;
    bool m_armed = false;
};

} // namespace quillbox
