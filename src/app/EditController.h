#pragma once

#include "core/notes/ClipboardEditor.h"

#include <QObject>

#include <memory>
#include <optional>

namespace quillbox {

class ClipboardDispatcher;
class ClipboardSetManager;
class ContentRecognizer;
class DialogPresenter;
class EditClipboardWindow;
class GridController;
class StoreFiles;

/// The clipboard editor in the running program: "Edit..." of a function
/// menu opens it on that clipboard, and its OK applies the changes.
///
/// Needs a QApplication. Everything referenced outlives the controller.
class EditController final : public QObject
{
    Q_OBJECT
public:
    EditController(ClipboardSetManager &sets, StoreFiles &files, ClipboardDispatcher &dispatcher,
        const ContentRecognizer &recognizer, GridController *grid, DialogPresenter &presenter,
        QObject *parent = nullptr);
    ~EditController() override;

    /// Opens the editor on the clipboard at \a index of the current set;
    /// nothing outside the set, or while the editor is open on another.
    void editClipboard(int index);
    [[nodiscard]] EditClipboardWindow &window() const { return *m_window; }

private:
    void finishClipboardEdit(int result);

    ClipboardSetManager &m_sets;
    StoreFiles &m_files;
    GridController *m_grid;
    ClipboardEditor m_editor;
    std::unique_ptr<EditClipboardWindow> m_window;
    DialogPresenter &m_presenter;
    std::optional<ClipboardEditor::Opening> m_editing;
};

} // namespace quillbox
