/*
 * Drives a real search window with typed keys, clicks and showFound, then checks its child
 * widgets, its found state and the signals it emits. Child widgets are looked up by object name or
 * type, so renaming one in the window breaks these tests. matchOf builds the match to show, and
 * backgroundAt reads the highlight back out of the text document.
 */
#include "ui/search/SearchWindow.h"

#include "core/records/ClipboardEntry.h"
#include "ui/search/FoundTextView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// A length of zero stands for a match outside the text: searchFoundInText becomes false.
SearchMatch matchOf(const ClipboardEntry &clipboard, qsizetype start = 0, qsizetype length = 0)
{
    SearchMatch match;
    match.setName = QStringLiteral("Work");
    match.searchFoundInText = length > 0;
    match.start = start;
    match.length = length;
    match.clipboard = clipboard;
    return match;
}

/// The background of the found text's character at \a position.
QColor backgroundAt(FoundTextView *view, int position)
{
    QTextCursor cursor(view->document());
    // A cursor's charFormat describes the character before it, hence the extra step: position 10
    // is read with the cursor at 11.
    cursor.setPosition(position + 1);
    return cursor.charFormat().background().color();
}

} // namespace

TEST(SearchWindowTest, HighlightsTheMatchAndKeepsTheLabelWithinItsWidth)
{
    SearchWindow window;
    window.show();
    window.searchTerm()->setText(QStringLiteral("fox"));
    ClipboardEntry clipboard(QStringLiteral("the quick fox jumps"));
    const QString shortLabel = QStringLiteral("Animals");
    const QString longLabel = QStringLiteral("a label far longer than the room the dialog gives a label ").repeated(3);
    // The same window shows both labels in turn, so word wrap has to be set anew on each showing.
    for (const QString &label : {shortLabel, longLabel}) {
        clipboard.setLabel(label);
        window.showFound(matchOf(clipboard, 10, 3), true);
        auto *shown = window.findChild<QLabel *>(QStringLiteral("searchFoundLabel"));
        EXPECT_TRUE(shown->isVisibleTo(&window));
        EXPECT_LE(shown->width(), SearchWindow::kFoundLabelWidth) << qPrintable(label);
        EXPECT_EQ(shown->wordWrap(), label == longLabel);
    }
    // In "the quick fox jumps" the match covers 10 to 12, while 5 lies inside "quick".
    EXPECT_EQ(backgroundAt(window.foundText(), 10), QColor(255, 165, 0));
    EXPECT_NE(backgroundAt(window.foundText(), 5), QColor(255, 165, 0));

    // A match in the label highlights nothing in the text; one set names none.
    clipboard.setLabel(QStringLiteral("fox"));
    // The window still carries the highlight from the loop, so this also proves that a new result
    // removes the old one.
    window.showFound(matchOf(clipboard), false);
    EXPECT_NE(backgroundAt(window.foundText(), 10), QColor(255, 165, 0));
    EXPECT_FALSE(window.findChild<QLabel *>(QStringLiteral("searchFoundSet"))->isVisibleTo(&window));
}

TEST(SearchWindowTest, EditingTheSearchForgetsWhatWasFoundAndTheButtonsNeedAText)
{
    SearchWindow window;
    window.show();
    // A spy records only from its construction on, so both exist before the first key is typed.
    QSignalSpy changed(&window, &SearchWindow::searchChanged);
    QSignalSpy steps(&window, &SearchWindow::stepRequested);
    auto *older = window.findChild<QPushButton *>(QStringLiteral("searchForwardButton"));
    EXPECT_FALSE(older->isEnabled());
    QTest::keyClicks(window.searchTerm(), QStringLiteral("ab"));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_TRUE(older->isEnabled());
    window.showFound(matchOf(ClipboardEntry(QStringLiteral("abc")), 0, 2), false);
    // Without a result here, the later check that it is gone would pass for nothing.
    ASSERT_TRUE(window.found().has_value());

    // A switch counts as an edit.
    window.findChildren<QCheckBox *>().first()->click();
    EXPECT_EQ(changed.size(), 3);
    EXPECT_FALSE(window.found().has_value());

    QTest::keyClick(window.searchTerm(), Qt::Key_Down);
    QTest::keyClick(window.searchTerm(), Qt::Key_Up);
    // Stops the test on a wrong count, because at(0) and at(1) below need both entries. Down must
    // send true and Up false.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_TRUE(steps.at(0).at(0).toBool());
    EXPECT_FALSE(steps.at(1).at(0).toBool());

    // The function menu from the keyboard, once something is found.
    QSignalSpy menu(&window, &SearchWindow::functionMenuRequested);
    // The switch clicked above cleared the result, so this key press must not request a menu.
    QTest::keyClick(window.searchTerm(), Qt::Key_Menu);
    EXPECT_TRUE(menu.isEmpty());
    window.showFound(matchOf(ClipboardEntry(QStringLiteral("abc")), 0, 2), false);
    QTest::keyClick(window.searchTerm(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(menu.size(), 1);
}
