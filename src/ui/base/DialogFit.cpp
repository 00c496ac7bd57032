#include "ui/base/DialogFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace quillbox {

namespace {

// What a title bar holds beside the title: the window's icon and its
// buttons, and the space between them.
constexpr int kTitleBarReserve = 160;
// What a message box holds beside its text: the icon and the margins.
constexpr int kMessageBoxReserve = 110;

int screenWidthOf(const QWidget &widget)
{
    const QScreen *screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 1024;
}

int titleWidth(const QString &title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return DialogFit::longestLineWidth(title, font) + kTitleBarReserve;
}

} // namespace

int DialogFit::longestLineWidth(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

int DialogFit::widestText(int screenWidth)
{
    return std::clamp(screenWidth / 2, 300, 560);
}

void DialogFit::fitMessageBox(QMessageBox &box)
{
    const int screenWidth = screenWidthOf(box);
    const int title = titleWidth(box.windowTitle());
    const int text =
        std::max(longestLineWidth(box.text(), box.font()), longestLineWidth(box.informativeText(), box.font()));
    const int width =
        std::min(std::max(title, std::min(text, widestText(screenWidth)) + kMessageBoxReserve), screenWidth - 40);
    // The box sizes itself when shown, from its layout's minimum width: a
    // spacer across its grid sets that minimum.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid) {
        box.setMinimumWidth(width);
        return;
    }
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
        std::max(1, grid->columnCount()));
}

void DialogFit::fitLabel(QLabel &label)
{
    const int widest = widestText(screenWidthOf(label));
    label.setMinimumWidth(std::min(longestLineWidth(label.text(), label.font()) + 4, widest));
}

void DialogFit::fitTitle(QWidget &window)
{
    window.setMinimumWidth(
        std::max(window.minimumWidth(), std::min(titleWidth(window.windowTitle()), screenWidthOf(window) - 40)));
}

} // namespace quillbox
