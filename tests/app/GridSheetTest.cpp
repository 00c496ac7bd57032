#include "NoDialogs.h"
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "app/AppDelegate.h"
#include "app/GridController.h"
#include "core/functions/FunctionNames.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/grid/PasteboardGridWindow.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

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
class GridSheetTest : public RunningProgramTest<NoDialogs>
{
public:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(writePreferences(home.paths(), seedSavingWithGridHotKey));
        ASSERT_NO_FATAL_FAILURE(seedSets(home.paths(), {QStringLiteral("Work")}));
        launch();
        ASSERT_TRUE(delegate->isRunning());
        ASSERT_NE(delegate->gridController(), nullptr);
        for (const char *text : {"one", "two"})
            fake.pasteboards.general().simulateCopyText(QString::fromLatin1(text));
        ASSERT_TRUE(fake.hotKeys.press(kSlashKeyCode, HotKeyModifiers::Command));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    PasteboardGridWindow &window() const { return delegate->gridController()->window(); }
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
