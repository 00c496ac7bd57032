#include "ui/dialogs/MessageBoxStartupDialogs.h"

#include "ui/encryption/WidgetEncryptionDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace quillbox;

namespace {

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
                for (QAbstractButton *button : box.buttons()) {
                    if (button->text() == QLatin1String("Web Mail"))
                        button->click();
                }
            },
            1},
    };
    MessageBoxStartupDialogs dialogs;
    for (const auto &c : cases) {
        int chosen = -2;
        dialogs.choose(QStringLiteral("Question"), QStringLiteral("Which?"),
            {QStringLiteral("Mail Program"), QStringLiteral("Web Mail"), QStringLiteral("Cancel")},
            [&chosen](int choice) { chosen = choice; });
        QMessageBox *box = openBox();
        ASSERT_NE(box, nullptr) << c.way;
        // Only the choices show.
        int shown = 0;
        for (QAbstractButton *button : box->buttons())
            shown += button->isVisibleTo(box) ? 1 : 0;
        EXPECT_EQ(shown, 3) << c.way;
        c.answer(*box);
        EXPECT_EQ(chosen, c.chosen) << c.way;
        EXPECT_FALSE(box->isVisible()) << c.way;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The preferences window stays on top: while it is shown, what its flows ask
// belongs to it, so the window manager keeps it above; without it, each
// dialog stands alone.
TEST(MessageBoxStartupDialogsTest, DialogsBelongToTheOwnersWindowWhileItIsShown)
{
    QWidget owner(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    MessageBoxStartupDialogs dialogs;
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
                for (QAbstractButton *button : box.buttons()) {
                    if (button->text() == QLatin1String("Encrypt Anyway"))
                        button->click();
                }
            },
            true},
    };
    WidgetEncryptionDialogs dialogs;
    for (const auto &c : cases) {
        std::optional<bool> answered;
        dialogs.askToProceed(QStringLiteral("No keyring answers."), QStringLiteral("Encrypt Anyway"),
            [&answered](bool proceed) { answered = proceed; });
        QMessageBox *box = openBox();
        ASSERT_NE(box, nullptr) << c.way;
        EXPECT_FALSE(answered) << c.way << ": answered before the user did";
        c.answer(*box);
        EXPECT_EQ(answered, std::optional(c.proceeds)) << c.way;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
