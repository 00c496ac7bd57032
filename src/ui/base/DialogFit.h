#pragma once

#include <QString>

class QFont;
class QLabel;
class QMessageBox;
class QWidget;

namespace quillbox {

/// Sizes small windows to what they say. A message box left to itself is as
/// wide as its text up to a narrow limit, so a short message gets a title the
/// window manager cuts ("The key combina…") and a longer one wraps early; a
/// dialog with a wrapping label is as narrow as its buttons, and a sentence
/// of it takes four lines.
class DialogFit
{
public:
    /// Makes \a box wide enough for its title in the window manager's title
    /// bar and for its text's lines, up to a part of the screen; longer lines
    /// wrap there. Call before the box is shown.
    static void fitMessageBox(QMessageBox &box);
    /// Keeps the lines of a wrapping \a label whole up to a part of the
    /// screen, so its dialog grows to them instead of wrapping them.
    static void fitLabel(QLabel &label);
    /// Makes \a window wide enough for its title in the title bar.
    static void fitTitle(QWidget &window);

    /// The width of the longest line of \a text in \a font.
    [[nodiscard]] static int longestLineWidth(const QString &text, const QFont &font);
    /// The widest a message's text runs before it wraps, for a window on \a screenWidth.
    [[nodiscard]] static int widestText(int screenWidth);
};

} // namespace quillbox
