/*
 * Drives the window for writing a note and the one for editing a clipboard through their public
 * methods and simulated keys, and checks what they offer and how they finish. A test first calls
 * prepare(), which fills the window and may be called again on the same one to replace its
 * contents. Tests that press keys also show the window and watch QDialog's finished signal, whose
 * argument tells accepting from cancelling.
 */
#include "ui/notes/EditClipboardWindow.h"
#include "ui/notes/NoteWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace quillbox {
namespace {

// Holds a set named "Passwords" because takePassword() looks for it by that name.
const QStringList kSets {QStringLiteral("Main"), QStringLiteral("Passwords"), QStringLiteral("Work")};

TEST(NoteWindowTest, TheSetChooserShowsWithTwoOrMoreSetsAndForgetsASetThatIsGone)
{
    NoteWindow window;
    window.prepare({QStringLiteral("Main")}, QString());
    EXPECT_FALSE(window.setChooserShown());
    EXPECT_TRUE(window.chosenSet().isEmpty());

    // The chooser puts its own entry for the current set in front, so the sets start at position
    // 1. While that first entry is selected, chosenSet() is empty.
    window.prepare(kSets, QStringLiteral("Work"));
    EXPECT_TRUE(window.setChooserShown());
    EXPECT_EQ(window.chosenSet(), QStringLiteral("Work"));
    EXPECT_EQ(window.setChooser()->itemText(0), NoteWindow::kCurrentSetTitle);

    // "Work" was chosen just before, so the empty result also shows that an unknown name does not
    // leave the earlier choice standing.
    window.prepare(kSets, QStringLiteral("Deleted"));
    EXPECT_TRUE(window.chosenSet().isEmpty()) << "the current set";
}

TEST(NoteWindowTest, APasswordLocksTheNoteAndChoosesThePasswordsSetWhereThereIsOne)
{
    NoteWindow window;
    for (const bool passwordsSet : {true, false}) {
        window.prepare(passwordsSet ? kSets : QStringList {QStringLiteral("Main"), QStringLiteral("Work")},
            QStringLiteral("Work"));
        // The first round leaves the note locked. Unlocking it here makes sure that the second
        // round sees takePassword() do the locking.
        window.setLocked(false);
        // Created after prepare(), so that only signals sent by takePassword() are counted.
        QSignalSpy chosen(&window, &NoteWindow::setChosen);
        window.takePassword(QStringLiteral("s3cret!"));
        EXPECT_EQ(window.noteText(), QStringLiteral("s3cret!"));
        EXPECT_TRUE(window.isLocked());
        EXPECT_EQ(window.chosenSet(), passwordsSet ? QStringLiteral("Passwords") : QStringLiteral("Work"));
        EXPECT_EQ(chosen.size(), 0) << "for this note only: the set remembered stays";
    }
}

// Alt+P (save and paste) is pressed on a real keyboard by the end-to-end test.
TEST(NoteWindowTest, TheKeyboardAloneSavesOrCancels)
{
    // The target is a function, not a pointer, because every case gets a new window and its fields
    // do not exist yet when the table is built.
    const struct
    {
        const char *name;
        std::function<QWidget *(NoteWindow &)> target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result; // -1: the window stays open
    } cases[] = {
        {"Return in the label", [](NoteWindow &w) { return w.labelField(); }, Qt::Key_Return, Qt::NoModifier,
            QDialog::Accepted},
        {"Ctrl+Return in the note", [](NoteWindow &w) { return w.noteField(); }, Qt::Key_Return, Qt::ControlModifier,
            QDialog::Accepted},
        {"Return in the note is a new line", [](NoteWindow &w) { return w.noteField(); }, Qt::Key_Return,
            Qt::NoModifier, -1},
        {"Escape", [](NoteWindow &w) { return w.labelField(); }, Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NoteWindow window;
        window.prepare({}, QString());
        window.show();
        window.activateWindow();
        // Mnemonics and shortcuts reach the active window only.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The note needs text, as an empty one refuses to be saved and the Return cases would then
        // fail for the wrong reason.
        window.setNoteText(QStringLiteral("note"));
        QSignalSpy finished(&window, &QDialog::finished);
        QWidget *target = c.target(window);
        target->setFocus();
        QTest::keyClick(target, c.key, c.modifiers);
        // -1 cannot be mistaken for a result, since QDialog uses 0 for Rejected and 1 for
        // Accepted.
        if (c.result == -1) {
            EXPECT_TRUE(finished.isEmpty());
            EXPECT_TRUE(window.isVisible());
        } else {
            ASSERT_EQ(finished.size(), 1);
            EXPECT_EQ(finished.first().first().toInt(), c.result);
        }
    }
}

TEST(NoteWindowTest, AnEmptyNoteCannotBeSavedAndTabLeavesTheNoteForTheLabel)
{
    NoteWindow window;
    window.prepare({}, QString());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy finished(&window, &QDialog::finished);
    // The same key in the same field saves a note that has text, as the test above shows, so only
    // the empty note can hold it back here.
    QTest::keyClick(window.labelField(), Qt::Key_Return);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(window.saveButton()->isEnabled());

    window.activateWindow();
    window.noteField()->setFocus();
    // A QPlainTextEdit types a tab character by default, so the window has to turn that off for
    // its note field.
    QTest::keyClick(window.noteField(), Qt::Key_Tab);
    EXPECT_TRUE(window.noteField()->toPlainText().isEmpty()) << "Tab moves on, it types nothing";
    // QWidget::focusWidget() names the child that holds the focus within this window, even if the
    // window itself is not active.
    EXPECT_EQ(window.focusWidget(), window.labelField());
}

TEST(EditClipboardWindowTest, ItShowsTheTextOrTheImageAndOnlyTheChoicesThereAre)
{
    EditClipboardWindow window;
    // The first flag brings up the warning and the second locks the clipboard. The empty list at
    // the end means there is no set to move to, so the chooser stays hidden.
    window.prepare(QStringLiteral("formatted words"), true, QImage(), QStringLiteral("tag"), true, {});
    EXPECT_EQ(window.text(), QStringLiteral("formatted words"));
    EXPECT_TRUE(window.warningShown());
    EXPECT_FALSE(window.imageShown());
    EXPECT_FALSE(window.setChooserShown());
    EXPECT_TRUE(window.moveToSet().isEmpty());
    EXPECT_TRUE(window.isLocked());

    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The missing text means there is nothing to edit as text, which is not the same as an empty
    // text. One set is enough to show the chooser here, while the note window needs two.
    window.prepare(std::nullopt, false, picture, QString(), false, {QStringLiteral("Work")});
    EXPECT_FALSE(window.text().has_value());
    EXPECT_TRUE(window.imageShown());
    EXPECT_FALSE(window.warningShown());
    EXPECT_TRUE(window.setChooserShown());
    EXPECT_EQ(window.setChooser()->itemText(0), EditClipboardWindow::kChooseTitle);
    EXPECT_TRUE(window.moveToSet().isEmpty()) << "\"Choose...\" moves nothing";
    // Position 0 is the "Choose..." entry, so 1 is the first real set.
    window.setChooser()->setCurrentIndex(1);
    EXPECT_EQ(window.moveToSet(), QStringLiteral("Work"));
}

TEST(EditClipboardWindowTest, AnEmptiedTextCannotBeAppliedAndEscapeCancels)
{
    EditClipboardWindow window;
    window.prepare(QStringLiteral("text"), false, QImage(), QString(), false, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.textField()->clear();
    EXPECT_FALSE(window.okButton()->isEnabled());
    QSignalSpy finished(&window, &QDialog::finished);
    QTest::keyClick(window.labelField(), Qt::Key_Return);
    EXPECT_TRUE(finished.isEmpty());
    QTest::keyClick(window.labelField(), Qt::Key_Escape);
    // Exactly one signal for both keys: Escape finished the window, and the Return before it did
    // not.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Rejected));
}

} // namespace
} // namespace quillbox
