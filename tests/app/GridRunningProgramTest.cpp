#include "NoDialogs.h"
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "app/AppDelegate.h"
#include "app/GridController.h"
#include "core/functions/FunctionNames.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/grid/GridGeometry.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/MatchType.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/grid/ClipboardSetStrip.h"
#include "ui/grid/GridTrashTarget.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/grid/PasteboardsGrid.h"
#include "ui/menus/EntryMenu.h"

#include <QApplication>
#include <QCborArray>
#include <QComboBox>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace quillbox;
using namespace quillbox::test;

namespace {

namespace Keys = PreferenceKeys;

/// The program on the fake platform with widgets, started on a store and
/// preferences the test prepares: saving on, the main hotkey on Command-/,
/// the default function modifiers, as a first run leaves them.
class GridRunningProgramTest : public RunningProgramTest<NoDialogs>
{
public:
    using PrefsSeed = std::function<void(VXPrefs &)>;
    using StoreSeed = std::function<void(ClipboardSetManager &)>;

    void launch(const PrefsSeed &seedPrefs = {}, const StoreSeed &seedStore = {})
    {
        ASSERT_NO_FATAL_FAILURE(writePreferences(home.paths(), [&](VXPrefs &prefs) {
            seedRunningProgramPreferences(prefs);
            if (seedPrefs)
                seedPrefs(prefs);
        }));
        withNewStore(home.paths(), [&](ClipboardSetManager &store) {
            if (!seedStore)
                return;
            ASSERT_EQ(store.openStore(), ClipboardSetManager::OpenResult::Opened);
            seedStore(store);
            store.waitForSaves();
        });
        ASSERT_NO_FATAL_FAILURE(launchInFrontOfEditor());
        ASSERT_NE(delegate->gridController(), nullptr);
    }

    bool pressHotKey() { return fake.hotKeys.press(kSlashKeyCode, kCommandHotKeyFlag); }
    PasteboardGridWindow &window() const { return delegate->gridController()->window(); }
    PreferenceValues &values() const { return const_cast<PreferenceValues &>(delegate->preferenceValues()); }
    ClipboardSetManager &sets() const { return delegate->setManager(); }

    static QStringList texts(const QList<ClipboardEntry> &list)
    {
        QStringList out;
        for (const ClipboardEntry &entry : list)
            out.append(entry.displayText());
        return out;
    }
};

// The help line offers the right click, which opens the cell's function
// menu, and names only the default modifiers, which window managers leave
// to applications.
TEST_F(GridRunningProgramTest, TheHelpLineOffersOnlyWhatTheGridDoes)
{
    launch();
    for (const char *text : {"one", "two"})
        copy(QString::fromLatin1(text));
    sets().clipboards()[1].setLocked(true);

    struct Mode
    {
        const char *name;
        bool drag;
        int show;
        const char *prefix;
    };
    const Mode modes[] = {
        {"normal", false, PasteboardGridWindow::ShowAll, "CLICK\u00a0to\u00a0Paste"},
        {"drag, all shown", true, PasteboardGridWindow::ShowAll, "DRAG\u00a0to\u00a0Paste\u00a0or\u00a0Rearrange"},
        {"drag, locked only", true, PasteboardGridWindow::ShowLockedOnly, "DRAG\u00a0to\u00a0Paste"},
    };
    const QString gap = QStringLiteral("\u00a0\u00a0 ");
    const QString modifiers = QStringLiteral("\u00a0Paste\u00a0Separate:Ctrl\u00a0 "
                                             "\u00a0Paste\u00a0Together:Shift\u00a0 "
                                             "\u00a0Delete:Ctrl+Shift\u00a0 ");
    for (const Mode &mode : modes) {
        SCOPED_TRACE(mode.name);
        values().gDragMode = mode.drag;
        values().pasteMultipleShowTag = mode.show;
        ASSERT_TRUE(pressHotKey() || window().gridDisplayed());
        window().updateGrid(true);
        EXPECT_EQ(window().helpText(),
            QString::fromUtf8(mode.prefix) + gap + QStringLiteral("RIGHT\u00a0CLICK\u00a0for\u00a0menu") + gap +
                QStringLiteral("KEY\u00a0MODIFIERS:") + modifiers);

        QTest::mouseClick(window().grid()->cellAt(0), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        EntryMenu *menu = delegate->gridController()->cellMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
    }
}

// Delivers enter, move and drop to \a target at \a pos, as the window
// system would during a drag; answers the drop's result.
Qt::DropAction dropOn(QWidget *target, QPoint pos, const QMimeData *mime)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

struct SavedFrame
{
    const char *name;
    const char *key;
    const char *frame;
    bool pasteMultiple;
    bool onScreen; ///< the frame meets the 1280 x 800 screen
};

class SavedGridFrameTest : public GridRunningProgramTest, public ::testing::WithParamInterface<SavedFrame>
{
protected:
    QCborValue storedFrame() const
    {
        return VXPrefs(home.paths(), {}, QString(AppDelegate::applicationId))
            .objectForKey(QString::fromLatin1(GetParam().key));
    }
};

// The panel starts on the frame saved for its mode, and saving before it was
// ever shown keeps that frame, also one for a screen that is away now.
TEST_P(SavedGridFrameTest, TheSavedFrameIsWhereThePanelStartsAndIsNotOverwritten)
{
    const SavedFrame &saved = GetParam();
    const QString frame = QString::fromLatin1(saved.frame);
    launch([&](VXPrefs &prefs) {
        prefs.setBool(!saved.pasteMultiple, QString(Keys::allowMeToPositionGrid));
        prefs.setBool(saved.pasteMultiple, QString(Keys::pasteMultiple));
        prefs.setObject(frame, QString::fromLatin1(saved.key));
    });
    const QPoint topLeft = GridGeometry::rectFromString(frame)->topLeft();
    if (saved.onScreen) {
        EXPECT_EQ(window().geometry().topLeft(), topLeft);
    }

    delegate->save();
    EXPECT_EQ(storedFrame().toString(), frame);

    copy(QStringLiteral("one"));
    ASSERT_TRUE(pressHotKey());
    if (saved.onScreen) {
        EXPECT_EQ(window().geometry().topLeft(), topLeft) << "showing the grid moved it off its frame";
    } else {
        EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(window().geometry())) << "the panel is on no screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SavedGridFrameTest,
    ::testing::Values(SavedFrame {"positioned", "gridFrame", "{{300, 200}, {407, 250}}", false, true},
        SavedFrame {"pasteMultiple", "gridFramePasteMultiple", "{{260, 180}, {407, 250}}", true, true},
        SavedFrame {"onAScreenThatIsAway", "gridFrame", "{{5000, 100}, {407, 250}}", false, false}),
    [](const ::testing::TestParamInfo<SavedFrame> &p) { return std::string(p.param.name); });

// "hello big world" is several words; a set written by an older table, or by
// another program, may say plain text.
constexpr MatchType kStaleType = MatchType::PlainText;
constexpr MatchType kFreshType = MatchType::MultipleWords;
const QString kWords = QStringLiteral("hello big world");

ClipboardEntry staleWords()
{
    ClipboardEntry entry {kWords};
    PasteboardItem item;
    item.setData(QString(PasteboardTypes::PlainText), kWords.toUtf8());
    entry.setItems(ClipboardItems(QList<ClipboardItem> {item}));
    entry.setMatchType(toInt(kStaleType));
    return entry;
}

/// The code of the words in \a list; -100 when they are not in it.
qint64 codeOfWords(const ClipboardList &list)
{
    for (const ClipboardEntry &entry : list) {
        if (entry.displayText() == kWords)
            return entry.matchType();
    }
    return -100;
}

struct SetSwitch
{
    const char *name;
    /// Makes the set holding the stale words current in its own way and
    /// answers the code the words have then.
    std::function<qint64(GridRunningProgramTest &)> codeAfter;
};

// The strip under the title bar: help always, the sets only when there are
// several, in the order of the sets list; a set's button makes it current.
TEST_F(GridRunningProgramTest, TheSetStripOffersHelpAndChoosesAmongSeveralSets)
{
    launch();
    ASSERT_TRUE(pressHotKey());
    EXPECT_TRUE(window().setStrip()->shownSets().isEmpty()) << "one set: no set buttons";
    EXPECT_TRUE(window().setStrip()->helpButton()->isVisible());
    delegate->quit();

    launch({}, [](ClipboardSetManager &store) {
        const SetsInfo *opened = store.setsInfo();
        ASSERT_NE(opened, nullptr);
        SetsInfo info = *opened;
        info.sets.append(ClipboardSet::named(QStringLiteral("Work")));
        info.sets.append(ClipboardSet::named(QStringLiteral("Alpha")));
        ASSERT_TRUE(store.files().archive(info.toCbor(), store.setsInfoPath()));
    });
    copy(QStringLiteral("in main"));
    ASSERT_TRUE(pressHotKey());
    ClipboardSetStrip &strip = *window().setStrip();
    EXPECT_EQ(
        strip.shownSets(), (QStringList {QStringLiteral("Main"), QStringLiteral("Work"), QStringLiteral("Alpha")}));
    QToolButton *main = nullptr;
    QToolButton *work = nullptr;
    for (QToolButton *button : strip.findChildren<QToolButton *>()) {
        if (button->text() == QStringLiteral("Main"))
            main = button;
        else if (button->text() == QStringLiteral("Work"))
            work = button;
    }
    ASSERT_TRUE(main && work && main->isVisible() && work->isVisible());
    EXPECT_TRUE(main->isChecked());

    main->click();
    EXPECT_EQ(sets().clipboardSetsCurrentName(), QStringLiteral("Main"));
    EXPECT_EQ(texts(window().clipboardsDisplayed()), QStringList {QStringLiteral("in main")});

    work->click();
    EXPECT_EQ(sets().clipboardSetsCurrentName(), QStringLiteral("Work"));
    EXPECT_TRUE(window().clipboardsDisplayed().isEmpty());
    EXPECT_TRUE(work->isChecked());
}

// A grid of a few clipboards is narrower than the buttons of several sets:
// the panel widens so that no button is cut or lies on another.
TEST_F(GridRunningProgramTest, TheBarsOfANarrowGridKeepEveryButtonWhole)
{
    launch({}, [](ClipboardSetManager &store) {
        const SetsInfo *opened = store.setsInfo();
        ASSERT_NE(opened, nullptr);
        SetsInfo info = *opened;
        for (const char *name : {"Household", "Office Work", "Holidays"})
            info.sets.append(ClipboardSet::named(QString::fromLatin1(name)));
        ASSERT_TRUE(store.files().archive(info.toCbor(), store.setsInfoPath()));
    });
    copy(QStringLiteral("one"));
    ASSERT_TRUE(pressHotKey());

    ClipboardSetStrip &strip = *window().setStrip();
    ASSERT_EQ(strip.shownSets().size(), 4);
    EXPECT_GE(window().width(), strip.minimumSizeHint().width());
    int previousRight = -1;
    QList<QToolButton *> buttons = strip.findChildren<QToolButton *>();
    std::sort(buttons.begin(), buttons.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    for (QToolButton *button : std::as_const(buttons)) {
        if (!button->isVisible())
            continue;
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
        EXPECT_GT(button->x(), previousRight) << button->text().toStdString();
        EXPECT_LE(button->geometry().right(), strip.width()) << button->text().toStdString();
        previousRight = button->geometry().right();
    }
    const QRect grid = window().findChild<PasteboardsGrid *>()->geometry();
    EXPECT_GE(grid.left(), 0);
    EXPECT_LE(grid.right(), window().width());
}

class MatchTypesOnSetSwitchTest : public GridRunningProgramTest, public ::testing::WithParamInterface<SetSwitch>
{
};

// Every way a list becomes current classifies its text again.
TEST_P(MatchTypesOnSetSwitchTest, TheListThatBecomesCurrentIsClassifiedAgain)
{
    launch({}, [](ClipboardSetManager &store) {
        const SetsInfo *opened = store.setsInfo();
        ASSERT_NE(opened, nullptr);
        SetsInfo info = *opened;
        info.sets.append(ClipboardSet::named(QStringLiteral("Side")));
        ASSERT_TRUE(store.files().archive(info.toCbor(), store.setsInfoPath()));
        for (const char *name : {"Main", "Side"}) {
            ClipboardList list {staleWords()};
            store.writeClipboards(list, store.filePathForClipboardSet(QString::fromLatin1(name)));
        }
    });
    copy(QStringLiteral("one"));
    ASSERT_EQ(sets().clipboardSetsCurrentName(), QStringLiteral("Main"));
    EXPECT_EQ(GetParam().codeAfter(*this), toInt(kFreshType));
}

INSTANTIATE_TEST_SUITE_P(Switches, MatchTypesOnSetSwitchTest,
    ::testing::Values(
        SetSwitch {"startUp",
            [](GridRunningProgramTest &program) -> qint64 { return codeOfWords(program.sets().clipboards()); }},
        SetSwitch {"gridSetChooser",
            [](GridRunningProgramTest &program) -> qint64 {
                EXPECT_TRUE(program.pressHotKey());
                auto *chooser = program.window().findChild<QComboBox *>(QStringLiteral("titleBarSetsPopup"));
                const int side = chooser ? chooser->findText(QStringLiteral("Side")) : -1;
                if (side < 0) {
                    ADD_FAILURE() << "the grid offers no set \"Side\"";
                    return -100;
                }
                Q_EMIT chooser->activated(side);
                EXPECT_EQ(program.sets().clipboardSetsCurrentName(), QStringLiteral("Side"));
                return codeOfWords(program.sets().clipboards());
            }},
        SetSwitch {"injection",
            [](GridRunningProgramTest &program) -> qint64 {
                program.sets().injectPasteboardIntoSetNamed(QStringLiteral("Side"), false, QString());
                program.sets().waitForSaves();
                return codeOfWords(program.sets().savedClipboardsForName(QStringLiteral("Side")));
            }},
        SetSwitch {"reloadAfterAnotherProgramWrote",
            [](GridRunningProgramTest &program) -> qint64 {
                // Another program on the same store puts the words into "Main";
                // the grid reads the list again when it comes up.
                ClipboardList main = program.sets().savedClipboardsForName(QStringLiteral("Main"));
                main.prepend(staleWords());
                const QString folder = program.sets().filePathForClipboardSet(QStringLiteral("Main"));
                withStore(program.home.paths(),
                    [&](ClipboardSetManager &other, StoreFiles &) { other.writeClipboards(main, folder); });
                QFile metadata(folder + QStringLiteral("/metadata"));
                EXPECT_TRUE(metadata.open(QIODevice::ReadWrite));
                metadata.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
                metadata.close();
                EXPECT_TRUE(program.pressHotKey());
                return codeOfWords(program.sets().clipboards());
            }}),
    [](const ::testing::TestParamInfo<SetSwitch> &p) { return std::string(p.param.name); });

struct DragEnd
{
    const char *name;
    bool onTrash; ///< else after the last cell
    QStringList after; ///< the set once the drop is done
    bool savedAtOnce;
};

class DragAcrossARefreshTest : public GridRunningProgramTest, public ::testing::WithParamInterface<DragEnd>
{
};

// "three" is dragged; while the drag runs "four" is copied and the grid,
// which stays on screen in drag mode, refreshes: "three" moves to the second
// cell. The drop still acts on "three", and a rearrangement is saved.
TEST_P(DragAcrossARefreshTest, TheDropActsOnTheClipboardThatWasDragged)
{
    const DragEnd &end = GetParam();
    launch();
    for (const char *text : {"one", "two", "three"})
        copy(QString::fromLatin1(text));
    values().gDragMode = true;
    values().pasteMultipleShowTag = PasteboardGridWindow::ShowAll;
    ASSERT_TRUE(pressHotKey());
    PasteboardsGrid *grid = window().grid();
    ASSERT_EQ(texts(window().clipboardsDisplayed()).join(QLatin1Char(',')), QStringLiteral("three,two,one"));

    // Runs inside the drag's own event loop.
    bool dropped = false;
    QTimer::singleShot(0, grid, [&] {
        copy(QStringLiteral("four"));
        EXPECT_EQ(texts(window().clipboardsDisplayed()).join(QLatin1Char(',')), QStringLiteral("four,three,two,one"))
            << "the grid did not refresh during the drag";
        auto *drag = grid->findChild<QDrag *>();
        EXPECT_NE(drag, nullptr) << "no drag runs";
        if (drag != nullptr) {
            QWidget *target = grid;
            QPoint at;
            if (end.onTrash) {
                target = grid->trashTarget();
                at = target->rect().center();
            } else {
                const QRect last = grid->cellAt(3)->geometry();
                at = QPoint(last.right() - last.width() / 4, last.center().y());
            }
            dropped = dropOn(target, at, drag->mimeData()) != Qt::IgnoreAction;
        }
        QDrag::cancel();
    });
    const QPoint start = grid->cellAt(0)->geometry().center();
    sendMouse(grid, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(grid, QEvent::MouseMove, start + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(grid, QEvent::MouseButtonRelease, start + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(dropped) << "the drop was refused";

    EXPECT_EQ(texts(sets().clipboards()), end.after);
    if (end.savedAtOnce) {
        sets().waitForSaves();
        EXPECT_EQ(texts(sets().savedClipboardsForName(QStringLiteral("Main"))), end.after)
            << "the new order is not saved";
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, DragAcrossARefreshTest,
    ::testing::Values(
        DragEnd {"onTheTrash", true, {QStringLiteral("four"), QStringLiteral("two"), QStringLiteral("one")}, false},
        DragEnd {"afterTheLastCell", false,
            {QStringLiteral("four"), QStringLiteral("two"), QStringLiteral("one"), QStringLiteral("three")}, true}),
    [](const ::testing::TestParamInfo<DragEnd> &p) { return std::string(p.param.name); });

} // namespace
