#pragma once

#include "ui/menus/FunctionMenu.h"
#include "ui/menus/MenuEntry.h"

#include <QImage>
#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>

class QMimeData;

namespace quillbox {

class ClipboardDispatcher;
class ClipboardSetManager;
class EntryMenu;
class HotKeyController;
class PasteEngine;
class PasteboardGridWindow;
class SavingSheet;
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

    /// Takes over what the preferences say about the grid (function modifiers,
    /// cell size) and puts the panel on the frame saved for its mode.
    void applyPreferences();

    /// The position in the current set of the clipboard in grid cell \a cell;
    /// -1 when the cell shows none. The grid may show a selection of the set.
    [[nodiscard]] int setIndexOfCell(int cell) const;
    /// The data a drag of cell \a cell carries; nullptr for an empty cell.
    [[nodiscard]] QMimeData *dragData(int cell) const;
    /// The picture of cell \a cell's hover preview: its stored preview, or
    /// with \a large its full picture; a null image when it has none.
    [[nodiscard]] QImage previewImage(int cell, bool large) const;

    /// Shows a new capture in a grid that is on screen.
    void refreshIfShown();

    /// What every clipboard's function menu shares (sets, reachability, capacity).
    void setFunctionMenuContext(std::function<FunctionMenu::Context()> context)
    {
        m_functionMenuContext = std::move(context);
    }
    /// The function menu of grid cell \a cell; empty for a cell without a clipboard.
    [[nodiscard]] QList<MenuEntry> cellMenuEntries(int cell) const;
    /// Opens the function menu of grid cell \a cell at \a globalPos (a right click).
    void openCellMenu(int cell, QPoint globalPos);
    /// The cell menu last opened; nullptr before the first.
    [[nodiscard]] EntryMenu *cellMenu() const { return m_cellMenu.get(); }

    /// Hides the grid and gives the focus back to the application in front
    /// before it opened (the tray menu puts the grid away this way too).
    void closeGridGivingFocusBack();

Q_SIGNALS:
    /// The gear menu's "Open Preferences".
    void preferencesRequested();
    /// "New Note..." was chosen in the grid's menu.
    void newNoteRequested();

private:
    void choose(int cell, const QString &function);
    void cellActivated(int cell, quint64 modifierFlags);
    void moveClipboard(int fromCell, int toCell);
    void deleteClipboards(const QList<int> &cells);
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
    SavingSheet *m_savingSheet = nullptr; ///< a child of the panel
    std::function<FunctionMenu::Context()> m_functionMenuContext;
    std::unique_ptr<EntryMenu> m_cellMenu;
    /// The program, not another window taking the focus, is closing the grid.
    bool m_givingFocusBack = false;
};

} // namespace quillbox
