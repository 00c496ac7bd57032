#pragma once

#include "core/functions/FunctionShortcuts.h"
#include "core/grid/GridGeometry.h"
#include "core/records/ClipboardEntry.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

namespace quillbox {

class ClipboardSetManager;
class ClipboardSetStrip;
class PasteboardGridSearchField;
class PasteboardsGrid;
class PasteItem;
class VXPrefs;
struct PreferenceValues;

/// The floating grid panel: a title bar (gear menu, set chooser, search
/// field), the set strip, the grid of the current set's clipboards and a help
/// line. It stays above other windows, takes no taskbar entry, and turns keys
/// into requests the application carries out (it never pastes itself).
///
/// The panel owns the grid's modes (paste multiple, drag, select, delete) and
/// its layout options, reading and changing them in the shared
/// PreferenceValues; it stores its own frame in the preferences store under
/// the current mode's key and asks the application to save (saveRequested)
/// whenever a menu changed a setting. Everything runs on the main thread.
class PasteboardGridWindow : public QWidget
{
    Q_OBJECT

public:
    /// Tags of the show items of the paste-multiple and drag menu.
    enum ShowTag : int { ShowAll = 6, ShowLockedOnly = 7, ShowRecentOnly = 8, ShowRecentAndLocked = 9 };

    /// Everything referenced outlives the panel.
    PasteboardGridWindow(
        ClipboardSetManager &sets, PreferenceValues &preferences, VXPrefs &store, QWidget *parent = nullptr);
    ~PasteboardGridWindow() override;

    [[nodiscard]] PasteboardsGrid *grid() const { return m_grid; }
    [[nodiscard]] PasteboardGridSearchField *searchField() const { return m_searchField; }
    /// The strip of help, preferences and set buttons under the title bar.
    [[nodiscard]] ClipboardSetStrip *setStrip() const { return m_setStrip; }
    /// The gear menu in use: the paste-multiple and drag menu in those modes, else the normal one.
    [[nodiscard]] QMenu *gridMenu() const;

    /// The modifier table the digit keys and the help line use; set each time
    /// the preferences are applied.
    void setFunctionShortcuts(const FunctionShortcuts &shortcuts);
    /// The height of the title bar, set strip included when it is shown.
    [[nodiscard]] int titleBarHeight() const;

    // --- what the refresh decided --------------------------------------------
    /// The clipboards shown, in cell order (cell i shows entry i).
    [[nodiscard]] const QList<ClipboardEntry> &clipboardsDisplayed() const { return m_clipboardsDisplayed; }
    [[nodiscard]] const GridGeometry::Shape &shape() const { return m_shape; }
    /// The help line as shown; empty while it is off.
    [[nodiscard]] QString helpText() const;
    /// The help line for a mode: its prefix and then \a modifiersHelp. Spaces
    /// inside a phrase are no-break spaces, so the line breaks only between phrases.
    [[nodiscard]] static QString helpLineText(bool dragMode, bool showAll, const QString &modifiersHelp);
    /// The image name of the gear button for the current modes ("Gear", "GearMT", ...).
    [[nodiscard]] QString gearImageName() const;

    // --- modes -----------------------------------------------------------------
    [[nodiscard]] bool gridDisplayed() const { return m_gridDisplayed; }
    [[nodiscard]] bool selectMode() const { return m_gSelectMode; }
    [[nodiscard]] bool pasteMultipleOrDragMode() const;
    /// Keeps the panel up when it stops being the active window in normal or
    /// select mode (a note is being pasted, an edit or a search is entered).
    void setHoldOpen(bool hold) { m_holdOpen = hold; }

public Q_SLOTS:
    /// The refresh: picks the clipboards to show, trims the set to its
    /// history size, lays the grid out, fills the cells, builds the help line
    /// and places the panel. \a keyWindow shows the digits even while the
    /// panel is not the active window.
    void updateGrid(bool keyWindow);
    /// Shows the panel, activates it and refreshes.
    void showGrid();
    /// Hides the panel and tells the application (gridClosed).
    void closeGrid();
    /// Sets the cell size of a grid-size value and refreshes the menu marks.
    void setGridSize(int gridSize);
    /// Moves the panel to the frame saved for the current mode, when the mode
    /// or "allowMeToPositionGrid" keeps frames; a frame on no screen centres it.
    void setGridFrame();
    /// Stores the panel frame under the current mode's key, or removes
    /// "gridFrame" when no mode keeps one (part of saving the preferences).
    /// Until the panel was shown or put on its saved frame, the stored frame stays.
    void storeGridFrame();
    /// Shows \a record blinking the next time it is in the grid.
    void highlightSearchedClipboard(const ClipboardEntry &record);
    /// Shakes the panel sideways: nothing was found elsewhere.
    void jiggleGrid();

    void togglePasteMultiple();
    void toggleDragMode();
    void toggleSelectMode();
    void toggleDelete();
    void toggleUseFewestRows();
    void toggleUseFewestColumns();
    void gridShowHideHelp();
    void toggleGridAdornments();
    /// A configuration item by its tag: grid sizes 1-4, 9, 10; 5 near the
    /// cursor; 6 allow me to position; 7 text unformatted; 8 classic; 11 large hover images.
    void gridConfigurationChanged(int tag);
    /// A show item (tags 6 to 9) of the paste-multiple and drag menu.
    void setPasteMultipleShow(int tag);
    void togglePasteMultipleTab();
    /// The next or previous clipboard set becomes current (Ctrl+Page Down, Ctrl+Page Up).
    void switchToNextSet();
    void switchToPreviousSet();

Q_SIGNALS:
    /// A digit key (\a index 0 to 8 with the function its modifiers chose),
    /// or Tab (\a index -1, "Tab"): the application dispatches it.
    void clipboardChosen(int index, const QString &function);
    /// Escape: the application dismisses the grid (the "Dismiss" function).
    void dismissRequested();
    /// The panel was closed; the application gives the focus back.
    void gridClosed();
    /// A menu changed a setting or a mode: save the preferences.
    void saveRequested();
    /// The strip's help button: the help book at \a anchor.
    void helpRequested(const QString &anchor);
    /// "Open Preferences" in the gear menu, or the strip's preferences button.
    void preferencesRequested();
    /// The gear menu's search entries: the search dialog, and the next set
    /// holding the search field's text.
    void searchDialogRequested();
    void searchAgainRequested();
    /// The sets menu's edit entry: open the sets editor.
    void editSetsRequested();
    /// "New Note..." of the gear menu: the note window opens.
    void newNoteRequested();
    /// "Quit" of the gear menu.
    void quitRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Menus;

    void buildTitleBar();
    void buildMenus();
    void setGridMenuItemsState();
    void setWholeSetItemsState(int which);
    void toggleModeCommonHidesOnDeactivate();
    void updateSetChoosers();
    /// The sets menus are built again when next opened (at once if open).
    void markSetsMenusStale();
    void buildSetsMenu(int which);
    void fillSetsMenu(QMenu &menu);
    void addSetsMenuTail(QMenu *menu);
    /// The title bar's text: "Clipboards" where no set chooser shows the
    /// set, and whether capture is suspended.
    void updateTitle();
    void chooseSet(const QString &name);
    void watchScreens();
    void screensChanged();
    void windowDidBecomeKey();
    void windowDidResignKey();
    void blinkTick();
    void stopBlink();
    void jiggleStep(bool down);
    [[nodiscard]] QList<ClipboardEntry> shownClipboards();
    void giveCellsPicturesFromItems();
    [[nodiscard]] QList<GridGeometry::Screen> screens() const;
    [[nodiscard]] QSize gridScreenSize() const;
    [[nodiscard]] std::optional<int> digitForKey(const QKeyEvent *event) const;

    ClipboardSetManager &m_sets;
    PreferenceValues &m_preferences;
    VXPrefs &m_store;
    FunctionShortcuts m_shortcuts;

    PasteboardsGrid *m_grid = nullptr;
    QWidget *m_titleBar = nullptr;
    /// Where the left button went down on the title bar, until it moves the panel.
    /// A press on the title bar, which becomes a move once the pointer goes far enough.
    struct TitleBarDrag
    {
        QPointF pressed;
        QPoint windowAtPress;
        bool moving = false;
    };
    std::optional<TitleBarDrag> m_titleBarDrag;
    QToolButton *m_gridPopupButton = nullptr;
    QLabel *m_titleLabel = nullptr;
    bool m_titleNamesSet = true;
    QComboBox *m_titleBarSetsPopup = nullptr;
    QToolButton *m_setsLockButton = nullptr;
    PasteboardGridSearchField *m_searchField = nullptr;
    ClipboardSetStrip *m_setStrip = nullptr;
    QLabel *m_gridHelpField = nullptr;
    std::unique_ptr<Menus> m_menus;

    QList<ClipboardEntry> m_clipboardsDisplayed;
    GridGeometry::Shape m_shape;
    QSizeF m_cellSize;
    /// Pictures read from the clipboards' items for the largest cells, by
    /// clipboard identity, scaled to m_cellPicturesSize at most.
    QHash<quint64, QImage> m_cellPictures;
    QSize m_cellPicturesSize;

    std::optional<ClipboardEntry> m_theSearchHighlightClipboard;
    QPointer<PasteItem> m_theSearchHighlightCell;
    QTimer *m_blinkTimer = nullptr;
    int m_blinkCount = 0;
    int m_jiggleCount = 0;
    static constexpr int jiggleDelayMs = 50;
    static constexpr int blinkIntervalMs = 500;

    bool m_gridDisplayed = false;
    bool m_gSelectMode = false;
    bool m_gShowGridAdornments = true;
    bool m_holdOpen = false;
    /// The panel stands where the user last saw it or on its saved frame.
    bool m_framePlaced = false;
    bool m_active = false;
};

} // namespace quillbox
