#include "app/GridController.h"

#include "app/AppLog.h"
#include "app/KeyWindow.h"
#include "core/functions/FunctionNames.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/hotkeys/HotKeyController.h"
#include "core/paste/ClipboardDispatcher.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardImages.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "ui/base/ClipboardMimeData.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/grid/PasteboardsGrid.h"
#include "ui/grid/SavingSheet.h"
#include "ui/menus/EntryMenu.h"

#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace quillbox {

namespace {

// How long the window manager gets to make the panel key by itself.
constexpr std::chrono::milliseconds kKeyWindowCheckDelay {200};

} // namespace

GridController::GridController(ClipboardSetManager &sets, StoreFiles &files, PreferenceValues &values, VXPrefs &prefs,
    PasteEngine &engine, ClipboardDispatcher &dispatcher, HotKeyController &hotKeys, SaveFunction save, QObject *parent)
    : QObject(parent)
    , m_sets(sets)
    , m_files(files)
    , m_values(values)
    , m_prefs(prefs)
    , m_engine(engine)
    , m_dispatcher(dispatcher)
    , m_save(std::move(save))
    , m_window(std::make_unique<PasteboardGridWindow>(sets, values, prefs))
{
    PasteboardGridWindow *window = m_window.get();
    PasteboardsGrid *grid = window->grid();

    // The main hotkey: the engine has recorded the application in front
    // before it asks for the panel.
    connect(&engine, &PasteEngine::showGridRequested, this, &GridController::showGrid);
    connect(&engine, &PasteEngine::hideRequested, this, &GridController::closeGridGivingFocusBack);
    connect(&hotKeys, &HotKeyController::gridUpdateRequested, window, [window](bool fullRebuild) {
        // Only a panel on screen needs its cells now; showing it refreshes anyway.
        if (window->gridDisplayed())
            window->updateGrid(fullRebuild);
    });
    connect(&hotKeys, &HotKeyController::closeGridRequested, this, &GridController::closeGridGivingFocusBack);
    connect(&hotKeys, &HotKeyController::gridSizeChanged, window, [window](int size) {
        window->setGridSize(size);
        if (window->gridDisplayed())
            window->updateGrid(true);
    });

    // The dispatcher closes the panel before it pastes; the close must have
    // happened when it returns, so the keystrokes reach the other application.
    connect(&dispatcher, &ClipboardDispatcher::closeGridRequested, this, &GridController::closeGridGivingFocusBack);
    connect(&dispatcher, &ClipboardDispatcher::hideRequested, this, &GridController::closeGridGivingFocusBack);
    connect(&dispatcher, &ClipboardDispatcher::gridUpdateRequested, window, [window](bool fullRebuild) {
        if (window->gridDisplayed())
            window->updateGrid(fullRebuild);
    });
    // A transfer from the tray menu, with no grid on screen, needs no sheet.
    m_savingSheet = new SavingSheet(window);
    connect(&dispatcher, &ClipboardDispatcher::savingSheetShown, this, [this, window](bool shown) {
        if (!shown)
            m_savingSheet->end();
        else if (window->gridDisplayed() && window->isVisible())
            m_savingSheet->begin(window->titleBarHeight());
    });

    connect(window, &PasteboardGridWindow::clipboardChosen, this,
        [this](int cell, const QString &function) { choose(cell, function); });
    connect(window, &PasteboardGridWindow::dismissRequested, this,
        [this] { m_dispatcher.clipboardChosenAtIndex(-1, QString(FunctionNames::Dismiss)); });
    connect(window, &PasteboardGridWindow::gridClosed, this, &GridController::gridClosed);
    connect(window, &PasteboardGridWindow::saveRequested, this, &GridController::saveGrid);
    connect(window, &PasteboardGridWindow::preferencesRequested, this, &GridController::preferencesRequested);
    connect(window, &PasteboardGridWindow::newNoteRequested, this, &GridController::newNoteRequested);

    connect(grid, &PasteboardsGrid::cellActivated, this, &GridController::cellActivated);
    connect(grid, &PasteboardsGrid::selectRequested, this,
        [this](int cell) { choose(cell, QString(FunctionNames::Select)); });
    connect(grid, &PasteboardsGrid::cellMenuRequested, this, &GridController::openCellMenu);
    connect(grid, &PasteboardsGrid::moveRequested, this, &GridController::moveClipboard);
    connect(grid, &PasteboardsGrid::deleteRequested, this, &GridController::deleteClipboards);
    connect(grid, &PasteboardsGrid::dragEndedOutside, this, [this](int cell, Qt::DropAction) {
        // Delete mode turns a drag into another application into a move.
        if (m_values.deleteMode)
            deleteClipboards({cell});
    });
    grid->setDragDataProvider([this](int cell) { return dragData(cell); });
    grid->setPreviewImageProvider([this](int cell, bool large) { return previewImage(cell, large); });
}

GridController::~GridController() = default;

void GridController::showGrid()
{
    m_window->showGrid();
    m_engine.activateOwnWindow(m_window->winId());
    // Window managers that prevent focus stealing may show the panel and
    // leave the keyboard where it was; then a click on its title bar takes it.
    QTimer::singleShot(kKeyWindowCheckDelay, this, &GridController::assureKeyWindow);
}

void GridController::assureKeyWindow()
{
    PasteboardGridWindow *window = m_window.get();
    if (!window->gridDisplayed() || !window->isVisible())
        return;
    KeyWindow::assure(
        m_engine, *window, [window] { window->grid()->setFocus(Qt::ActiveWindowFocusReason); },
        [window] { return window->gridDisplayed() && window->isVisible(); });
}

void GridController::applyPreferences()
{
    QList<quint64> stored;
    stored.reserve(m_values.gShortcuts.size());
    for (const qint64 mask : std::as_const(m_values.gShortcuts))
        stored.append(static_cast<quint64>(mask));
    m_window->setFunctionShortcuts(FunctionShortcuts::fromStored(stored));
    m_window->setGridSize(m_values.gridSize);
    // The panel starts where the user left it, when the mode keeps a frame.
    m_window->setGridFrame();
}

int GridController::setIndexOfCell(int cell) const
{
    const QList<ClipboardEntry> &shown = m_window->clipboardsDisplayed();
    if (cell < 0 || cell >= shown.size())
        return -1;
    const ClipboardList &clipboards = m_sets.clipboards();
    // By identity, not contents: the writer changes a record once it has
    // saved it, and a capture or a trim moves the others, while the grid
    // still shows the copies it was refreshed with.
    const quint64 wanted = shown.at(cell).identity();
    if (cell < clipboards.size() && clipboards.at(cell).identity() == wanted)
        return cell;
    const auto it = std::find_if(clipboards.cbegin(), clipboards.cend(),
        [wanted](const ClipboardEntry &entry) { return entry.identity() == wanted; });
    return it == clipboards.cend() ? -1 : static_cast<int>(it - clipboards.cbegin());
}

QMimeData *GridController::dragData(int cell) const
{
    const int index = setIndexOfCell(cell);
    if (index < 0)
        return nullptr;
    ClipboardEntry &entry = m_sets.clipboards()[index];
    QList<ClipboardItem> items;
    if (!entry.displayOnlyAsUnformatted() && m_files.getItemsFromPathIfNeeded(entry) && entry.items())
        items = entry.items()->asTypeMap();
    return mimeDataForItems(items, PasteEngine::plainTextForItem(entry));
}

QList<MenuEntry> GridController::cellMenuEntries(int cell) const
{
    const int index = setIndexOfCell(cell);
    if (index < 0)
        return {};
    const ClipboardEntry &entry = m_sets.clipboards().at(index);
    FunctionMenu::Context context = m_functionMenuContext ? m_functionMenuContext() : FunctionMenu::Context {};
    context.matchType = entry.matchType();
    context.locked = entry.isLocked();
    context.index = index;
    context.forGrid = true;
    context.forSearch = false;
    context.selectMode = m_window->selectMode();
    return FunctionMenu::build(context);
}

void GridController::openCellMenu(int cell, QPoint globalPos)
{
    const QList<MenuEntry> entries = cellMenuEntries(cell);
    if (entries.isEmpty())
        return;
    if (!m_cellMenu) {
        m_cellMenu = std::make_unique<EntryMenu>();
        m_cellMenu->setObjectName(QStringLiteral("cellMenu"));
    }
    // The clipboard is found again by its cell when an entry is chosen, so a
    // capture while the menu is open does not shift it onto another one.
    const quint64 identity = m_window->clipboardsDisplayed().at(cell).identity();
    m_cellMenu->setHandler([this, cell, identity](const MenuEntry &entry) {
        // After the menu has let go of the pointer and keyboard, so a paste
        // reaches the application in front.
        QTimer::singleShot(0, this, [this, cell, identity, function = entry.function] {
            const QList<ClipboardEntry> &shown = m_window->clipboardsDisplayed();
            if (cell >= shown.size() || shown.at(cell).identity() != identity) {
                qCInfo(lcApp) << "the clipboard of the menu's cell is gone; nothing done";
                return;
            }
            choose(cell, function);
        });
    });
    m_cellMenu->setEntries(entries);
    m_cellMenu->popup(globalPos);
}

QImage GridController::previewImage(int cell, bool large) const
{
    const int index = setIndexOfCell(cell);
    if (index < 0)
        return {};
    ClipboardEntry &entry = m_sets.clipboards()[index];
    if (large)
        return ClipboardImages::imageFromItemsOfClipboard(entry, m_files);
    // The stored preview, read through the store (which opens a sealed one);
    // a file that cannot be read falls back to the preview held in memory.
    if (entry.toolTipImagePath() && !entry.toolTipImagePath()->isEmpty()) {
        if (const std::optional<QString> path = m_files.fileInCurrentSet(*entry.toolTipImagePath())) {
            if (const std::optional<QCborValue> preview = m_files.unarchive(*path, StoreFiles::kMaxPreviewSize);
                preview && preview->isByteArray()) {
                QImage image = QImage::fromData(preview->toByteArray());
                if (!image.isNull())
                    return image;
            }
        }
    }
    return entry.toolTipImageData() ? QImage::fromData(*entry.toolTipImageData()) : QImage();
}

void GridController::choose(int cell, const QString &function)
{
    // The "Menu" modifiers with a digit key open the menu over its cell.
    if (function == FunctionNames::Menu && cell >= 0) {
        if (PasteItem *item = m_window->grid()->cellAt(cell))
            openCellMenu(cell, item->mapToGlobal(item->rect().center()));
        return;
    }
    // Tab and the set-wide functions name no cell.
    const int index = cell < 0 ? -1 : setIndexOfCell(cell);
    if (cell >= 0 && index < 0) {
        qCInfo(lcApp) << "grid cell" << cell << "shows no clipboard of the current set";
        return;
    }
    // Functions act on the selection while the grid is in select mode.
    m_dispatcher.setSelectMode(m_window->selectMode());
    m_dispatcher.clipboardChosenAtIndex(index, function);
}

void GridController::refreshIfShown()
{
    if (m_window->gridDisplayed())
        m_window->updateGrid(false);
}

void GridController::cellActivated(int cell, quint64 modifierFlags)
{
    const QList<ClipboardEntry> &shown = m_window->clipboardsDisplayed();
    if (cell < 0 || cell >= shown.size())
        return;
    const FunctionShortcuts shortcuts = [this] {
        QList<quint64> stored;
        for (const qint64 mask : std::as_const(m_values.gShortcuts))
            stored.append(static_cast<quint64>(mask));
        return FunctionShortcuts::fromStored(stored);
    }();
    const std::optional<QString> function =
        shortcuts.functionForKeyModifiers(modifierFlags, shown.at(cell).matchType());
    if (!function) {
        qCInfo(lcApp) << "no function for a click with modifiers" << Qt::hex << modifierFlags;
        return;
    }
    choose(cell, *function);
}

void GridController::moveClipboard(int fromCell, int toCell)
{
    ClipboardList &clipboards = m_sets.clipboards();
    const int from = setIndexOfCell(fromCell);
    const int count = static_cast<int>(m_window->clipboardsDisplayed().size());
    int to = toCell >= count ? static_cast<int>(clipboards.size()) : setIndexOfCell(toCell);
    if (from < 0 || to < 0)
        return;
    // "Before position to": the entry leaves its place first.
    if (from < to)
        --to;
    if (from == to)
        return;
    clipboards.move(from, to);
    m_sets.markClipboardsChanged();
    // The new order is the user's doing: it is kept at once, as any other edit of the set.
    m_sets.saveCurrentClipboardSet();
    m_window->updateGrid(true);
}

void GridController::deleteClipboards(const QList<int> &cells)
{
    QList<int> indexes;
    for (const int cell : cells) {
        const int index = setIndexOfCell(cell);
        if (index >= 0 && !m_sets.clipboards().at(index).isLocked())
            indexes.append(index);
    }
    // From the end, so the positions still to delete stay valid.
    std::sort(indexes.begin(), indexes.end(), std::greater<>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (const int index : std::as_const(indexes))
        m_sets.deleteClipboard(index);
    if (!indexes.isEmpty())
        m_window->updateGrid(true);
}

void GridController::closeGridGivingFocusBack()
{
    if (!m_window->isVisible() && !m_window->gridDisplayed()) {
        m_engine.setGridDisplayed(false);
        return;
    }
    m_givingFocusBack = true;
    m_window->closeGrid();
    m_givingFocusBack = false;
}

void GridController::gridClosed()
{
    m_engine.setGridDisplayed(false);
    // When another window took the focus the panel closed on its own, and
    // the focus stays where the user put it.
    if (m_givingFocusBack)
        m_engine.activateFrontApplication();
}

void GridController::saveGrid()
{
    // The program's save stores the frame with the other grid settings.
    if (m_save)
        m_save();
}

} // namespace quillbox
