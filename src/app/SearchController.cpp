/*
 * Connects the search window, the background search and the clipboard sets for the length of one
 * modal session. Text typed in the window goes to ClipboardSearch, whose answers come back as
 * signals and are shown while the window is visible. A chosen function is first checked against
 * the sets as they are now, then performed, passed on as a signal or turned into a highlighted
 * grid cell. What beginModalFunction() opens is ended by giveFocusBack(), or by
 * searchFunctionChosen() itself when the grid is to show the clipboard.
 */
#include "app/SearchController.h"

#include "app/AppLog.h"
#include "app/GridController.h"
#include "app/KeyWindow.h"
#include "core/functions/FunctionNames.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/search/ClipboardSearch.h"
#include "core/search/FoundClipboardFunctions.h"
#include "core/search/SearchCorpus.h"
#include "core/store/ClipboardSetManager.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridSearchField.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/grid/PasteboardsGrid.h"
#include "ui/menus/EntryMenu.h"
#include "ui/search/FoundTextView.h"
#include "ui/search/SearchWindow.h"

#include <QLineEdit>
#include <QTimer>

#include <utility>

namespace quillbox {

namespace {

// How long the window manager gets to make the dialog key by itself.
constexpr int kKeyWindowCheckDelayMs = 200;

const QString kShowTextAsIs = QString(PreferenceKeys::searchFoundClipboardShowTextAsIs);

} // namespace

SearchController::SearchController(ClipboardSetManager &sets, StoreFiles &files, PasteEngine &engine,
    GridController &grid, VXPrefs &prefs, std::function<FunctionMenu::Context()> functionMenuContext, QObject *parent)
    : QObject(parent)
    , m_sets(sets)
    , m_engine(engine)
    , m_grid(grid)
    , m_prefs(prefs)
    , m_functionMenuContext(std::move(functionMenuContext))
    , m_window(std::make_unique<SearchWindow>())
    , m_search(std::make_unique<ClipboardSearch>())
    , m_functions(std::make_unique<FoundClipboardFunctions>(engine, files))
{
    // The lambdas below capture these raw pointers, which works because neither object is replaced
    // after construction.
    SearchWindow *window = m_window.get();
    ClipboardSearch *search = m_search.get();
    // Opened from the grid, which stays above other windows, the dialog
    // must stand in that layer too (as the note window does) or open behind it.
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    connect(window, &SearchWindow::searchChanged, this, [window, search] {
        if (!window->options().searchFor.isEmpty())
            search->searchAsTyped(window->options());
    });
    // Stepping drops a waiting paste, so the match it lands on is shown and not pasted.
    connect(window, &SearchWindow::stepRequested, this, [this, window, search](bool forward) {
        m_pasteWhenFound = false;
        search->step(window->options(), forward);
    });
    // A Return pressed for the earlier text must not paste the match of the new one.
    connect(window, &SearchWindow::searchChanged, this, [this] { m_pasteWhenFound = false; });
    // Remembered only while a search is running. With none running no answer is due, and the flag
    // would paste some later match unasked.
    connect(window, &SearchWindow::pasteRequestedBeforeFound, this, [this] { m_pasteWhenFound = m_search->busy(); });
    connect(search, &ClipboardSearch::found, this, [this](const SearchMatch &match) {
        // An answer can arrive after the dialog was hidden; it must not act on a closed session.
        if (!m_window->isVisible())
            return;
        // The flag is true from two sets on. The match goes to the window before choose(), because
        // searchFunctionChosen() takes it from there.
        m_window->showFound(match, m_sets.gClipboardSets().size() >= 2);
        // The exchange clears the flag before the choice runs, so one Return pastes once.
        if (std::exchange(m_pasteWhenFound, false))
            m_window->choose(QStringLiteral("Paste"));
    });
    connect(search, &ClipboardSearch::notFound, this, [this] {
        m_pasteWhenFound = false;
        if (m_window->isVisible())
            m_window->showNotFound();
    });
    connect(window, &SearchWindow::functionChosen, this, &SearchController::searchFunctionChosen);
    connect(window, &SearchWindow::functionMenuRequested, this, &SearchController::openFunctionMenu);
    // Only a rejected dialog is cleaned up here; a chosen function ends the session in
    // searchFunctionChosen().
    connect(window, &QDialog::rejected, this, &SearchController::cancelled);
    connect(
        window, &SearchWindow::showTextAsIsChanged, this, [this](bool asIs) { m_prefs.setBool(asIs, kShowTextAsIs); });

    // Answers searchNextClipboardSet(). The field's text is read before the switch because the new
    // set overwrites it, and the set being left is saved while it is still the current one.
    connect(search, &ClipboardSearch::nextSetFound, this, [this](const QString &name) {
        PasteboardGridWindow &panel = m_grid.window();
        const QString text = panel.searchField()->text();
        m_sets.saveCurrentClipboardSet();
        m_sets.ClipboardsSetsMakeCurrent(name, true);
        m_sets.markClipboardSetsChanged();
        // The set brings back its own search text; the one searched for stays.
        panel.searchField()->setText(text);
        m_sets.setSearchFieldText(text);
        if (panel.gridDisplayed())
            panel.updateGrid(true);
    });
    connect(search, &ClipboardSearch::nextSetNotFound, this, [this] { m_grid.window().jiggleGrid(); });
}

// Defined here because the header only declares the types held by unique_ptr, and deleting them
// needs their full definitions.
SearchController::~SearchController() = default;

void SearchController::setUrlFunctions(UrlFunctions *urls)
{
    m_functions->setUrlFunctions(urls);
}

// Asked for again while visible, the dialog is only raised: a second beginModalFunction() would
// have no matching end.
void SearchController::displayHotkeySearchDialog()
{
    if (m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // Hotkeys wait and the tray menu stays empty until the dialog has gone.
    m_engine.beginModalFunction();
    if (m_engine.gridDisplayed()) {
        m_grid.window().grid()->removeToolTip();
        // Opened from the grid's menu: the grid stays up behind the dialog
        // instead of closing as it loses the keyboard.
        if (m_grid.window().isVisible()) {
            // m_gridHeld records that the hold was set here, so that releaseGrid() undoes only
            // that.
            m_grid.window().setHoldOpen(true);
            m_gridHeld = true;
        }
    }
    m_window->setShowTextAsIs(m_prefs.boolForKey(kShowTextAsIs));
    m_window->clearForOpening();
    // The corpus is built anew at each opening. Changes made to the sets after that are caught by
    // stillThere() when a function is chosen.
    m_search->begin(SearchCorpus::fromSets(m_sets));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_engine.activateOwnWindow(m_window->winId());
    QTimer::singleShot(kKeyWindowCheckDelayMs, this, &SearchController::assureKeyWindow);
}

// Runs once, 200 ms after the dialog was shown; by then it may have been closed again, and a
// hidden window must not take the focus. The second function handed over lets KeyWindow ask the
// same question later.
void SearchController::assureKeyWindow()
{
    SearchWindow *window = m_window.get();
    if (!window->isVisible())
        return;
    KeyWindow::assure(
        m_engine, *window, [window] { window->searchTerm()->setFocus(Qt::ActiveWindowFocusReason); },
        [window] { return window->isVisible(); });
}

// Ends the session in a fixed order: the search stops, the grid may close again, the modal state
// ends, and only then the keyboard moves. It goes to the application in front, or to the grid when
// that is still displayed.
void SearchController::giveFocusBack()
{
    m_search->end();
    releaseGrid();
    m_engine.endModalFunction();
    if (!m_engine.gridDisplayed())
        m_engine.activateFrontApplication();
    else
        giveKeyboardToGrid();
}

// A second call does nothing and returns false, so the paste path can release the grid early and
// still go through giveFocusBack().
bool SearchController::releaseGrid()
{
    if (!m_gridHeld)
        return false;
    m_gridHeld = false;
    m_grid.window().setHoldOpen(false);
    return true;
}

void SearchController::giveKeyboardToGrid()
{
    PasteboardGridWindow &grid = m_grid.window();
    if (!grid.isVisible())
        return;
    grid.raise();
    grid.activateWindow();
    m_engine.activateOwnWindow(grid.winId());
}

void SearchController::cancelled()
{
    if (m_menu)
        m_menu->close();
    giveFocusBack();
}

// Looks the match up twice: by identity in the current set, then by file name or content. The
// result carries the present index, record and folder. A match found at index 3 comes back with 4
// once a clipboard was inserted before it.
std::optional<SearchMatch> SearchController::stillThere(const SearchMatch &found) const
{
    SearchMatch now = found;
    const bool current = found.setName == m_sets.clipboardSetsCurrentName();
    if (current) {
        const int index = m_sets.indexOfClipboard(found.setName, found.clipboard.identity());
        if (index >= 0) {
            now.clipboardIndex = index;
            now.clipboard = m_sets.clipboards().at(index);
            now.setFolder = m_sets.gCurrentClipboardSetPath();
            return now;
        }
    }
    // A set that was renamed or deleted since the search has no entry under the old name, so the
    // match counts as gone.
    if (!m_sets.clipboardSetForName(found.setName))
        return std::nullopt;
    // A set read from its folder gives its records identities of their own:
    // a saved record is known by its items file, whose name is unique.
    const ClipboardList clipboards = current ? m_sets.clipboards() : m_sets.savedClipboardsForName(found.setName);
    // Section -1 is the part after the last slash: "sets/Work/clip7" gives "clip7". A record
    // without a path gives an empty name, which selects the comparison by content below.
    const QString itemsFile = found.clipboard.itemsPath().value_or(QString()).section(QLatin1Char('/'), -1);
    for (qsizetype i = 0; i < clipboards.size(); ++i) {
        const ClipboardEntry &record = clipboards.at(i);
        // Without an items file, display text and label must both agree; among equal records the
        // first one is taken.
        const bool same = !itemsFile.isEmpty()
            ? record.itemsPath().value_or(QString()).section(QLatin1Char('/'), -1) == itemsFile
            : record.displayItem() == found.clipboard.displayItem() && record.label() == found.clipboard.label();
        if (same) {
            now.clipboardIndex = static_cast<int>(i);
            now.clipboard = record;
            now.setFolder = current ? m_sets.gCurrentClipboardSetPath() : m_sets.filePathForClipboardSet(found.setName);
            return now;
        }
    }
    return std::nullopt;
}

// Every function but showing in the grid ends in giveFocusBack(); what differs is whether that
// happens before or after the work.
void SearchController::searchFunctionChosen(const QString &function)
{
    if (m_menu)
        m_menu->close();
    if (!m_window->found())
        return;
    const std::optional<SearchMatch> found = stillThere(*m_window->found());
    if (!found) {
        qCInfo(lcApp) << "search: the clipboard found is gone; nothing done";
        giveFocusBack();
        return;
    }
    if (function == SearchWindow::kShowClipboardInGrid) {
        // giveFocusBack() is not used here, as it could hand the keyboard to the application in
        // front just before the grid comes up.
        m_search->end();
        m_engine.endModalFunction();
        if (m_sets.gClipboardSets().size() >= 2 && found->setName != m_sets.clipboardSetsCurrentName()) {
            m_sets.saveCurrentClipboardSet();
            m_sets.ClipboardsSetsMakeCurrent(found->setName, false);
        }
        // Set before the grid is redrawn or opened, so that the cell is already marked when it
        // appears.
        m_grid.window().highlightSearchedClipboard(found->clipboard);
        // A grid still up behind the dialog shows the clipboard at once.
        if (releaseGrid() && m_engine.gridDisplayed() && m_grid.window().isVisible()) {
            m_grid.window().updateGrid(true);
            giveKeyboardToGrid();
            return;
        }
        // With no grid on screen it is opened after 1000 ms, outside this call.
        QTimer::singleShot(kShowInGridDelayMs, this, [this] { m_engine.showClipboards(); });
        return;
    }
    // The signals pass a reference to a local value, valid until this method returns; a receiver
    // that works on it later needs a copy.
    if (function == FunctionNames::Print || function == FunctionNames::Export) {
        // The file chooser or print dialog comes up first; the application in
        // front gets the focus back once it has gone.
        if (function == FunctionNames::Print)
            Q_EMIT printRequested(*found);
        else
            Q_EMIT exportRequested(*found);
        giveFocusBack();
        return;
    }
    // A paste goes where the grid's would: the grid closes first, unless it
    // stays on screen for the next paste.
    if (m_gridHeld && !m_grid.window().pasteMultipleOrDragMode()) {
        releaseGrid();
        m_grid.closeGridGivingFocusBack();
    }
    // The focus moves before perform(), so that a paste reaches the application in front and not
    // the search dialog.
    giveFocusBack();
    if (!m_functions->perform(*found, function))
        qCInfo(lcApp) << "search: function" << function << "is not carried out on a clipboard found";
}

// Starts from the application's context, or a default one without a provider, and overrides what
// depends on the match. An image gets match type 0 and counts as unlocked whatever its record
// says.
QList<MenuEntry> SearchController::functionMenuEntries() const
{
    const std::optional<SearchMatch> &found = m_window->found();
    if (!found)
        return {};
    FunctionMenu::Context context = m_functionMenuContext ? m_functionMenuContext() : FunctionMenu::Context {};
    const bool image = found->clipboard.displaysImage();
    context.matchType = image ? 0 : found->clipboard.matchType();
    context.locked = image ? false : found->clipboard.isLocked();
    context.index = 0;
    context.forGrid = true;
    context.forSearch = true;
    context.selectMode = false;
    return FunctionMenu::build(context);
}

// The menu is built once and refilled at each opening. Its handler therefore reads the match when
// an entry is chosen, not when the menu was made.
void SearchController::openFunctionMenu(QPoint globalPos)
{
    const QList<MenuEntry> entries = functionMenuEntries();
    if (entries.isEmpty())
        return;
    if (!m_menu) {
        m_menu = std::make_unique<EntryMenu>();
        m_menu->setObjectName(QStringLiteral("searchFunctionMenu"));
        m_menu->setHandler([this](const MenuEntry &entry) {
            if (entry.function.isEmpty())
                return;
            // The menu lets go of the keyboard before the dialog closes.
            QTimer::singleShot(0, this, [this, function = entry.function] {
                // Checked again because the dialog may have closed before the timer ran. hide()
                // does not emit rejected(), so cancelled() does not end the session ahead of the
                // chosen function.
                if (m_window->isVisible() && m_window->found()) {
                    m_window->hide();
                    searchFunctionChosen(function);
                }
            });
        });
    }
    m_menu->setEntries(entries);
    m_menu->popup(globalPos);
}

// Needs a second set and a text to look for; otherwise the grid shakes at once. The result arrives
// later through nextSetFound or nextSetNotFound.
void SearchController::searchNextClipboardSet()
{
    PasteboardGridWindow &grid = m_grid.window();
    const QString text = grid.searchField()->text();
    if (m_sets.gClipboardSets().size() < 2 || text.isEmpty()) {
        grid.jiggleGrid();
        return;
    }
    m_search->searchNextSet(SearchCorpus::fromSets(m_sets), text);
}

} // namespace quillbox
