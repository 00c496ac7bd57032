#pragma once

#include "core/search/SearchMatch.h"
#include "ui/menus/FunctionMenu.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>

namespace quillbox {

class ClipboardSearch;
class ClipboardSetManager;
class EntryMenu;
class FoundClipboardFunctions;
class GridController;
class PasteEngine;
class SearchWindow;
class StoreFiles;
class UrlFunctions;
class VXPrefs;

/// Connects the search dialog to the program: the search hotkey, the tray
/// and the grid's menu open it; typing searches all sets off the main
/// thread; a click, the function menu or Return carries out a function on
/// the clipboard found, after the focus went back to the application that
/// was in front; "Show in Grid" makes its set current and blinks its cell.
/// Also runs "Search Again In Another Set" for the grid's search field.
///
/// Needs a QApplication. Everything referenced outlives the controller.
class SearchController final : public QObject
{
    Q_OBJECT
public:
    /// How long after "Show in Grid" the grid comes up.
    static constexpr int kShowInGridDelayMs = 1000;

    SearchController(ClipboardSetManager &sets, StoreFiles &files, PasteEngine &engine, GridController &grid,
        VXPrefs &prefs, std::function<FunctionMenu::Context()> functionMenuContext, QObject *parent = nullptr);
    ~SearchController() override;

    void setUrlFunctions(UrlFunctions *urls);

    /// Opens the dialog with an empty search text (the search hotkey).
    void displayHotkeySearchDialog();
    /// "Search Again In Another Set" with the grid search field's text: the
    /// next set holding it becomes current, else the grid shakes.
    void searchNextClipboardSet();

    [[nodiscard]] SearchWindow &window() const { return *m_window; }
    [[nodiscard]] ClipboardSearch &search() const { return *m_search; }
    /// The function menu of the clipboard found, last opened; nullptr before.
    [[nodiscard]] EntryMenu *functionMenu() const { return m_menu.get(); }
    /// The entries of the clipboard found's function menu; empty without one.
    [[nodiscard]] QList<MenuEntry> functionMenuEntries() const;

Q_SIGNALS:
    /// "Export..." or "Print..." chosen for the clipboard \a found, which may
    /// live in a set other than the current one.
    void exportRequested(const SearchMatch &found);
    void printRequested(const SearchMatch &found);

private:
    void searchFunctionChosen(const QString &function);
    /// \a found as it is now, or std::nullopt when it is gone: the dialog
    /// shows a clipboard found earlier, which may since have been edited,
    /// moved or deleted, or had its set left or deleted.
    [[nodiscard]] std::optional<SearchMatch> stillThere(const SearchMatch &found) const;
    void cancelled();
    void openFunctionMenu(QPoint globalPos);
    void assureKeyWindow();
    /// The dialog has gone: the application that was in front gets the focus.
    void giveFocusBack();
    /// Lets the grid close again when it loses the keyboard; true when it was held.
    bool releaseGrid();
    void giveKeyboardToGrid();

    ClipboardSetManager &m_sets;
    PasteEngine &m_engine;
    GridController &m_grid;
    VXPrefs &m_prefs;
    std::function<FunctionMenu::Context()> m_functionMenuContext;
    std::unique_ptr<SearchWindow> m_window;
    /// The dialog was opened over the grid, which stays up behind it.
    bool m_gridHeld = false;
    std::unique_ptr<ClipboardSearch> m_search;
    std::unique_ptr<FoundClipboardFunctions> m_functions;
    std::unique_ptr<EntryMenu> m_menu;
    /// Return came before the answer: the match found is pasted at once.
    bool m_pasteWhenFound = false;
};

} // namespace quillbox
