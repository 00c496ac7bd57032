#include "app/DialogPresenter.h"

#include "app/GridController.h"
#include "core/paste/PasteEngine.h"
#include "ui/grid/PasteboardGridWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>

namespace quillbox {

namespace {

// How long the window manager gets to make the window key by itself.
constexpr std::chrono::milliseconds kKeyWindowCheckDelay {200};

bool shownNow(const QPointer<QWidget> &window)
{
    const QWidget *shown = window.data();
    return shown != nullptr && shown->isVisible();
}

} // namespace

DialogPresenter::DialogPresenter(PasteEngine &engine, GridController *grid, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_grid(grid)
{ }

void DialogPresenter::present(QWidget &window)
{
    ++m_open;
    m_engine.beginModalFunction();
    m_engine.setEnteringNoteEditingClipboardOrHotkeySearch(true);
    // A grid on screen stays up behind the window instead of closing as
    // it loses the keyboard.
    if (m_grid)
        m_grid->window().setHoldOpen(true);
    window.show();
    takeKeyboard(window);
}

void DialogPresenter::takeKeyboard(QWidget &window)
{
    window.raise();
    window.activateWindow();
    m_engine.activateOwnWindow(window.winId());
    QPointer<QWidget> guarded(&window);
    QTimer::singleShot(kKeyWindowCheckDelay, this, [this, guarded] {
        if (!shownNow(guarded))
            return;
        QList<QRect> screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens.append(screen->availableGeometry());
        m_engine.stopModalAndMakeKey(
            guarded.data()->frameGeometry(), screens,
            [guarded] {
                const QWidget *shown = guarded.data();
                return shown != nullptr && shown->isActiveWindow();
            },
            {}, [guarded] { return shownNow(guarded); });
    });
}

void DialogPresenter::dismissed(bool keepModal)
{
    // A paste follows: the grid stays up through it and comes back after.
    if (keepModal)
        return;
    // Another window of ours still open keeps the keyboard and the grid.
    if (m_open <= 1) {
        if (m_grid)
            m_grid->window().setHoldOpen(false);
        giveFocusBack();
    }
    endAfterPaste();
}

void DialogPresenter::endAfterPaste()
{
    m_open = std::max(m_open - 1, 0);
    if (m_open > 0)
        return;
    if (m_grid)
        m_grid->window().setHoldOpen(false);
    m_engine.setEnteringNoteEditingClipboardOrHotkeySearch(false);
    m_engine.endModalFunction();
}

void DialogPresenter::runModal(const std::function<void(QWidget *parent)> &dialog)
{
    ++m_open;
    m_engine.beginModalFunction();
    QWidget *parent = nullptr;
    if (m_grid) {
        m_grid->window().setHoldOpen(true);
        if (m_engine.gridDisplayed() && m_grid->window().isVisible())
            parent = &m_grid->window();
    }
    // Runs inside the dialog's own loop, once it shows.
    QTimer::singleShot(0, this, &DialogPresenter::takeKeyboardForModalDialog);
    dialog(parent);
    m_open = std::max(m_open - 1, 0);
    // Another window of ours still open keeps the grid and gets the keyboard back by itself.
    if (m_open == 0) {
        if (m_grid)
            m_grid->window().setHoldOpen(false);
        giveFocusBack();
    }
    m_engine.endModalFunction();
}

void DialogPresenter::takeKeyboardForModalDialog()
{
    // A window that asks for the keyboard without a user event behind it
    // is left in the background by window managers that prevent focus stealing.
    if (m_open == 0)
        return;
    if (QWidget *modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible())
        takeKeyboard(*modal);
}

void DialogPresenter::giveFocusBack()
{
    if (m_grid && m_engine.gridDisplayed()) {
        m_grid->window().raise();
        m_grid->window().activateWindow();
        return;
    }
    m_engine.activateFrontApplication();
}

} // namespace quillbox
