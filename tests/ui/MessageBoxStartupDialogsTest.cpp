/*
 * Opens the startup and encryption dialogs for real, answers them as a user would, and checks the
 * answer handed back, the parent window and the size on screen. The calls return while the dialog
 * is still open, so a test then looks for it among the application's top-level widgets, acts on it
 * and closes it. After that it flushes deferred deletes, since those searches cover the whole
 * application and a leftover dialog could be taken for the next one.
 */
#include "ui/dialogs/MessageBoxStartupDialogs.h"

#include "ui/encryption/WidgetEncryptionDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace quillbox;

namespace {

// Returns the first visible message box, or null when there is none, so callers assert on it
// before use. The visibility check passes over a box that was closed but is not deleted yet.
QMessageBox *openBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// A question whose buttons all answer must still close with Escape or its
// window's close button, as "closed without a choice".
TEST(MessageBoxStartupDialogsTest, AQuestionClosesEveryWayAndSaysWhichButton)
{
    // The expected number is the position in the list given to choose(), counted from 0: "Web
    // Mail" is the second entry, so 1. Closing without a choice reports -1.
    const struct
    {
        const char *way;
        std::function<void(QMessageBox &)> answer;
        int chosen;
    } cases[] = {
        {"Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, -1},
        {"close button", [](QMessageBox &box) { box.close(); }, -1},
        {"second button",
            [](QMessageBox &box) {
                // Found by its text, so the case does not depend on the order in which the box
                // lists its buttons.
                for (QAbstractButton *button : box.buttons()) {
                    if (button->text() == QLatin1String("Web Mail"))
                        button->click();
                }
            },
            1},
    };
    MessageBoxStartupDialogs dialogs;
    for (const auto &c : cases) {
        // -2 is neither a position nor the "no choice" answer. If Escape closed the box without
        // calling back, the value would stay -2 and fail against the expected -1.
        int chosen = -2;
        dialogs.choose(QStringLiteral("Question"), QStringLiteral("Which?"),
            {QStringLiteral("Mail Program"), QStringLiteral("Web Mail"), QStringLiteral("Cancel")},
            [&chosen](int choice) { chosen = choice; });
        QMessageBox *box = openBox();
        ASSERT_NE(box, nullptr) << c.way;
        // Only the choices show.
        int shown = 0;
        // buttons() also returns hidden buttons, so the count takes only those that would show
        // with the box.
        for (QAbstractButton *button : box->buttons())
            shown += button->isVisibleTo(box) ? 1 : 0;
        EXPECT_EQ(shown, 3) << c.way;
        c.answer(*box);
        EXPECT_EQ(chosen, c.chosen) << c.way;
        EXPECT_FALSE(box->isVisible()) << c.way;
        // The test does not return to an event loop between cases, so a pending deleteLater()
        // would otherwise wait. This carries it out now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The preferences window stays on top: while it is shown, what its flows ask
// belongs to it, so the window manager keeps it above; without it, each
// dialog stands alone.
TEST(MessageBoxStartupDialogsTest, DialogsBelongToTheOwnersWindowWhileItIsShown)
{
    // Declared before the dialogs object, so it outlives the function below that holds a reference
    // to it.
    QWidget owner(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    MessageBoxStartupDialogs dialogs;
    // The function returns the window even while it is hidden. The dialogs themselves have to look
    // at its visibility, and do so anew for each question, because it changes after this call.
    dialogs.setOwner([&owner] { return &owner; });
    const QString title = QStringLiteral("Save in Dropbox folder");
    const struct
    {
        const char *what;
        std::function<void()> ask;
    } cases[] = {
        {"notice", [&] { dialogs.inform(title, QStringLiteral("Done."), {}); }},
        {"question", [&] { dialogs.choose(title, QStringLiteral("Use them?"), {QStringLiteral("Use")}, {}); }},
        {"password", [&] { dialogs.askPassword(title, QStringLiteral("The password?"), {}); }},
        {"folder", [&] { dialogs.chooseFolder(QStringLiteral("Choose"), QStringLiteral("This one"), QString(), {}); }},
    };
    for (const bool shown : {true, false}) {
        owner.setVisible(shown);
        for (const auto &c : cases) {
            c.ask();
            QDialog *dialog = nullptr;
            // This takes the last QDialog found, visible or not, because the four kinds share only
            // that base class. It is right only if the dialog of the case before is already
            // deleted. The owner is a plain QWidget and cannot match.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *found = qobject_cast<QDialog *>(widget))
                    dialog = found;
            }
            ASSERT_NE(dialog, nullptr) << c.what;
            EXPECT_EQ(dialog->parentWidget(), shown ? &owner : nullptr) << c.what << (shown ? " shown" : " hidden");
            dialog->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// The question before a password is chosen without a keyring: only its own
// button goes on; Cancel and Escape change nothing.
TEST(WidgetEncryptionDialogsTest, TheKeyringQuestionGoesOnOnlyWithItsOwnButton)
{
    const struct
    {
        const char *way;
        std::function<void(QMessageBox &)> answer;
        bool proceeds;
    } cases[] = {
        {"Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"Cancel", [](QMessageBox &box) { box.button(QMessageBox::Cancel)->click(); }, false},
        {"Encrypt Anyway",
            [](QMessageBox &box) {
                // This button has its own wording and no standard code, unlike Cancel above, so it
                // is looked up by text.
                for (QAbstractButton *button : box.buttons()) {
                    if (button->text() == QLatin1String("Encrypt Anyway"))
                        button->click();
                }
            },
            true},
    };
    WidgetEncryptionDialogs dialogs;
    for (const auto &c : cases) {
        // Three states are needed: empty for no answer yet, false for declined, true for going on.
        // A plain bool starting as false could not tell Cancel from a callback that never ran.
        std::optional<bool> answered;
        dialogs.askToProceed(QStringLiteral("No keyring answers."), QStringLiteral("Encrypt Anyway"),
            [&answered](bool proceed) { answered = proceed; });
        QMessageBox *box = openBox();
        ASSERT_NE(box, nullptr) << c.way;
        // Tests whether the optional is empty, not the answer inside it.
        EXPECT_FALSE(answered) << c.way << ": answered before the user did";
        c.answer(*box);
        EXPECT_EQ(answered, std::optional(c.proceeds)) << c.way;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A box as wide as its title in the window manager's title bar (with room
// for the bar's icon and buttons), and a sentence of its text on one line.
TEST(MessageBoxStartupDialogsTest, BoxesAreSizedToTheirTitleAndText)
{
    // A widget cannot ask for the window manager's own title font, so the test measures with Qt's
    // font for subwindow title bars, made bold.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const QString sentence =
        QStringLiteral("The file chosen holds no clipboard that this version of Quillbox can read.");
    const struct
    {
        QString title;
        QString text;
    } cases[] = {
        {QStringLiteral(" Cannot import clipboard"), QStringLiteral("Damaged.")},
        {QStringLiteral("The key combination Ctrl+Alt+C can't be used!"), QStringLiteral("Another program has it.")},
        {QStringLiteral("Quillbox"), sentence},
    };
    MessageBoxStartupDialogs dialogs;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        dialogs.inform(c.title, c.text, {});
        QMessageBox *box = openBox();
        ASSERT_NE(box, nullptr);
        // Sizes are read only once the window is on screen, after its layout has been applied.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_GE(box->width(), QFontMetrics(titleFont).horizontalAdvance(c.title) + 100) << box->width();
        QLabel *label = nullptr;
        // A message box can hold other labels, such as the one for its icon, so the text picks the
        // right one.
        for (QLabel *found : box->findChildren<QLabel *>()) {
            if (found->text() == c.text)
                label = found;
        }
        ASSERT_NE(label, nullptr);
        // Two lines need at least twice the line spacing. With a spacing of 17 pixels, a label
        // lower than 34 has not wrapped.
        EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing()) << "on one line";
        box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A long text still wraps, within the screen.
    const QString paragraph = QStringList(12, sentence).join(QLatin1Char(' '));
    dialogs.inform(QStringLiteral("Quillbox"), paragraph, {});
    QMessageBox *box = openBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    // frameGeometry() includes the window manager's frame, so the whole window has to fit, not
    // just its contents.
    EXPECT_LE(box->frameGeometry().width(), box->screen()->availableGeometry().width());
    // Twelve sentences kept to the screen's width have to grow downwards; a box that stayed low
    // would have cut the text off.
    EXPECT_GT(box->height(), 4 * box->fontMetrics().lineSpacing());
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The password panel's message, a sentence or two, is not wrapped to the
// width of its fields.
TEST(MessageBoxStartupDialogsTest, ThePasswordPanelKeepsItsSentencesWhole)
{
    MessageBoxStartupDialogs dialogs;
    const QString message =
        QStringLiteral("Enter the password of the clipboards saved in the shared folder, as set there.");
    dialogs.askPassword(QStringLiteral("Shared folder clipboards are encrypted"), message, {});
    QDialog *panel = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // The panel is looked up as any visible QDialog, since openBox() finds message boxes only.
        if (auto *found = qobject_cast<QDialog *>(widget); found && found->isVisible())
            panel = found;
    }
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QLabel *label = nullptr;
    for (QLabel *found : panel->findChildren<QLabel *>()) {
        if (found->text() == message)
            label = found;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing()) << "on one line";
    panel->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
