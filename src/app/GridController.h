#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QMimeData;

namespace quillbox {

class ClipboardDispatcher;
class ClipboardSetManager;
class HotKeyController;
class PasteEngine;
class PasteboardGridWindow;
class StoreFiles;
class VXPrefs;
struct PreferenceValues;

/// Connects the grid panel to the rest of the program: the main hotkey shows
/// and hides it, its clicks, digits and Escape go to the dispatcher, its
/// drags rearrange or delete clipboards or carry their data out, and a close
/// the program asked for gives the focus back to the application that was in
/// front.
///
/// Needs a QApplication. Everything referenced outlives the controller.
class GridController final : public QObject
{
    Q_OBJECT
public:
    using SaveFunction = std::function<void()>;

    GridController(ClipboardSetManager &sets, StoreFiles &files, PreferenceValues &values, VXPrefs &prefs,
        PasteEngine &engine, ClipboardDispatcher &dispatcher, HotKeyController &hotKeys, SaveFunction save,
        QObject *parent = nullptr);
    ~GridController() override;

    [[nodiscard]] PasteboardGridWindow &window() const { return *m_window; }

    /// Takes over what the preferences say about the grid (function modifiers, cell size).
    void applyPreferences();

    /// The position in the current set of the clipboard in grid cell \a cell;
    /// -1 when the cell shows none. The grid may show a selection of the set.
    [[nodiscard]] int setIndexOfCell(int cell) const;
    /// The data a drag of cell \a cell carries; nullptr for an empty cell.
    [[nodiscard]] QMimeData *dragData(int cell) const;

    /// Shows a new capture in a grid that is on screen.
    void refreshIfShown();

private:
    void choose(int cell, const QString &function);
    void cellActivated(int cell, quint64 modifierFlags);
    void moveClipboard(int fromCell, int toCell);
    void deleteClipboards(const QList<int> &cells);
    void closeGridGivingFocusBack();
    void showGrid();
    void assureKeyWindow();
    void gridClosed();
    void saveGrid();

    ClipboardSetManager &m_sets;
    StoreFiles &m_files;
    PreferenceValues &m_values;
    VXPrefs &m_prefs;
    PasteEngine &m_engine;
    ClipboardDispatcher &m_dispatcher;
    SaveFunction m_save;
    std::unique_ptr<PasteboardGridWindow> m_window;
    /// The program, not another window taking the focus, is closing the grid.
    bool m_givingFocusBack = false;
};

} // namespace quillbox
