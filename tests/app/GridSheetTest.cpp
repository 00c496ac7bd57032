#include "FakeClock.h"
#include "TemporaryHome.h"
#include "app/AppDelegate.h"
#include "app/GridController.h"
#include "core/functions/FunctionNames.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/SetsInfo.h"
#include "core/store/StoreFiles.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/grid/PasteboardGridWindow.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;

constexpr int kSlashKeyCode = 44;

class NoDialogs final : public StartupDialogs
{
public:
    void inform(const QString &, const QString &, std::function<void()>) override { }
};

/// Notes each time the saving sheet is drawn, with what the current set held then.
class SheetPaints final : public QObject
{
public:
    explicit SheetPaints(const ClipboardSetManager &sets)
        : m_sets(sets)
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("savingSheet")) {
            QStringList texts;
            for (const ClipboardEntry &record : m_sets.clipboards())
                texts.append(record.displayText());
            currentSetWhenDrawn.append(texts.join(QLatin1Char(',')));
        }
        return false;
    }
    QStringList currentSetWhenDrawn;

private:
    const ClipboardSetManager &m_sets;
};

/// The program with widgets, a store of the sets "Main" and "Work", and the
/// grid of "two", "one" on screen.
class GridSheetTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        {
            VXPrefs prefs(home.paths(), {}, QString(AppDelegate::applicationId));
            prefs.setBool(true, QString(Keys::saveClipboards));
            prefs.setBool(true, QString(Keys::hotKeyEnableKey(Keys::HotKey::Main)));
            prefs.setInteger(kSlashKeyCode, QString(Keys::hotKeyCodeKey(Keys::HotKey::Main)));
            prefs.setInteger(HotKeyModifiers::Command, QString(Keys::hotKeyModifierFlagsKey(Keys::HotKey::Main)));
            ASSERT_TRUE(prefs.synchronize());
            StoreFiles files;
            PreferenceValues values;
            values.saveClipboards = true;
            FakeSystemLog log;
            FakeClock storeClock;
            ClipboardSetManager manager(home.paths(), files, values, log, storeClock);
            manager.doSaveClipboardsOn();
            SetsInfo info = SetsInfo::fresh();
            info.sets.append(ClipboardSet::named(QStringLiteral("Work")));
            ASSERT_TRUE(files.archive(info.toCbor(), manager.setsInfoPath()));
        }
        delegate = std::make_unique<AppDelegate>(fake.platform(), dialogs, clock);
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(delegate->isRunning());
        ASSERT_NE(delegate->gridController(), nullptr);
        for (const char *text : {"one", "two"})
            fake.pasteboards.general().simulateCopyText(QString::fromLatin1(text));
        ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, HotKeyModifiers::Command));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    PasteboardGridWindow &window() const { return delegate->gridController()->window(); }

    TemporaryHome home;
    FakePlatform fake {home.paths()};
    NoDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<AppDelegate> delegate;
};

// Moving a clipboard to another set blocks the event loop while files are
// read and written: the grid must show why before it stops answering, and
// stop saying so afterwards.
TEST_F(GridSheetTest, AMoveToAnotherSetIsCoveredByTheSavingSheetDrawnBeforehand)
{
    SheetPaints paints(delegate->setManager());
    qApp->installEventFilter(&paints);

    delegate->clipboardChosenAtIndex(0, QString(FunctionNames::MoveToClipboardSet) + QStringLiteral("Work"));
    qApp->removeEventFilter(&paints);

    ASSERT_FALSE(paints.currentSetWhenDrawn.isEmpty()) << "no sheet was drawn";
    EXPECT_EQ(paints.currentSetWhenDrawn.first(), QStringLiteral("two,one")) << "drawn only after the move";
    ASSERT_EQ(delegate->setManager().clipboards().size(), 1);
    const QWidget *sheet = window().findChild<QWidget *>(QStringLiteral("savingSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace
} // namespace quillbox::test
