#pragma once

#include <QColor>
#include <QFont>

namespace quillbox {

/// How grid cells are painted: the colours made once at start-up and the
/// switches that change every cell at once. The grid owns one and its cells
/// read it while painting, so changing a switch is one assignment and a repaint.
struct GridAppearance
{
    /// Text and background of a cell's label.
    struct LabelAttributes
    {
        QColor background;
        QColor foreground;
        QFont font;
    };

    QColor gUnlockedBackgroundColor; ///< light grey (white 0.9)
    QColor gLockedBackgroundColor; ///< pale rose (CMYK 0, 0.11, 0.07, 0)
    QColor gDarkGrayBackgroundColor; ///< white 0.7
    QColor darkLockedBackgroundColor;
    QColor darkUnlockedBackgroundColor;
    QColor searchFoundHighlightColor; ///< a cell whose text or label holds the search text
    QColor searchTargetHighlightColor; ///< the clipboard search asked the grid to show
    QColor selectedFrameColor; ///< a selected cell in select mode
    QColor frameColor; ///< every other cell without a highlight
    QColor textColor;
    QColor darkTextColor;
    LabelAttributes gLabelAttributes;
    QFont cellFont;

    bool gDarkMode = false;
    /// Digit, recognition mark, lock and label on modern cells; classic cells always show them.
    bool gShowGridAdornments = true;
    bool gSelectMode = false;

    /// The colours above with the fonts of the running application.
    [[nodiscard]] static GridAppearance standard();

    /// The background of a cell showing or not showing a lock.
    [[nodiscard]] QColor backgroundColor(bool locked) const;
    /// The frame of a hovered cell and the insertion bar: white in dark mode, else black.
    [[nodiscard]] QColor contrastColor() const { return gDarkMode ? QColor(Qt::white) : QColor(Qt::black); }
};

} // namespace quillbox
