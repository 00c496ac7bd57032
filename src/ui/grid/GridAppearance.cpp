/*
 * Builds the grid's default colours and fonts and picks a cell's background from them. The fonts
 * are read from the running QApplication, so standard() has to be called after that object exists.
 */
#include "ui/grid/GridAppearance.h"

#include <QApplication>
#include <QToolTip>

namespace quillbox {

GridAppearance GridAppearance::standard()
{
    GridAppearance a;
    a.gUnlockedBackgroundColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    a.gLockedBackgroundColor = QColor::fromCmykF(0.0f, 0.11f, 0.07f, 0.0f);
    a.gDarkGrayBackgroundColor = QColor::fromRgbF(0.7f, 0.7f, 0.7f);
    // The dark grey and grey of the system palette.
    a.darkLockedBackgroundColor = QColor::fromRgbF(0.333f, 0.333f, 0.333f);
    a.darkUnlockedBackgroundColor = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    a.searchFoundHighlightColor = QColor(Qt::red);
    a.searchTargetHighlightColor = QColor(255, 149, 0);
    a.selectedFrameColor = QColor(52, 199, 89);
    a.frameColor = QColor::fromRgbF(0.667f, 0.667f, 0.667f);
    a.textColor = QColor(Qt::black);
    a.darkTextColor = QColor(Qt::white);
    a.gLabelAttributes.background = QColor(52, 199, 89);
    a.gLabelAttributes.foreground = QColor::fromRgbF(0.0f, 0.0f, 1.0f);
    a.gLabelAttributes.font = QToolTip::font();
    // A notch below the application font, so that a cell shows a line more.
    a.cellFont = QApplication::font();
    // pointSizeF() is -1 for a font sized in pixels, which then stays unscaled. A 10 point font
    // becomes 9 points.
    if (a.cellFont.pointSizeF() > 0)
        a.cellFont.setPointSizeF(a.cellFont.pointSizeF() * 0.9);
    return a;
}

// PasteItem::displayLock stores the returned colour, so after gDarkMode changes a cell takes its
// new background at its next displayLock call.
QColor GridAppearance::backgroundColor(bool locked) const
{
    if (gDarkMode)
        return locked ? darkLockedBackgroundColor : darkUnlockedBackgroundColor;
    return locked ? gLockedBackgroundColor : gUnlockedBackgroundColor;
}

} // namespace quillbox
