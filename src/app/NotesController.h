#pragma once

#include "core/notes/NoteSaver.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quillbox {

class ClipboardCapture;
class ClipboardDispatcher;
class ClipboardSetManager;
class DialogPresenter;
class GridController;
class NoteWindow;
class PasteEngine;
class StartupDialogs;
class VXPrefs;
struct PreferenceValues;

/// The note window in the running program: the note hotkey, the tray menu
/// and the grid's menu open it; its Save makes the note a clipboard of the
/// chosen set, its Save and Paste pastes it too into the application that
/// was in front, and its password chooser fills it with a new password.
///
/// Needs a QApplication. Everything referenced outlives the controller.
class NotesController final : public QObject
{
    Q_OBJECT
public:
    NotesController(ClipboardSetManager &sets, ClipboardCapture &capture, PasteEngine &engine,
        ClipboardDispatcher &dispatcher, const PreferenceValues &values, VXPrefs &prefs, StartupDialogs &dialogs,
        GridController *grid, DialogPresenter &presenter, QObject *parent = nullptr);
    ~NotesController() override;

    /// Opens the note window, empty, as the key window (or raises it when
    /// it is open already).
    void displayEnterNoteDialog();
    [[nodiscard]] NoteWindow &window() const { return *m_window; }
    /// Whether a note is being saved now; a set found full of locked
    /// clipboards meanwhile is told to the user by this controller.
    [[nodiscard]] bool savingNote() const;

private:
    void finishEnterNote(int result);
    void pasteNote();
    void generateRandomPassword(int tag);
    void clipboardSetChosenFromCreateNote(const QString &name);
    /// The set the window last chose, empty for the current set: as the
    /// preferences hold it when they do, a set that is gone forgotten.
    [[nodiscard]] QString rememberedSet();
    /// The set \a note went to: the one chosen, or the current one.
    [[nodiscard]] QString setOf(const NoteSaver::Note &note) const;

    ClipboardSetManager &m_sets;
    PasteEngine &m_engine;
    const PreferenceValues &m_values;
    VXPrefs &m_prefs;
    StartupDialogs &m_dialogs;
    GridController *m_grid;
    std::unique_ptr<NoteSaver> m_saver;
    std::unique_ptr<NoteWindow> m_window;
    DialogPresenter &m_presenter;
    /// The note that Save and Paste pastes once the window has gone.
    QString m_noteToPaste;
    /// A note that a set full of locked clipboards refused, until the
    /// window opens again.
    std::optional<NoteSaver::Note> m_keptNote;
};

} // namespace quillbox
