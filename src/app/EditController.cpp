/*
 * Runs one clipboard edit at a time in a single window that is reused. editClipboard() keeps what
 * the editor opened in m_editing while the window is up; the window's finished signal then leads
 * to finishClipboardEdit(), which hands it back to the editor with the window's values if the user
 * accepted.
 */
#include "app/EditController.h"

#include "app/AppLog.h"
#include "app/DialogPresenter.h"
#include "app/GridController.h"
#include "core/store/ClipboardImages.h"
#include "core/store/ClipboardSetManager.h"
#include "ui/notes/EditClipboardWindow.h"

namespace quillbox {

EditController::EditController(ClipboardSetManager &sets, StoreFiles &files, ClipboardDispatcher &dispatcher,
    const ContentRecognizer &recognizer, GridController *grid, DialogPresenter &presenter, QObject *parent)
    : QObject(parent)
    , m_sets(sets)
    , m_files(files)
    , m_grid(grid)
    , m_editor(sets, dispatcher, recognizer)
    , m_window(std::make_unique<EditClipboardWindow>())
    , m_presenter(presenter)
{
    connect(m_window.get(), &QDialog::finished, this, &EditController::finishClipboardEdit);
}

EditController::~EditController() = default;

void EditController::editClipboard(int index)
{
    // A request during an edit only brings the window forward; its index is ignored and m_editing
    // stays.
    if (m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_editing = m_editor.open(index);
    // Leaves before present(), so there is no bracket to close.
    if (!m_editing)
        return;
    QImage image;
    if (m_editing->image)
        image = ClipboardImages::imageFromItemsOfClipboard(m_sets.clipboards()[index], m_files);
    m_window->prepare(
        m_editing->text, m_editing->formatted, image, m_editing->label, m_editing->locked, m_editing->otherSets);
    m_presenter.present(*m_window);
}

void EditController::finishClipboardEdit(int result)
{
    // Emptied first, so one opening is applied at most once.
    const std::optional<ClipboardEditor::Opening> editing = std::exchange(m_editing, std::nullopt);
    if (result == QDialog::Accepted && editing) {
        ClipboardEditor::Edit edit;
        edit.text = m_window->text();
        edit.label = m_window->label();
        edit.locked = m_window->isLocked();
        edit.moveToSet = m_window->moveToSet();
        if (m_editor.apply(*editing, edit) == ClipboardEditor::Result::Applied)
            qCInfo(lcApp) << "edited clipboard" << editing->index;
    }
    if (m_grid)
        m_grid->refreshIfShown();
    // Runs after a cancel too, to balance present().
    m_presenter.dismissed();
}

} // namespace quillbox
