#include "ui/grid/PasteboardGridWindow.h"

#include "core/functions/FunctionNames.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/MatchType.h"
#include "core/store/ClipboardImages.h"
#include "core/store/ClipboardSetManager.h"
#include "help/HelpAnchors.h"
#include "ui/base/EventModifiers.h"
#include "ui/grid/CellArtwork.h"
#include "ui/grid/CellDisplayOptions.h"
#include "ui/grid/ClipboardSetStrip.h"
#include "ui/grid/GridUiLog.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridSearchField.h"
#include "ui/grid/PasteboardsGrid.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace quillbox {

namespace {

constexpr int titleBarControlsHeight = 28;
constexpr QChar nbsp(0x00A0);

// Joins the words of a phrase with no-break spaces and the phrases with two
// no-break spaces and an ordinary one, so the help line breaks only between phrases.
QString helpPhrases(std::initializer_list<const char *> phrases)
{
    QStringList out;
    for (const char *phrase : phrases)
        out.append(QString::fromLatin1(phrase).replace(QLatin1Char(' '), nbsp));
    return out.join(QString(nbsp) + nbsp + QLatin1Char(' '));
}

} // namespace

/// The two gear menus and the actions whose check marks follow the state.
struct PasteboardGridWindow::Menus
{
    QMenu *normal = nullptr;
    QMenu *multiple = nullptr;
    // Per menu (0 normal, 1 paste-multiple and drag).
    QAction *help[2] {};
    QAction *deleteMode[2] {};
    QMenu *configuration[2] {};
    QMenu *defaults[2] {};
    QMenu *sets[2] {};
    /// The sets have changed since the sets menu was built.
    bool setsStale[2] {true, true};
    QAction *selectMode = nullptr;
    QAction *dragMode = nullptr;
    QAction *pasteMultiple = nullptr;
    QAction *tab = nullptr;
    QList<QAction *> show;
    QAction *fewestRows = nullptr;
    QAction *fewestColumns = nullptr;
    // The commands on the whole set, per menu, by function name.
    QList<QAction *> wholeSet[2];
    // Configuration items by tag, per menu.
    QList<QAction *> configurationItems[2];
    QList<QAction *> defaultsItems[2];
};

PasteboardGridWindow::PasteboardGridWindow(
    ClipboardSetManager &sets, PreferenceValues &preferences, VXPrefs &store, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_sets(sets)
    , m_preferences(preferences)
    , m_store(store)
    , m_menus(std::make_unique<Menus>())
{
    setObjectName(QStringLiteral("pasteboardGridWindow"));
    setWindowTitle(tr("Clipboards"));
    // A tool window is a utility window to EWMH window managers, which keep
    // it out of the taskbar; unlike a popup it still takes the keyboard.
    setAutoFillBackground(true);

    m_grid = new PasteboardsGrid(this);
    m_grid->setFocusPolicy(Qt::StrongFocus);
    m_grid->setMaxSize(m_preferences.saveCount);

    buildMenus();
    buildTitleBar();
    m_setStrip = new ClipboardSetStrip(this);
    connect(m_setStrip, &ClipboardSetStrip::setChosen, this, &PasteboardGridWindow::chooseSet);
    connect(m_setStrip, &ClipboardSetStrip::helpRequested, this,
        [this] { Q_EMIT helpRequested(QString(HelpAnchors::Grid)); });
    connect(m_setStrip, &ClipboardSetStrip::preferencesRequested, this, &PasteboardGridWindow::preferencesRequested);

    m_gridHelpField = new QLabel(this);
    m_gridHelpField->setObjectName(QStringLiteral("gridHelpField"));
    m_gridHelpField->setWordWrap(true);
    m_gridHelpField->setAlignment(Qt::AlignCenter);
    m_gridHelpField->setAutoFillBackground(true);
    QPalette helpPalette = m_gridHelpField->palette();
    helpPalette.setColor(QPalette::Window, QColor::fromCmykF(0.2f, 0, 0.2f, 0)); // gridHelpBackgroundColor
    helpPalette.setColor(QPalette::WindowText, Qt::darkGray);
    m_gridHelpField->setPalette(helpPalette);
    QFont helpFont = m_gridHelpField->font();
    helpFont.setBold(true);
    helpFont.setPointSize(9);
    m_gridHelpField->setFont(helpFont);
    m_gridHelpField->hide();

    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setInterval(blinkIntervalMs);
    connect(m_blinkTimer, &QTimer::timeout, this, &PasteboardGridWindow::blinkTick);

    m_cellSize = GridGeometry::cellSizeForGridSize(m_preferences.gridSize);
    m_grid->setCellSize(m_cellSize);

    connect(&m_sets, &ClipboardSetManager::gridUpdateRequested, this, [this](bool) {
        if (m_gridDisplayed)
            updateGrid(true);
    });
    // Hidden, the choosers wait for the next show, which lays them out anew:
    // with many sets every update of the sets would cost as much as a show.
    connect(&m_sets, &ClipboardSetManager::setMenusChanged, this, [this] {
        if (isVisible())
            updateSetChoosers();
        else
            markSetsMenusStale();
    });
    connect(&m_sets, &ClipboardSetManager::suspendSavingChanged, this, &PasteboardGridWindow::updateTitle);
    connect(&m_sets, &ClipboardSetManager::lockedCountChanged, m_grid,
        [this](int count) { m_grid->setLockedCount(count); });
    connect(&m_sets, &ClipboardSetManager::searchFieldTextRestored, m_searchField, &QLineEdit::setText);
    watchScreens();
    setGridMenuItemsState();
}

PasteboardGridWindow::~PasteboardGridWindow() = default;

void PasteboardGridWindow::buildTitleBar()
{
    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->installEventFilter(this);
    auto *layout = new QHBoxLayout(m_titleBar);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);

    m_gridPopupButton = new QToolButton(m_titleBar);
    m_gridPopupButton->setObjectName(QStringLiteral("gridPopupButton"));
    m_gridPopupButton->setPopupMode(QToolButton::InstantPopup);
    m_gridPopupButton->setAutoRaise(true);
    m_gridPopupButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_gridPopupButton);

    m_titleLabel = new QLabel(tr("Clipboards"), m_titleBar);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_titleLabel, 1);

    m_titleBarSetsPopup = new QComboBox(m_titleBar);
    m_titleBarSetsPopup->setObjectName(QStringLiteral("titleBarSetsPopup"));
    m_titleBarSetsPopup->setFocusPolicy(Qt::NoFocus);
    m_titleBarSetsPopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_titleBarSetsPopup, &QComboBox::activated, this,
        [this](int index) { chooseSet(m_titleBarSetsPopup->itemText(index)); });
    layout->addWidget(m_titleBarSetsPopup);

    m_setsLockButton = new QToolButton(m_titleBar);
    m_setsLockButton->setObjectName(QStringLiteral("setsLockButton"));
    m_setsLockButton->setCheckable(true);
    m_setsLockButton->setAutoRaise(true);
    m_setsLockButton->setFocusPolicy(Qt::NoFocus);
    // Drawn, not a lock character: few desktops have a font that holds one.
    const qreal ratio = devicePixelRatioF();
    QPixmap lock(QSize(16, 16) * ratio);
    lock.setDevicePixelRatio(ratio);
    lock.fill(Qt::transparent);
    {
        QPainter painter(&lock);
        CellArtwork::paintLock(painter, QRectF(3.5, 1, 9, 13.5), palette().color(QPalette::ButtonText));
    }
    m_setsLockButton->setIcon(QIcon(lock));
    m_setsLockButton->setToolTip(tr("Lock this clipboard set"));
    connect(m_setsLockButton, &QToolButton::toggled, this, [this](bool locked) {
        if (locked != m_sets.currentClipboardSetIsLocked())
            m_sets.setsToggleLock(locked);
    });
    layout->addWidget(m_setsLockButton);
    layout->addStretch();

    m_searchField = new PasteboardGridSearchField(m_titleBar);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setGrid(m_grid);
    m_searchField->setFixedWidth(120);
    connect(m_searchField, &PasteboardGridSearchField::searchRequested, this, [this] {
        m_sets.setSearchFieldText(m_searchField->text());
        updateGrid(true);
    });
    layout->addWidget(m_searchField);
    m_titleBar->setFixedHeight(titleBarControlsHeight);
}

void PasteboardGridWindow::buildMenus()
{
    Menus &m = *m_menus;
    m.normal = new QMenu(this);
    m.multiple = new QMenu(this);

    for (int which = 0; which < 2; ++which) {
        QMenu *menu = which == 0 ? m.normal : m.multiple;
        m.help[which] = menu->addAction(tr("Show Help Line"), this, &PasteboardGridWindow::gridShowHideHelp);
        m.help[which]->setCheckable(true);
        menu->addSeparator();
        if (which == 1) {
            m.dragMode = menu->addAction(tr("Drag Mode"), this, &PasteboardGridWindow::toggleDragMode);
            m.pasteMultiple = menu->addAction(tr("Paste Multiple"), this, &PasteboardGridWindow::togglePasteMultiple);
            m.dragMode->setCheckable(true);
            m.pasteMultiple->setCheckable(true);
        } else {
            m.selectMode = menu->addAction(tr("Select Mode"), this, &PasteboardGridWindow::toggleSelectMode);
            m.selectMode->setCheckable(true);
            menu->addAction(tr("Paste Multiple"), this, &PasteboardGridWindow::togglePasteMultiple);
            menu->addAction(tr("Drag Mode"), this, &PasteboardGridWindow::toggleDragMode);
        }
        m.deleteMode[which] = menu->addAction(tr("Delete Mode"), this, &PasteboardGridWindow::toggleDelete);
        m.deleteMode[which]->setCheckable(true);
        if (which == 1) {
            m.tab = menu->addAction(tr("Tab After Each Paste"), this, &PasteboardGridWindow::togglePasteMultipleTab);
            m.tab->setCheckable(true);
            menu->addSection(tr("Show"));
            auto *showGroup = new QActionGroup(menu);
            const struct
            {
                ShowTag tag;
                QString title;
            } shows[] = {{ShowAll, tr("All Clipboards")}, {ShowLockedOnly, tr("Locked Clipboards Only")},
                {ShowRecentOnly, tr("Recent Clipboards Only")},
                {ShowRecentAndLocked, tr("Recent and Locked Clipboards")}};
            for (const auto &show : shows) {
                QAction *action = menu->addAction(show.title);
                action->setCheckable(true);
                action->setData(show.tag);
                showGroup->addAction(action);
                connect(action, &QAction::triggered, this, [this, tag = show.tag] { setPasteMultipleShow(tag); });
                m.show.append(action);
            }
            menu->addSeparator();
            m.fewestRows = menu->addAction(tr("Use Fewest Rows"), this, &PasteboardGridWindow::toggleUseFewestRows);
            m.fewestColumns =
                menu->addAction(tr("Use Fewest Columns"), this, &PasteboardGridWindow::toggleUseFewestColumns);
            m.fewestRows->setCheckable(true);
            m.fewestColumns->setCheckable(true);
        }
        menu->addSeparator();
        menu->addAction(tr("Search Clipboards..."), this, &PasteboardGridWindow::searchDialogRequested);
        QAction *again =
            menu->addAction(tr("Search Again In Another Set"), this, &PasteboardGridWindow::searchAgainRequested);
        connect(
            menu, &QMenu::aboutToShow, again, [this, again] { again->setEnabled(!m_searchField->text().isEmpty()); });
        menu->addSeparator();

        // The commands on the whole set, as the tray menu has them: with no
        // tray on the desktop this menu is where they are.
        for (const QLatin1StringView function :
            {FunctionNames::DeleteAllClipboards, FunctionNames::DeleteUnlockedClipboards,
                FunctionNames::LockAllClipboards, FunctionNames::UnlockAllClipboards, FunctionNames::GoToAllUrls}) {
            QAction *action = menu->addAction(QString(function));
            action->setData(QString(function));
            connect(action, &QAction::triggered, this, [this, name = QString(function)] {
                // Once the menu has let go of the pointer and the keyboard.
                QTimer::singleShot(0, this, [this, name] { Q_EMIT clipboardChosen(-1, name); });
            });
            m.wholeSet[which].append(action);
        }
        connect(menu, &QMenu::aboutToShow, this, [this, which] { setWholeSetItemsState(which); });
        menu->addSeparator();

        QMenu *configuration = menu->addMenu(tr("Configuration"));
        m.configuration[which] = configuration;
        const struct
        {
            int tag;
            QString title;
        } configurationItems[] = {{7, tr("Display Text Clipboards Unformatted")}, {6, tr("Allow Me to Position Grid")},
            {5, tr("Display Grid Near Cursor")}, {11, tr("Display Large Hover Images")},
            {8, tr("Classic Grid Display")}, {0, QString()}, {1, tr("Smallest Grid")}, {2, tr("Small Grid")},
            {3, tr("Medium Grid")}, {4, tr("Large Grid")}, {9, tr("Fit History to Screen")},
            {10, tr("Fit Clipboards to Screen")}};
        for (const auto &item : configurationItems) {
            if (item.tag == 0) {
                configuration->addSeparator();
                continue;
            }
            QAction *action = configuration->addAction(item.title);
            action->setCheckable(true);
            action->setData(item.tag);
            connect(action, &QAction::triggered, this, [this, tag = item.tag] { gridConfigurationChanged(tag); });
            m.configurationItems[which].append(action);
        }

        QMenu *defaults = menu->addMenu(tr("Defaults"));
        m.defaults[which] = defaults;
        const struct
        {
            QString title;
            bool PreferenceValues::*member;
        } defaultsItems[] = {
            {tr("Paste Text Unformatted by Default"), &PreferenceValues::pasteTextClipboardsAsUnformattedByDefault},
            {tr("Type Text by Default"), &PreferenceValues::typeTextClipboardsByDefault},
            {tr("Go to URL by Default"), &PreferenceValues::goToURLClipboardsByDefault},
            {tr("Move Selected"), &PreferenceValues::moveSelected},
            {tr("Group Locked at Start"), &PreferenceValues::groupLockedStart},
            {tr("Group Locked at End"), &PreferenceValues::groupLockedEnd}};
        for (const auto &item : defaultsItems) {
            QAction *action = defaults->addAction(item.title);
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, [this, member = item.member](bool on) {
                m_preferences.*member = on;
                // A text is typed or pasted unformatted by default, not both.
                if (on && member == &PreferenceValues::pasteTextClipboardsAsUnformattedByDefault)
                    m_preferences.typeTextClipboardsByDefault = false;
                if (on && member == &PreferenceValues::typeTextClipboardsByDefault)
                    m_preferences.pasteTextClipboardsAsUnformattedByDefault = false;
                // Locked clipboards are grouped at one end at most.
                if (on && member == &PreferenceValues::groupLockedStart)
                    m_preferences.groupLockedEnd = false;
                if (on && member == &PreferenceValues::groupLockedEnd)
                    m_preferences.groupLockedStart = false;
                // The set follows the new grouping at once.
                if (member == &PreferenceValues::groupLockedStart || member == &PreferenceValues::groupLockedEnd)
                    m_sets.groupLockedClipboards();
                setGridMenuItemsState();
                Q_EMIT saveRequested();
                updateGrid(true);
            });
            m.defaultsItems[which].append(action);
        }
        menu->addSeparator();
        menu->addAction(tr("New Note..."), this, &PasteboardGridWindow::newNoteRequested);
        m.sets[which] = menu->addMenu(tr("Clipboard Sets"));
        addSetsMenuTail(m.sets[which]);
        // Its sets are put in as the menu that holds it opens, not at every update.
        connect(menu, &QMenu::aboutToShow, this, [this, which] { buildSetsMenu(which); });
        // The tray and the preferences switch modes too: the marks are read
        // again each time the menu opens.
        connect(menu, &QMenu::aboutToShow, this, &PasteboardGridWindow::setGridMenuItemsState);
        menu->addSeparator();
        menu->addAction(tr("Open Preferences"), this, &PasteboardGridWindow::preferencesRequested);
        // Without a tray icon nothing else quits the program.
        QAction *quit = menu->addAction(tr("Quit"));
        connect(quit, &QAction::triggered, this,
            [this] { QTimer::singleShot(0, this, &PasteboardGridWindow::quitRequested); });
    }
}

void PasteboardGridWindow::setWholeSetItemsState(int which)
{
    // Showing part of the set, the grid's cells are not the set the commands act on.
    const bool wholeSetShown = which == 0 || m_preferences.pasteMultipleShowTag == ShowAll;
    const ClipboardList &clipboards = m_sets.clipboards();
    const auto count = clipboards.size();
    const auto locked =
        std::count_if(clipboards.cbegin(), clipboards.cend(), [](const ClipboardEntry &e) { return e.isLocked(); });
    const bool anyUrl = std::any_of(clipboards.cbegin(), clipboards.cend(),
        [](const ClipboardEntry &e) { return e.matchType() == toInt(MatchType::Url); });
    for (QAction *action : std::as_const(m_menus->wholeSet[which])) {
        const QString function = action->data().toString();
        bool enabled = false;
        if (function == FunctionNames::DeleteAllClipboards)
            enabled = count > 0;
        else if (function == FunctionNames::DeleteUnlockedClipboards)
            enabled = locked < count;
        else if (function == FunctionNames::LockAllClipboards)
            enabled = count > locked;
        else if (function == FunctionNames::UnlockAllClipboards)
            enabled = locked > 0;
        else if (function == FunctionNames::GoToAllUrls)
            enabled = anyUrl;
        action->setEnabled(wholeSetShown && enabled);
    }
}

QMenu *PasteboardGridWindow::gridMenu() const
{
    return pasteMultipleOrDragMode() ? m_menus->multiple : m_menus->normal;
}

bool PasteboardGridWindow::pasteMultipleOrDragMode() const
{
    return m_preferences.pasteMultiple || m_preferences.gDragMode;
}

void PasteboardGridWindow::setFunctionShortcuts(const FunctionShortcuts &shortcuts)
{
    m_shortcuts = shortcuts;
    m_grid->setFunctionShortcuts(shortcuts);
}

int PasteboardGridWindow::titleBarHeight() const
{
    return m_titleBar->height() + (m_setStrip->isVisibleTo(this) ? m_setStrip->sizeHint().height() : 0);
}

// --- The refresh --------------------------------------------------------------

QList<ClipboardEntry> PasteboardGridWindow::shownClipboards()
{
    ClipboardList &clipboards = m_sets.clipboards();
    const int show = m_preferences.pasteMultipleShowTag;
    if (!pasteMultipleOrDragMode() || show == ShowAll)
        return clipboards;

    QList<ClipboardEntry> shown;
    const qsizetype count = clipboards.size();
    const qsizetype recent = std::min<qsizetype>(show == ShowLockedOnly ? 0 : 9, count);
    qsizetype i = 0;
    for (; i < recent; ++i) {
        if (clipboards.at(i).isLocked())
            break;
        shown.append(clipboards.at(i));
    }
    if (show != ShowRecentOnly) {
        for (; i < count; ++i) {
            if (clipboards.at(i).isLocked())
                shown.append(clipboards.at(i));
        }
    }
    return shown;
}

void PasteboardGridWindow::updateGrid(bool keyWindow)
{
    if (m_preferences.saveClipboards)
        m_sets.checkForChangedSetsOrClipboards();

    ClipboardList &clipboards = m_sets.clipboards();
    // Selections belong to select mode only.
    if (!m_gSelectMode) {
        for (qsizetype i = 0; i < clipboards.size(); ++i) {
            if (clipboards.at(i).isSelected())
                clipboards[i].setSelected(false);
        }
    }

    // Trim the set to its history size: the oldest unlocked go first; the
    // newest and the locked ones always stay.
    const bool showingSet = !pasteMultipleOrDragMode() || m_preferences.pasteMultipleShowTag == ShowAll;
    const qsizetype saveCount = std::max(m_preferences.saveCount, 1);
    if (showingSet && clipboards.size() > saveCount) {
        for (qsizetype i = clipboards.size() - 1; i >= 1 && clipboards.size() > saveCount; --i) {
            if (!clipboards.at(i).isLocked())
                clipboards.removeAt(i);
        }
        m_sets.markClipboardsChanged();
    }
    m_clipboardsDisplayed = shownClipboards();

    // Geometry.
    GridGeometry::ShapeInput in;
    in.clipboardCount =
        static_cast<int>(std::min<qsizetype>(m_clipboardsDisplayed.size(), GridGeometry::maxPasteItemCount));
    in.screen = gridScreenSize();
    in.titleBarHeight = titleBarHeight();
    in.gridSize = m_preferences.gridSize;
    in.saveCount = m_preferences.saveCount;
    in.cellSize = m_cellSize;
    in.gridShowHelp = m_preferences.gridShowHelp;
    in.useFewestRows = m_preferences.useFewestRows;
    in.useFewestColumns = m_preferences.useFewestColumns;
    in.pasteMultipleOrDragMode = pasteMultipleOrDragMode();
    m_shape = GridGeometry::shape(in);
    m_grid->setCellSize(m_shape.cellSize);
    m_grid->setRows(m_shape.rows, m_shape.columns, m_shape.numberOfPasteItems, m_shape.useFewestColumns);

    // Cells.
    CellDisplayOptions options;
    options.showDigits = (m_active || keyWindow) && !m_searchField->hasFocus();
    options.displayTextClipboardsAsUnformatted = m_preferences.displayTextClipboardsAsUnformatted;
    options.useClassicGridDisplay = m_preferences.useClassicGridDisplay;
    options.searchFor = m_searchField->text();
    if (m_theSearchHighlightClipboard) {
        options.searchTargetIndex = static_cast<int>(m_clipboardsDisplayed.indexOf(*m_theSearchHighlightClipboard));
        if (options.searchTargetIndex >= 0)
            m_theSearchHighlightClipboard.reset();
    }
    GridAppearance appearance = m_grid->appearance();
    appearance.gDarkMode = palette().color(QPalette::Window).lightness() < 128;
    appearance.gShowGridAdornments = m_gShowGridAdornments;
    m_grid->setAppearance(appearance);
    m_grid->setSelectMode(m_gSelectMode);
    m_grid->setDragMode(m_preferences.gDragMode);
    m_grid->setDisplayLargeHoverImages(m_preferences.gDisplayLargeHoverImages);
    m_grid->setKeepLockedGrouped(m_preferences.groupLockedStart || m_preferences.groupLockedEnd);
    m_grid->setCells(m_clipboardsDisplayed.mid(0, GridGeometry::maxPasteItemCount), options);
    giveCellsPicturesFromItems();
    // An empty list still lays out one position (the grid keeps its shape);
    // its cell has nothing to show.
    if (m_clipboardsDisplayed.isEmpty()) {
        if (PasteItem *first = m_grid->cellAt(0))
            first->hide();
    }

    if (options.searchTargetIndex >= 0) {
        stopBlink();
        m_theSearchHighlightCell = m_grid->cellAt(options.searchTargetIndex);
        m_blinkCount = 7;
        m_blinkTimer->start();
    }

    // The bars above the grid keep their buttons whole: a narrow grid (few
    // clipboards, several sets) gets a panel as wide as they need, up to the
    // screen's width, with the grid in its middle.
    updateSetChoosers();
    const QSize gridSize = GridGeometry::gridSize(m_shape);
    const int barsWidth = std::min(std::max(m_titleBar->minimumSizeHint().width(),
                                       m_setStrip->isVisibleTo(this) ? m_setStrip->minimumSizeHint().width() : 0),
        in.screen.width());
    const int panelWidth = std::max(gridSize.width(), barsWidth);

    // Help line.
    int helpHeight = 0;
    if (m_preferences.gridShowHelp) {
        m_gridHelpField->setText(helpLineText(m_preferences.gDragMode,
            !pasteMultipleOrDragMode() || m_preferences.pasteMultipleShowTag == ShowAll,
            m_shortcuts.modifiersHelpString()));
        helpHeight = m_gridHelpField->heightForWidth(panelWidth) + 2;
        m_gridHelpField->show();
    } else {
        m_gridHelpField->clear();
        m_gridHelpField->hide();
    }

    // Layout inside the panel: title bar, set strip, grid, help line.
    const int top = m_titleBar->height();
    m_titleBar->setGeometry(0, 0, panelWidth, top);
    int y = top;
    if (m_setStrip->isVisibleTo(this)) {
        const int stripHeight = m_setStrip->sizeHint().height();
        m_setStrip->setGeometry(0, y, panelWidth, stripHeight);
        y += stripHeight;
    }
    m_grid->setGeometry((panelWidth - gridSize.width()) / 2, y, gridSize.width(), gridSize.height());
    m_gridHelpField->setGeometry(0, y + gridSize.height(), panelWidth, helpHeight);

    // Size and place the panel.
    GridGeometry::PlacementInput placement;
    placement.size = GridGeometry::panelSize(QSize(panelWidth, gridSize.height()), titleBarHeight(), helpHeight);
    placement.current = geometry();
    placement.pointer = QCursor::pos();
    placement.screens = screens();
    placement.displayGridNearCursor = m_preferences.displayGridNearCursor;
    placement.gridDisplayed = m_gridDisplayed && isVisible();
    placement.keepTopEdge = pasteMultipleOrDragMode() || m_preferences.allowMeToPositionGrid;
    const QRect frame = GridGeometry::panelFrame(placement);
    setFixedSize(frame.size());
    if (frame != geometry())
        setGeometry(frame);
}

void PasteboardGridWindow::giveCellsPicturesFromItems()
{
    // Cells that fit the clipboards to the screen are too large for the
    // stored thumbnail: they show the picture the clipboard holds.
    if (m_preferences.gridSize != GridGeometry::fitShownGridSize) {
        m_cellPictures.clear();
        return;
    }
    const QSize limit = (m_shape.cellSize * devicePixelRatioF()).toSize();
    if (limit != m_cellPicturesSize) {
        m_cellPictures.clear();
        m_cellPicturesSize = limit;
    }
    QHash<quint64, QImage> kept;
    const qsizetype shown = std::min<qsizetype>(m_clipboardsDisplayed.size(), GridGeometry::maxPasteItemCount);
    for (qsizetype i = 0; i < shown; ++i) {
        const ClipboardEntry &entry = m_clipboardsDisplayed.at(i);
        PasteItem *cell = m_grid->cellAt(static_cast<int>(i));
        if (!cell || !entry.displaysImage())
            continue;
        QImage picture = m_cellPictures.value(entry.identity());
        if (picture.isNull()) {
            // Read through a copy: the items stay out of the list shown.
            ClipboardEntry reading = entry;
            picture = ClipboardImages::imageFromItemsOfClipboard(reading, m_sets.files());
            if (picture.isNull())
                continue; // the thumbnail stays
            if (picture.width() > limit.width() || picture.height() > limit.height())
                picture = picture.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        kept.insert(entry.identity(), picture);
        cell->setCellImage(picture);
    }
    m_cellPictures = std::move(kept);
}

QSize PasteboardGridWindow::gridScreenSize() const
{
    QScreen *screen = m_preferences.displayGridNearCursor ? QGuiApplication::screenAt(QCursor::pos()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

QList<GridGeometry::Screen> PasteboardGridWindow::screens() const
{
    QList<GridGeometry::Screen> out;
    for (QScreen *screen : QGuiApplication::screens())
        out.append({screen->geometry(), screen->availableGeometry()});
    return out;
}

QString PasteboardGridWindow::helpLineText(bool dragMode, bool showAll, const QString &modifiersHelp)
{
    QString prefix;
    if (dragMode && showAll)
        prefix = helpPhrases({"DRAG to Paste or Rearrange", "RIGHT CLICK for menu", "KEY MODIFIERS:"});
    else if (dragMode)
        prefix = helpPhrases({"DRAG to Paste", "RIGHT CLICK for menu", "KEY MODIFIERS:"});
    else
        prefix = helpPhrases({"CLICK to Paste", "RIGHT CLICK for menu", "KEY MODIFIERS:"});
    return prefix + modifiersHelp;
}

QString PasteboardGridWindow::helpText() const
{
    return m_gridHelpField->isVisibleTo(this) ? m_gridHelpField->text() : QString();
}

// --- Showing and closing ------------------------------------------------------

void PasteboardGridWindow::showGrid()
{
    m_gridDisplayed = true;
    m_framePlaced = true;
    // Each showing starts with no cell chosen by the keyboard.
    m_grid->setKeyboardIndex(-1);
    // The gear's marks, for a mode switched elsewhere while the panel was away.
    setGridMenuItemsState();
    updateGrid(true);
    show();
    raise();
    activateWindow();
    m_grid->setFocus(Qt::ActiveWindowFocusReason);
}

void PasteboardGridWindow::closeGrid()
{
    m_gridDisplayed = false;
    stopBlink();
    hide();
    Q_EMIT gridClosed();
}

void PasteboardGridWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    const bool active = isActiveWindow();
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        windowDidBecomeKey();
    else
        windowDidResignKey();
}

void PasteboardGridWindow::windowDidBecomeKey()
{
    if (pasteMultipleOrDragMode() && m_gridDisplayed)
        updateGrid(false);
}

void PasteboardGridWindow::windowDidResignKey()
{
    stopBlink();
    if (pasteMultipleOrDragMode()) {
        // The panel stays for the next paste; only the digits go.
        if (m_gridDisplayed)
            updateGrid(false);
    } else if (m_gridDisplayed && !m_holdOpen) {
        closeGrid();
    }
}

// --- Frames and screens --------------------------------------------------------

void PasteboardGridWindow::setGridFrame()
{
    if (!pasteMultipleOrDragMode() && !m_preferences.allowMeToPositionGrid)
        return;
    const QCborValue stored = m_store.objectForKey(GridGeometry::frameKey(pasteMultipleOrDragMode()));
    if (!stored.isString())
        return;
    const std::optional<QRect> saved = GridGeometry::rectFromString(stored.toString());
    if (!saved) {
        qCWarning(lcUiGrid) << "ignoring an unreadable saved grid frame" << stored.toString();
        return;
    }
    if (const std::optional<QRect> frame = GridGeometry::restoredFrame(*saved, screens())) {
        setGeometry(*frame);
        m_framePlaced = true;
        return;
    }
    const QList<GridGeometry::Screen> all = screens();
    if (!all.isEmpty())
        setGeometry(GridGeometry::centred(size(), all.first().available));
}

void PasteboardGridWindow::storeGridFrame()
{
    const bool keeps = pasteMultipleOrDragMode() || m_preferences.allowMeToPositionGrid;
    const QString key = GridGeometry::frameKey(pasteMultipleOrDragMode());
    if (keeps) {
        // A panel neither shown nor put on its saved frame has no place of
        // its own yet; the frame saved (for a screen that is away) stays.
        if (!m_framePlaced)
            return;
        const QString frame = GridGeometry::stringFromRect(geometry());
        m_store.setObject(frame, key);
        if (key == PreferenceKeys::gridFrame)
            m_preferences.gridFrame = frame;
    } else {
        m_store.removeObjectForKey(PreferenceKeys::gridFrame);
        m_preferences.gridFrame.clear();
    }
}

void PasteboardGridWindow::watchScreens()
{
    auto watch = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, &PasteboardGridWindow::screensChanged);
        connect(screen, &QScreen::availableGeometryChanged, this, &PasteboardGridWindow::screensChanged);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
        watch(screen);
        screensChanged();
    });
    // Removal is reported before the screen goes; look again once it has.
    connect(qApp, &QGuiApplication::screenRemoved, this,
        [this] { QTimer::singleShot(0, this, &PasteboardGridWindow::screensChanged); });
}

void PasteboardGridWindow::screensChanged()
{
    setGridFrame();
    if (m_gridDisplayed)
        updateGrid(true);
}

// --- Search marking and the shake ----------------------------------------------

void PasteboardGridWindow::highlightSearchedClipboard(const ClipboardEntry &record)
{
    m_theSearchHighlightClipboard = record;
}

void PasteboardGridWindow::blinkTick()
{
    PasteItem *cell = m_theSearchHighlightCell;
    if (!cell || m_blinkCount <= 0) {
        if (cell) {
            cell->setCellBlank(false);
            cell->update();
        }
        m_blinkTimer->stop();
        return;
    }
    cell->setCellBlank(m_blinkCount % 2 == 1);
    cell->update();
    --m_blinkCount;
}

void PasteboardGridWindow::stopBlink()
{
    m_blinkTimer->stop();
    m_blinkCount = 0;
    if (m_theSearchHighlightCell)
        m_theSearchHighlightCell->setCellBlank(false);
}

void PasteboardGridWindow::jiggleGrid()
{
    m_jiggleCount = 20;
    QTimer::singleShot(jiggleDelayMs, this, [this] { jiggleStep(true); });
}

void PasteboardGridWindow::jiggleStep(bool down)
{
    if (down) {
        if (m_jiggleCount <= 0)
            return;
        move(x() - m_jiggleCount, y());
        QTimer::singleShot(jiggleDelayMs, this, [this] { jiggleStep(false); });
    } else {
        move(x() + m_jiggleCount, y());
        m_jiggleCount -= 7;
        QTimer::singleShot(jiggleDelayMs, this, [this] { jiggleStep(true); });
    }
}

// --- Modes and the gear menu ----------------------------------------------------

void PasteboardGridWindow::setGridSize(int gridSize)
{
    m_preferences.gridSize = gridSize;
    m_cellSize = GridGeometry::cellSizeForGridSize(gridSize);
    m_grid->setCellSize(m_cellSize);
    setGridMenuItemsState();
}

QString PasteboardGridWindow::gearImageName() const
{
    const bool deleting = m_preferences.deleteMode;
    if (!pasteMultipleOrDragMode()) {
        if (m_gSelectMode)
            return QStringLiteral("GearS");
        return deleting ? QStringLiteral("GearTrash") : QStringLiteral("Gear");
    }
    QString name = m_preferences.pasteMultiple ? QStringLiteral("GearM") : QStringLiteral("GearD");
    if (m_preferences.pasteMultipleTab)
        name += QLatin1Char('T');
    if (deleting)
        name += QStringLiteral("Trash");
    return name;
}

void PasteboardGridWindow::setGridMenuItemsState()
{
    Menus &m = *m_menus;
    const int which = pasteMultipleOrDragMode() ? 1 : 0;
    m_gridPopupButton->setMenu(gridMenu());
    // The gear's marks stand in for its images: M paste multiple, D drag,
    // S select, T Tab after paste, a cross for delete mode.
    const QString image = gearImageName();
    QString mark = image.mid(4);
    mark.replace(QStringLiteral("Trash"), QStringLiteral("\u00d7"));
    m_gridPopupButton->setText(QStringLiteral("\u2699") + mark);
    m_gridPopupButton->setToolTip(image);

    m.help[which]->setChecked(m_preferences.gridShowHelp);
    m.deleteMode[which]->setChecked(m_preferences.deleteMode);
    m.selectMode->setChecked(m_gSelectMode);
    m.dragMode->setChecked(m_preferences.gDragMode);
    m.pasteMultiple->setChecked(m_preferences.pasteMultiple);
    m.tab->setChecked(m_preferences.pasteMultipleTab);
    for (QAction *show : std::as_const(m.show))
        show->setChecked(show->data().toInt() == m_preferences.pasteMultipleShowTag);
    m.fewestRows->setChecked(m_preferences.useFewestRows);
    m.fewestColumns->setChecked(m_preferences.useFewestColumns);

    for (QAction *action : std::as_const(m.configurationItems[which])) {
        const int tag = action->data().toInt();
        bool on = false;
        switch (tag) {
        case 5:
            on = m_preferences.displayGridNearCursor;
            break;
        case 6:
            on = m_preferences.allowMeToPositionGrid;
            break;
        case 7:
            on = m_preferences.displayTextClipboardsAsUnformatted;
            break;
        case 8:
            on = m_preferences.useClassicGridDisplay;
            break;
        case 11:
            on = m_preferences.gDisplayLargeHoverImages;
            break;
        default:
            on = tag == m_preferences.gridSize;
        }
        action->setChecked(on);
    }
    const bool defaults[] = {m_preferences.pasteTextClipboardsAsUnformattedByDefault,
        m_preferences.typeTextClipboardsByDefault, m_preferences.goToURLClipboardsByDefault, m_preferences.moveSelected,
        m_preferences.groupLockedStart, m_preferences.groupLockedEnd};
    for (qsizetype i = 0; i < m.defaultsItems[which].size(); ++i)
        m.defaultsItems[which].at(i)->setChecked(defaults[i]);
    m.sets[which]->menuAction()->setVisible(m_preferences.saveClipboards);

    // Cell indexes are set indexes only when every clipboard is shown.
    m_grid->setDragToRearrangeAndDeleteOK(!pasteMultipleOrDragMode() || m_preferences.pasteMultipleShowTag == ShowAll);
}

void PasteboardGridWindow::toggleModeCommonHidesOnDeactivate()
{
    setGridFrame();
    setGridMenuItemsState();
    updateSetChoosers();
    updateGrid(true);
}

void PasteboardGridWindow::togglePasteMultiple()
{
    // Saving first keeps the frame of the mode being left under its own key.
    storeGridFrame();
    Q_EMIT saveRequested();
    m_preferences.pasteMultiple = !m_preferences.pasteMultiple;
    if (m_preferences.pasteMultiple) {
        m_preferences.gDragMode = false;
        m_gSelectMode = false;
    }
    toggleModeCommonHidesOnDeactivate();
}

void PasteboardGridWindow::toggleDragMode()
{
    storeGridFrame();
    Q_EMIT saveRequested();
    m_preferences.gDragMode = !m_preferences.gDragMode;
    if (m_preferences.gDragMode) {
        m_preferences.pasteMultiple = false;
        m_gSelectMode = false;
    }
    toggleModeCommonHidesOnDeactivate();
}

void PasteboardGridWindow::toggleSelectMode()
{
    storeGridFrame();
    Q_EMIT saveRequested();
    m_gSelectMode = !m_gSelectMode;
    if (m_gSelectMode) {
        m_preferences.pasteMultiple = false;
        m_preferences.gDragMode = false;
    } else {
        // Leaving select mode drops every selection; the set is saved with them gone.
        ClipboardList &clipboards = m_sets.clipboards();
        bool removed = false;
        for (qsizetype i = clipboards.size() - 1; i >= 0; --i) {
            if (clipboards.at(i).isSelected()) {
                clipboards[i].setSelected(false);
                removed = true;
            }
        }
        if (removed)
            m_sets.markClipboardsChanged();
    }
    toggleModeCommonHidesOnDeactivate();
}

void PasteboardGridWindow::toggleDelete()
{
    storeGridFrame();
    Q_EMIT saveRequested();
    m_preferences.deleteMode = !m_preferences.deleteMode;
    toggleModeCommonHidesOnDeactivate();
}

void PasteboardGridWindow::toggleUseFewestRows()
{
    m_preferences.useFewestRows = !m_preferences.useFewestRows;
    if (m_preferences.useFewestRows)
        m_preferences.useFewestColumns = false;
    setGridMenuItemsState();
    Q_EMIT saveRequested();
    updateGrid(true);
}

void PasteboardGridWindow::toggleUseFewestColumns()
{
    m_preferences.useFewestColumns = !m_preferences.useFewestColumns;
    if (m_preferences.useFewestColumns)
        m_preferences.useFewestRows = false;
    setGridMenuItemsState();
    Q_EMIT saveRequested();
    updateGrid(true);
}

void PasteboardGridWindow::gridShowHideHelp()
{
    m_preferences.gridShowHelp = !m_preferences.gridShowHelp;
    setGridMenuItemsState();
    Q_EMIT saveRequested();
    updateGrid(true);
}

void PasteboardGridWindow::toggleGridAdornments()
{
    m_gShowGridAdornments = !m_gShowGridAdornments;
    m_grid->setShowGridAdornments(m_gShowGridAdornments);
}

void PasteboardGridWindow::gridConfigurationChanged(int tag)
{
    switch (tag) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
    case 10:
        setGridSize(tag);
        break;
    case 5:
        m_preferences.displayGridNearCursor = !m_preferences.displayGridNearCursor;
        if (m_preferences.displayGridNearCursor)
            m_preferences.allowMeToPositionGrid = false;
        break;
    case 6:
        m_preferences.allowMeToPositionGrid = !m_preferences.allowMeToPositionGrid;
        if (m_preferences.allowMeToPositionGrid)
            m_preferences.displayGridNearCursor = false;
        break;
    case 7:
        m_preferences.displayTextClipboardsAsUnformatted = !m_preferences.displayTextClipboardsAsUnformatted;
        break;
    case 8:
        m_preferences.useClassicGridDisplay = !m_preferences.useClassicGridDisplay;
        break;
    case 11:
        m_preferences.gDisplayLargeHoverImages = !m_preferences.gDisplayLargeHoverImages;
        break;
    default:
        qCWarning(lcUiGrid) << "unknown grid configuration item" << tag;
        return;
    }
    setGridMenuItemsState();
    updateGrid(true);
    Q_EMIT saveRequested();
}

void PasteboardGridWindow::setPasteMultipleShow(int tag)
{
    if (tag < ShowAll || tag > ShowRecentAndLocked)
        return;
    m_preferences.pasteMultipleShowTag = tag;
    updateGrid(true);
    setGridMenuItemsState();
    Q_EMIT saveRequested();
}

void PasteboardGridWindow::togglePasteMultipleTab()
{
    m_preferences.pasteMultipleTab = !m_preferences.pasteMultipleTab;
    setGridMenuItemsState();
    Q_EMIT saveRequested();
}

// --- Sets -------------------------------------------------------------------------

void PasteboardGridWindow::updateTitle()
{
    // Copies are not taken while capture is suspended: the title says so
    // whenever the clipboards are shown.
    const bool suspended = m_sets.suspendSaving();
    QString title = m_titleNamesSet ? tr("Clipboards") : QString();
    if (suspended)
        title = title.isEmpty() ? tr("Capture suspended") : tr("%1 (capture suspended)").arg(title);
    m_titleLabel->setText(title);
    setWindowTitle(suspended ? tr("Clipboards (capture suspended)") : tr("Clipboards"));
}

void PasteboardGridWindow::updateSetChoosers()
{
    QStringList names;
    if (m_preferences.saveClipboards) {
        for (const ClipboardSet &set : m_sets.gClipboardSets())
            names.append(set.name);
    }
    const QString &current = m_sets.clipboardSetsCurrentName();
    const bool several = names.size() > 1;

    const QSignalBlocker blockPopup(m_titleBarSetsPopup);
    if (m_titleBarSetsPopup->count() != names.size() || [&] {
            for (int i = 0; i < names.size(); ++i) {
                if (m_titleBarSetsPopup->itemText(i) != names.at(i))
                    return true;
            }
            return false;
        }()) {
        m_titleBarSetsPopup->clear();
        m_titleBarSetsPopup->addItems(names);
    }
    const int selected = static_cast<int>(names.indexOf(current));
    m_titleBarSetsPopup->setCurrentIndex(std::max(selected, 0));
    m_titleBarSetsPopup->setVisible(several);
    // "Main" never locks: its lock button is hidden.
    m_setsLockButton->setVisible(several && selected > 0);
    {
        const QSignalBlocker blockLock(m_setsLockButton);
        m_setsLockButton->setChecked(m_sets.currentClipboardSetIsLocked());
    }
    m_titleNamesSet = !several;
    updateTitle();

    markSetsMenusStale();
    const bool stripWasVisible = m_setStrip->isVisibleTo(this);
    m_setStrip->setSets(names, current);
    if (stripWasVisible != m_setStrip->isVisibleTo(this) && m_gridDisplayed)
        QTimer::singleShot(0, this, [this] { updateGrid(true); });
}

void PasteboardGridWindow::markSetsMenusStale()
{
    for (int which = 0; which < 2; ++which) {
        m_menus->setsStale[which] = true;
        if (m_menus->sets[which]->parentWidget() && m_menus->sets[which]->parentWidget()->isVisible())
            buildSetsMenu(which);
    }
}

void PasteboardGridWindow::addSetsMenuTail(QMenu *menu)
{
    menu->addSeparator();
    menu->addAction(tr("Edit Clipboard Sets..."), this, &PasteboardGridWindow::editSetsRequested);
}

void PasteboardGridWindow::buildSetsMenu(int which)
{
    if (!m_menus->setsStale[which])
        return;
    m_menus->setsStale[which] = false;
    // A new menu in place of the old: a menu lets its entries go one at a
    // time, each looked up among all the others. Its sets go in only as it
    // opens, so the grid's menu opens at once however many sets there are.
    QMenu *old = m_menus->sets[which];
    QMenu *parent = qobject_cast<QMenu *>(old->parentWidget());
    auto *menu = new QMenu(old->title(), parent);
    addSetsMenuTail(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillSetsMenu(*menu); });
    menu->menuAction()->setVisible(old->menuAction()->isVisible());
    if (parent) {
        parent->insertMenu(old->menuAction(), menu);
        parent->removeAction(old->menuAction());
    }
    m_menus->sets[which] = menu;
    // Later: this may run while the old menu is handling an event.
    old->deleteLater();
}

void PasteboardGridWindow::fillSetsMenu(QMenu &menu)
{
    if (menu.property("filled").toBool() || !m_preferences.saveClipboards)
        return;
    menu.setProperty("filled", true);
    const QList<QAction *> tail = menu.actions();
    for (QAction *action : tail)
        menu.removeAction(action);
    const QString &current = m_sets.clipboardSetsCurrentName();
    const QList<ClipboardSet> sets = m_sets.gClipboardSets();
    for (const ClipboardSet &set : sets) {
        QAction *action = menu.addAction(set.name, this, [this, name = set.name] { chooseSet(name); });
        action->setCheckable(true);
        action->setChecked(set.name == current);
    }
    if (sets.size() >= 2) {
        menu.addSeparator();
        QAction *next = menu.addAction(tr("Switch to Next Set"), this, &PasteboardGridWindow::switchToNextSet);
        QAction *previous =
            menu.addAction(tr("Switch to Previous Set"), this, &PasteboardGridWindow::switchToPreviousSet);
        // Shown as a reminder; the grid takes the keys itself (keyPressEvent).
        next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
        previous->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
        next->setShortcutContext(Qt::WidgetShortcut);
        previous->setShortcutContext(Qt::WidgetShortcut);
    }
    menu.addActions(tail);
}

void PasteboardGridWindow::chooseSet(const QString &name)
{
    // An entry outlives the set it names: one deleted meanwhile is no choice.
    if (!m_preferences.saveClipboards || name.isEmpty() || !m_sets.clipboardSetForName(name))
        return;
    if (name != m_sets.clipboardSetsCurrentName()) {
        m_sets.saveCurrentClipboardSet();
        m_sets.ClipboardsSetsMakeCurrent(name, false);
    }
    updateSetChoosers();
    updateGrid(true);
}

void PasteboardGridWindow::switchToNextSet()
{
    if (!m_preferences.saveClipboards)
        return;
    m_grid->removeToolTip();
    m_sets.SwitchToNextClipboardSet();
}

void PasteboardGridWindow::switchToPreviousSet()
{
    if (!m_preferences.saveClipboards)
        return;
    m_grid->removeToolTip();
    m_sets.SwitchToPreviousClipboardSet();
}

// --- Keyboard ---------------------------------------------------------------------

std::optional<int> PasteboardGridWindow::digitForKey(const QKeyEvent *event) const
{
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    // With Shift held, or on layouts whose digit row types symbols unshifted,
    // the key is still labelled with its digit: the X keycodes 10 to 18 are
    // the digit row's keys 1 to 9 on every evdev keyboard.
    const quint32 scanCode = event->nativeScanCode();
    if (QGuiApplication::platformName() == QLatin1StringView("xcb") && scanCode >= 10 && scanCode <= 18)
        return static_cast<int>(scanCode) - 9;
    return std::nullopt;
}

void PasteboardGridWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Q_EMIT dismissRequested();
        return;
    case Qt::Key_Tab:
        Q_EMIT clipboardChosen(-1, FunctionNames::Tab);
        return;
    case Qt::Key_Space:
        toggleGridAdornments();
        return;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (event->modifiers() & Qt::ControlModifier) {
            if (event->key() == Qt::Key_PageDown)
                switchToNextSet();
            else
                switchToPreviousSet();
            return;
        }
        break;
    default:
        break;
    }
    const std::optional<int> digit = digitForKey(event);
    if (!digit) {
        // A letter typed at the grid starts a search for it.
        const QString text = event->text();
        const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
        if (plain && !text.isEmpty() && text.at(0).isLetter()) {
            m_searchField->setFocus(Qt::ShortcutFocusReason);
            m_searchField->selectAll();
            QCoreApplication::sendEvent(m_searchField, event);
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    const int index = *digit - 1;
    if (index >= m_clipboardsDisplayed.size())
        return; // no clipboard there
    const quint64 flags = modifierFlagsFromQt(event->modifiers());
    // The modifiers that open a cell's menu on a click open it from its digit too.
    if (m_shortcuts.opensMenu(flags)) {
        Q_EMIT clipboardChosen(index, FunctionNames::Menu);
        return;
    }
    const std::optional<QString> function =
        m_shortcuts.functionForKeyModifiers(flags, m_clipboardsDisplayed.at(index).matchType());
    if (function)
        Q_EMIT clipboardChosen(index, *function);
}

bool PasteboardGridWindow::focusNextPrevChild(bool next)
{
    // Tab belongs to the grid (it is sent on to the other application); only
    // inside the search field does it move the focus.
    if (!m_searchField->hasFocus())
        return false;
    return QWidget::focusNextPrevChild(next);
}

bool PasteboardGridWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The panel has no window-manager title bar: dragging ours moves it. A
    // plain click only makes the panel key (the program clicks there itself
    // when the window manager would not give it the keyboard). The panel
    // moves itself rather than handing the drag to the window manager: a
    // manager's move grabs the keyboard, the panel resigns key and would close.
    if (watched == m_titleBar) {
        // Only mouse events are taken for one; the title bar gets others too.
        const auto mouse = [event] { return static_cast<QMouseEvent *>(event); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse()->button() == Qt::LeftButton) {
                m_titleBarDrag = TitleBarDrag {mouse()->globalPosition(), pos()};
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_titleBarDrag && (mouse()->buttons() & Qt::LeftButton)) {
                const QPoint moved = (mouse()->globalPosition() - m_titleBarDrag->pressed).toPoint();
                if (!m_titleBarDrag->moving && moved.manhattanLength() < QApplication::startDragDistance())
                    break;
                m_titleBarDrag->moving = true;
                move(m_titleBarDrag->windowAtPress + moved);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            m_titleBarDrag.reset();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillbox
