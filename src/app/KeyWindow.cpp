/*
 * Hands the paste engine a window's frame and the free areas of the screens, from which it can
 * make that window the active one.
 */
#include "app/KeyWindow.h"

#include "core/paste/PasteEngine.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quillbox::KeyWindow {

void assure(PasteEngine &engine, QWidget &window, std::function<void()> focus, const std::function<bool()> &isShown)
{
    QList<QRect> screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all)
        screens.append(screen->availableGeometry());
    // The callback holds a plain pointer, so the window must outlive the engine's use of it.
    QWidget *shown = &window;
    engine.stopModalAndMakeKey(
        window.frameGeometry(), screens, [shown] { return shown->isActiveWindow(); }, std::move(focus), isShown);
}

} // namespace quillbox::KeyWindow
