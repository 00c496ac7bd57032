/*
 * Checks the hover preview in two layers. The first tests call the ToolTipText functions directly
 * with made-up screens and sizes, so cutting, fitting and placing are checked as plain arithmetic
 * without a window. The fixture tests then show a real grid, put the mouse on a cell and read the
 * result back from the grid's tooltip window. These need a platform that exposes windows and lets
 * the cursor be set, and they wait for the preview because it appears from the event loop and not
 * within the mouse event.
 */
#include "GridFixtures.h"
#include "ui/grid/PasteItem.h"
#include "ui/grid/PasteboardsGrid.h"
#include "ui/grid/ToolTipText.h"
#include "ui/grid/TooltipWindow.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace quillbox;

namespace {

// --- Cutting, fitting and placing ------------------------------------------------------

TEST(ToolTipText, TheTextIsCutToTheBudgetAndTheNoteAlwaysStays)
{
    // The note is 10 characters long and counts against the budget, while the line break between
    // text and note does not. A budget of 20 therefore leaves 10 characters of text, which cuts
    // the sixteen-character case and passes the ten-character one whole. With a budget of 10 or 0
    // no text fits, and the note stands alone without a line break, just as for an empty text.
    const QString note = QStringLiteral("<< note >>");
    const struct
    {
        QString text;
        qsizetype budget;
        QString expected;
    } cases[] = {
        {QStringLiteral("short"), 100, QStringLiteral("short\n<< note >>")},
        {QStringLiteral("0123456789abcdef"), 20, QStringLiteral("0123456789\n<< note >>")},
        {QStringLiteral("0123456789"), 20, QStringLiteral("0123456789\n<< note >>")},
        {QStringLiteral("0123456789"), 10, QStringLiteral("<< note >>")},
        {QStringLiteral("0123456789"), 0, QStringLiteral("<< note >>")},
        {QString(), 100, QStringLiteral("<< note >>")},
    };
    for (const auto &test : cases)
        EXPECT_EQ(ToolTipText::previewString(test.text, note, test.budget), test.expected) << test.budget;
    // An empty note takes nothing from the budget, so both characters are text, but the line break
    // is still added.
    EXPECT_EQ(ToolTipText::previewString(QStringLiteral("abc"), QString(), 2), QStringLiteral("ab\n"));
}

TEST(ToolTipText, AHugeTextShrinksUntilItFitsTheScreenHeight)
{
    // 80 characters a line, 14 pixels a line, plus one line of note.
    const QString text(200000, QLatin1Char('x'));
    // These 16 characters sit on the extra line that the measure adds.
    const QString note = QStringLiteral("<< RECOGNIZED >>");
    int layouts = 0;
    // Stands in for a real text layout and counts its calls, since laying out a long text is the
    // costly part of the search. At 14 pixels a line, 700 pixels hold 50 lines: 49 of text and one
    // for the note, so about 3920 characters can stay of the 200000.
    const auto measure = [&](qsizetype budget) {
        ++layouts;
        const QString shown = ToolTipText::previewString(text, note, budget);
        const auto lines = static_cast<int>(std::ceil(static_cast<double>(shown.size() - note.size()) / 80.0)) + 1;
        return QSize(560, 14 * lines);
    };
    const ToolTipText::Fitted fitted = ToolTipText::fit(700, measure);
    EXPECT_LE(fitted.size.height(), 700);
    // More than 600 pixels means at least 43 lines, so a search that simply halves the budget
    // until something fits could fail here.
    EXPECT_GT(fitted.size.height(), 600) << "it shrinks in proportion, not far below the screen";
    EXPECT_LE(fitted.budget, ToolTipText::kFirstBudget);
    EXPECT_TRUE(ToolTipText::previewString(text, note, fitted.budget).endsWith(note));
    EXPECT_LT(layouts, 10);

    // A note taller than the screen on its own ends the search.
    const ToolTipText::Fitted hopeless = ToolTipText::fit(10, [](qsizetype) { return QSize(100, 50); });
    // The measured height is 50 whatever the budget, so no cut can reach 10. The search has to
    // give up at zero instead of looping.
    EXPECT_EQ(hopeless.budget, 0);
}

TEST(ToolTipText, ThePreviewGoesBesideTheMouseOnTheSideWithRoom)
{
    // The gap to the mouse is 3 pixels. At x = 100 the preview starts at 103 and may be 1000 - 103
    // = 897 wide; at x = 700 it must end at 697, so a width of 200 puts its left edge at 497. Near
    // the bottom, 800 - 40 gives y = 760. The large image ignores the mouse: (1000 - 400) / 2 and
    // (800 - 200) / 2 are both 300. The second screen starts at x = 1000, which catches arithmetic
    // that forgets the screen's own offset.
    const QRect screen(0, 0, 1000, 800);
    const QRect second(1000, 0, 1000, 800);
    const struct
    {
        const char *name;
        QRect visible;
        QPoint mouse;
        QSize size;
        bool large;
        int maxWidth;
        QRect expected;
    } cases[] = {
        {"left half: right of the mouse", screen, {100, 100}, {200, 40}, false, 897, {103, 100, 200, 40}},
        {"right half: left of the mouse", screen, {700, 100}, {200, 40}, false, 697, {497, 100, 200, 40}},
        {"past the bottom: moved up", screen, {100, 780}, {200, 40}, false, 897, {103, 760, 200, 40}},
        {"taller than the screen: from its top", screen, {100, 300}, {200, 900}, false, 897, {103, 0, 200, 900}},
        {"large image: centred", screen, {100, 100}, {400, 200}, true, 1000, {300, 300, 400, 200}},
        {"second screen, its left half", second, {1100, 100}, {200, 40}, false, 897, {1103, 100, 200, 40}},
    };
    for (const auto &test : cases) {
        EXPECT_EQ(ToolTipText::maxWidth(test.mouse, test.visible, test.large), test.maxWidth) << test.name;
        EXPECT_EQ(ToolTipText::place(test.mouse, test.size, test.visible, test.large), test.expected) << test.name;
    }
}

// --- The grid's preview ---------------------------------------------------------------------

void sendMove(QWidget *widget, QPoint pos)
{
    // No button is held, so this counts as hovering and not as a drag. sendEvent delivers at once,
    // so the caller can check the effect on the next line.
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/// A shown 2 x 2 grid: a text, a picture, a picture that also has text, and a long text.
class HoverPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setCellSize(QSizeF(133, 60));
        grid.setRows(2, 2, 4, false);
        // Both pictures have the same size and differ in match type and text, so a different
        // preview for them must come from those.
        ClipboardEntry picture(test::pictureData(300, 200));
        picture.setMatchType(0);
        ClipboardEntry pictureWithText(test::pictureData(300, 200));
        pictureWithText.setMatchType(-1);
        pictureWithText.setTextRepresentation(QStringLiteral("the picture's words"));
        grid.setCells({test::textRecord("one line", MatchType::MultipleWords), picture, pictureWithText,
                          test::textRecord(qPrintable(QString(200000, QLatin1Char('z'))))},
            {});
        // Without a delay the preview is due as soon as events are processed, well inside the two
        // seconds the tests wait.
        grid.setHoverDelay(0);
        grid.move(50, 50);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    /// Rests the mouse on cell \a index until its preview shows.
    bool hover(int index)
    {
        // The cell's geometry is in grid coordinates, which the event takes as they are, while the
        // cursor needs global ones. The real cursor is moved too because the placement is compared
        // with QCursor::pos().
        const QPoint centre = grid.cellAt(index)->geometry().center();
        QCursor::setPos(grid.mapToGlobal(centre));
        sendMove(&grid, centre);
        return QTest::qWaitFor([this] { return grid.toolTipWindow()->isVisible(); }, 2000);
    }

    // Built anew for each test, so a provider or a visible preview cannot leak into the next one.
    PasteboardsGrid grid;
};

TEST_F(HoverPreviewTest, ATextShowsWithItsNoteBesideTheMouseAndGoesWhenTheMouseMoves)
{
    ASSERT_TRUE(hover(0));
    TooltipWindow *preview = grid.toolTipWindow();
    EXPECT_EQ(preview->text(), QStringLiteral("one line"));
    EXPECT_EQ(preview->note(), grid.cellAt(0)->cellRecognitionCaveat());
    EXPECT_FALSE(preview->note().isEmpty());
    const QPoint mouse = QCursor::pos();
    EXPECT_EQ(preview->geometry().left(), mouse.x() + ToolTipText::kMouseGap) << "left half: right of the mouse";

    // Three pixels stay well inside the cell, so it is the movement itself that hides the preview
    // and not leaving the cell.
    sendMove(&grid, grid.cellAt(0)->geometry().center() + QPoint(3, 0));
    EXPECT_FALSE(preview->isVisible()) << "the preview does not follow the mouse";
    ASSERT_TRUE(QTest::qWaitFor([preview] { return preview->isVisible(); }, 2000)) << "it comes back after a rest";
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, grid.cellAt(0)->geometry().center());
    EXPECT_FALSE(preview->isVisible()) << "a click removes it";
}

TEST_F(HoverPreviewTest, PicturesShowTheirPictureUnlessTheyHaveText)
{
    // The size differs from the cell's 300 x 200 picture, so the size alone tells which of the two
    // was shown.
    QImage stored(40, 30, QImage::Format_ARGB32);
    stored.fill(Qt::blue);
    int asked = -1;
    // The lambda refers to locals of this test while the grid outlives them; the empty provider
    // set further down replaces it before they go.
    grid.setPreviewImageProvider([&](int index, bool) {
        asked = index;
        return stored;
    });
    ASSERT_TRUE(hover(1));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(grid.toolTipWindow()->image().size(), QSize(40, 30));
    EXPECT_TRUE(grid.toolTipWindow()->text().isEmpty());

    // Without a stored preview, the cell's own picture.
    grid.setPreviewImageProvider({});
    ASSERT_TRUE(hover(1));
    EXPECT_EQ(grid.toolTipWindow()->image().size(), QSize(300, 200));

    // This cell holds a picture as well, but its text wins and the image stays null.
    ASSERT_TRUE(hover(2));
    EXPECT_TRUE(grid.toolTipWindow()->image().isNull());
    EXPECT_EQ(grid.toolTipWindow()->text(), QStringLiteral("the picture's words"));
}

TEST_F(HoverPreviewTest, AHugeTextIsCutToTheScreenAndKeepsItsNote)
{
    ASSERT_TRUE(hover(3));
    const QRect visible = grid.screen()->availableGeometry();
    EXPECT_LE(grid.toolTipWindow()->height(), visible.height());
    EXPECT_TRUE(visible.contains(grid.toolTipWindow()->geometry().topLeft()));
    // The preview's text must be shorter than the first budget, so the fitting step has cut it
    // further for this screen.
    EXPECT_LT(grid.toolTipWindow()->text().size(), ToolTipText::kFirstBudget);
    EXPECT_EQ(grid.toolTipWindow()->note(), grid.cellAt(3)->cellRecognitionCaveat());
    grid.hide();
    EXPECT_FALSE(grid.toolTipWindow()->isVisible()) << "a grid that closes takes its preview along";
}

} // namespace
