#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillbox {

class ClipboardCapture;
class ClipboardEntry;
class ClipboardSetManager;
class PasteEngine;
class UrlFunctions;
struct PreferenceValues;

/// The one place every action on a saved clipboard ends: a click or key in
/// the grid, a menu entry, a hotkey, a dialog's OK. It receives the position
/// of the clipboard in the current set and the function's name (see
/// FunctionNames) and carries it out: pastes in all their forms, URL
/// functions, transfers to other sets, locking, deletion, selection, and
/// making one clipboard per line or field.
///
/// Functions of windows that are not part of the core are handed on:
/// printing and export through printRequested() and exportRequested(),
/// editing through editRequested(); grid and menu reactions through the
/// other signals. "Menu" is no function to carry out: the grid opens a
/// cell's menu itself, and a menu entry is its own function menu. Main thread only; pastes block it for their pauses.
class ClipboardDispatcher final : public QObject
{
    Q_OBJECT
public:
    /// Answers whether the user confirms deleting "all" or "all unlocked" clipboards.
    using DeleteConfirmation = std::function<bool(const QString &which)>;

    ClipboardDispatcher(ClipboardSetManager &sets, ClipboardCapture &capture, PasteEngine &engine,
        const PreferenceValues &preferences, QObject *parent = nullptr);
    ~ClipboardDispatcher() override;

    /// Carries out \a function on the clipboard at \a index of the current
    /// set, or on no particular clipboard when \a index is -1. Positions
    /// outside the set are ignored.
    void clipboardChosenAtIndex(int index, const QString &function);

    /// Where "Go To URL" and "Paste As TinyURL" go; without it they do nothing.
    void setUrlFunctions(UrlFunctions *urls) { m_urls = urls; }
    /// Asked before deleting all or all unlocked clipboards when the
    /// preferences want a confirmation; without it the deletion is declined.
    void setDeleteConfirmation(DeleteConfirmation confirmation) { m_deleteConfirmation = std::move(confirmation); }

    /// The grid's select mode: clicks select, and functions act on the selection.
    [[nodiscard]] bool gSelectMode() const { return m_gSelectMode; }
    void setSelectMode(bool on) { m_gSelectMode = on; }
    [[nodiscard]] int gSelectedUnlockedCount() const { return m_gSelectedUnlockedCount; }
    /// Recounts the selection counters from the records' "selected" flags.
    void recountSelection();

Q_SIGNALS:
    /// "Edit...": the editor opens on the clipboard at \a index.
    void editRequested(int index);
    /// "Print...": the clipboard at \a index is printed; the grid stays as it is.
    void printRequested(int index);
    /// "Export...": the clipboard at \a index is written to a file the user
    /// chooses; the grid has closed.
    void exportRequested(int index);
    void gridUpdateRequested(bool fullRebuild);
    /// The grid closes so the previous application is active again.
    void closeGridRequested();
    /// Quillbox steps back entirely (after deleting all clipboards).
    void hideRequested();
    /// A transfer to another set blocks the interface until its files are
    /// written: the grid says so meanwhile. \a shown is false when it ends.
    void savingSheetShown(bool shown);
    /// A message for the user, as a modal alert.
    void alertRequested(const QString &title, const QString &text);

private:
    struct PasteOutcome;
    /// Answers whether a move goes on to delete the moved clipboards.
    bool transfer(int index, const QString &function);
    [[nodiscard]] int insertionIndexFor(bool locked, const QList<ClipboardEntry> &target) const;
    void createMultipleClipboards(const ClipboardEntry &entry);
    void paste(int index, const QString &function);
    PasteOutcome pasteSelection(const ClipboardEntry &entry, const QString &function);
    void closeGrid();

    ClipboardSetManager &m_sets;
    ClipboardCapture &m_capture;
    PasteEngine &m_engine;
    const PreferenceValues &m_preferences;
    UrlFunctions *m_urls = nullptr;
    DeleteConfirmation m_deleteConfirmation;

    bool m_gSelectMode = false;
    int m_gSelectedLockedCount = 0;
    int m_gSelectedUnlockedCount = 0;
};

} // namespace quillbox
