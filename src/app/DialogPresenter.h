#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace quillbox {

class GridController;
class PasteEngine;

/// Brings a window of ours (the note window, the clipboard editor) to the
/// keyboard and takes it away again, as the grid does: while it is open the
/// hotkeys rest and a grid on screen stays up behind it; when it closes the
/// focus goes back to the grid, or to the application that was in front.
/// One presenter serves every such window, so the hotkeys rest until the
/// last one open has closed.
class DialogPresenter final : public QObject
{
    Q_OBJECT
public:
    /// \a grid may be null (no grid in this program).
    DialogPresenter(PasteEngine &engine, GridController *grid, QObject *parent = nullptr);

    /// Opens the bracket and shows \a window as the key window: asked of
    /// the window manager with the time of the hotkey press, and, where a
    /// window manager keeps the keyboard elsewhere, through a click on its
    /// title bar.
    void present(QWidget &window);
    /// Closes the bracket (unless \a keepModal: a paste follows) and gives the
    /// focus back.
    void dismissed(bool keepModal = false);
    /// Ends the bracket after a paste that followed the window.
    void endAfterPaste();
    /// The same bracket around a dialog that runs its own modal loop (the
    /// file chooser, the print dialog): \a dialog runs while the hotkeys
    /// rest and a grid on screen stays up, and the focus then goes back.
    /// \a dialog gets the window to open its dialog over: the grid while it
    /// is on screen (so the window manager stacks the dialog above the grid,
    /// which stays above other windows), else none. The dialog is made the
    /// key window once it shows.
    void runModal(const std::function<void(QWidget *parent)> &dialog);

private:
    void takeKeyboard(QWidget &window);
    void takeKeyboardForModalDialog();
    void giveFocusBack();

    PasteEngine &m_engine;
    GridController *m_grid;
    int m_open = 0; ///< windows shown and not yet ended
};

} // namespace quillbox
