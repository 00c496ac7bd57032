#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace quillbox {

/// How a cell's hover preview is cut, fitted and placed, without widgets.
class ToolTipText
{
public:
    /// The budget of characters the first layout tries.
    static constexpr qsizetype kFirstBudget = 10000;
    /// The gap between the mouse and the preview.
    static constexpr int kMouseGap = 3;

    /// The preview's text for a budget of \a budget characters: \a text cut so
    /// that it and \a note fit the budget, then a line end and the note; the
    /// note alone when no text is left.
    [[nodiscard]] static QString previewString(const QString &text, const QString &note, qsizetype budget);
    /// The part of \a text the preview shows for a budget of \a budget characters.
    [[nodiscard]] static QString cutText(const QString &text, const QString &note, qsizetype budget);

    struct Fitted
    {
        qsizetype budget = 0;
        QSize size;
    };
    /// Shrinks the budget in proportion to the excess height until the laid
    /// out preview (\a measure gives its size for a budget) is no taller than
    /// \a maxHeight. A note taller than the screen on its own ends the search
    /// at a budget of 0.
    [[nodiscard]] static Fitted fit(int maxHeight, const std::function<QSize(qsizetype budget)> &measure);

    /// The widest the preview may be with the mouse at \a mouse on the screen
    /// area \a visible: the room on the wider side of the mouse, or the whole
    /// width for a large image.
    [[nodiscard]] static int maxWidth(QPoint mouse, const QRect &visible, bool largeImage);
    /// Where a preview of \a size goes: beside the mouse on the side with more
    /// room, moved up as far as it would run past the bottom; a large image
    /// centred on the screen area.
    [[nodiscard]] static QRect place(QPoint mouse, QSize size, const QRect &visible, bool largeImage);
};

} // namespace quillbox
