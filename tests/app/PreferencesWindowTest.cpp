/*
 * Drives the preferences window of a program running on a fake platform, the way a user would. A
 * test prepares files on disk, launches, opens the window from the tray, the grid's menu or
 * displayPreferences(), edits through the real widgets and clicks Close. It then compares the
 * program's live values, the stored preferences, the fake's hotkeys and the store's files. seed()
 * has to come before launch(), because a launch without it is a first run and comes up with the
 * window already open. Message boxes are modal and hold up the call that opens them, so their
 * answer is scheduled beforehand.
 */
#include "ui/preferences/PreferencesWindow.h"

#include "EncryptionTestSupport.h"
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "app/AppDelegate.h"
#include "app/GridController.h"
#include "app/InstanceCommands.h"
#include "app/PreferencesController.h"
#include "app/TrayController.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "help/HelpViewerHandOver.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakeLoginItem.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/StartupDialogs.h"
#include "ui/grid/PasteboardGridWindow.h"
#include "ui/menus/EntryMenu.h"
#include "ui/preferences/BasicPane.h"
#include "ui/preferences/HotKeyRecorder.h"
#include "ui/preferences/HotKeysPane.h"
#include "ui/preferences/PreferencesModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::test;

namespace {

namespace Keys = PreferenceKeys;
using HotKey = Keys::HotKey;

// The same code as kSlashKeyCode in RunningProgramSeed.h.
constexpr int kSlash = 44;
constexpr int kK = 40;
// These flags are what the fake's hotkeys and the stored preferences use. Key events carry Qt's
// modifiers instead, so a test records Qt::ControlModifier | Qt::AltModifier and then expects
// kCtrl | kAlt.
constexpr quint32 kCtrl = HotKeyModifiers::Command;
constexpr quint32 kAlt = HotKeyModifiers::Option;

// Stands in for the start-up messages: it keeps their text and accepts at once, so a launch never
// waits for a user.
class RecordingDialogs final : public StartupDialogs
{
public:
    void inform(const QString &title, const QString &message, std::function<void()> accepted) override
    {
        // Title and message go into one string, so a test can look for a phrase without knowing
        // which of the two holds it.
        shown.append(title + QLatin1Char('\n') + message);
        // Runs before inform() returns, so whatever the program does on acceptance has happened by
        // the time the call is over.
        accepted();
    }
    QStringList shown;
};

/// Answers the next modal message box with the button \a button, from the
/// event loop it runs.
void answerNextMessageBox(QMessageBox::StandardButton button, QString *text = nullptr)
{
    // The zero timer fires once an event loop runs, which may be the box's own. That is why this
    // is called before the click that opens a box: afterwards the click would already be blocked
    // in it. The string behind text must live until the box is answered.
    QTimer::singleShot(0, [button, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // No box is up yet, so it tries again on a later turn of the loop. This lets a test
            // schedule the answer well before the message appears.
            answerNextMessageBox(button, text);
            return;
        }
        // The text is read before the click, since the click ends the box. The box must have the
        // button asked for, as button() gives null for one it lacks.
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

/// The running program on the fake platform with widgets, as the user opens,
/// edits and closes its preferences window.
class PreferencesWindowTest : public RunningProgramTest<RecordingDialogs>
{
public:
    /// A store and preferences of an earlier run: saving on, the grid on Ctrl+/.
    void seed()
    {
        // Both steps write to disk under home and must be done before launch().
        ASSERT_NO_FATAL_FAILURE(writePreferences(home.paths(), seedSavingWithGridHotKey));
        seedNewStore(home.paths());
    }
    void launch()
    {
        // With a tray reported as available, the no-tray notice stays away, so a test can expect
        // dialogs.shown to be empty. AFirstRunCutShortIsAFirstRunAgain calls the base class's
        // launch instead, to get that notice.
        RunningProgramTest::launch([this](AppDelegate &app) {
            app.setTrayAvailability([] { return true; });
            app.setEncryptionDialogs(&encryption);
        });
    }

    // This and the accessors below dereference without a check, so they can be used only after
    // launch().
    PreferencesController &preferences() const { return *delegate->preferencesController(); }
    ScriptedEncryptionDialogs encryption;
    PreferencesWindow &window() const { return *preferences().window(); }
    HotKeyRecorder &recorder(HotKey hotKey) const { return *window().hotKeysPane()->recorder(hotKey); }
    // Tests take the existence of this file as the sign that a store is on disk.
    QString setsInfo() const { return home.paths().applicationSupport() + QStringLiteral("/Converted/setsInfo"); }

    /// Records \a keyCode with Qt's \a modifiers in \a hotKey's recorder, as
    /// a click and a key press do.
    void record(HotKey hotKey, int keyCode, Qt::KeyboardModifiers modifiers)
    {
        // The click puts the recorder into recording, and the key press counts only in that state.
        recorder(hotKey).click();
        ASSERT_TRUE(recorder(hotKey).isRecording());
        // The key is Qt::Key_K whatever is recorded. The code under test travels as the native
        // scan code, which is how the refusal test can record C and V through the same event.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, modifiers, static_cast<quint32>(keyCode), 0, 0);
        // sendEvent() delivers before it returns, so the recorder can be checked on the next line.
        QApplication::sendEvent(&recorder(hotKey), &press);
    }
    /// The Close button.
    void clickClose() const
    {
        // Searching for "Close" within the text also matches a label with a mnemonic in front,
        // such as "&Close".
        const auto buttons = window().findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            if (button->text().contains(QStringLiteral("Close"))) {
                button->click();
                return;
            }
        }
        // Not a fatal failure: the test goes on and its later checks fail as well.
        ADD_FAILURE() << "no Close button";
    }
};

TEST_F(PreferencesWindowTest, TheTrayMenuOpensTheWindowAndTheProgramStandsStillUntilItCloses)
{
    seed();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    ASSERT_NE(delegate->trayController()->icon(), nullptr);
    // Announces the opening first, in the order a user's click on the tray icon would have, and
    // only then looks for the action.
    delegate->trayController()->menuWillOpen();
    QAction *open = delegate->trayController()->menu()->actionForPath({QStringLiteral("Open Preferences")});
    ASSERT_NE(open, nullptr);
    open->trigger();
    QCoreApplication::processEvents();

    ASSERT_TRUE(delegate->preferencesDisplayed());
    EXPECT_TRUE(window().isVisible());
    // Standing still has several signs, checked one by one: the program does not count as running,
    // no hotkey is registered, and the tray icon is either gone or hidden.
    EXPECT_FALSE(delegate->isRunning());
    EXPECT_TRUE(fake.hotKeys.registrations().isEmpty());
    EXPECT_FALSE(delegate->trayController()->icon() && delegate->trayController()->icon()->isVisible());
    EXPECT_FALSE(fake.hotKeys.press(kSlash, kCtrl)) << "a hotkey works while the preferences are open";

    // The history size and the grid's hotkey change; the old one goes.
    window().basicPane()->saveCountField()->selectAll();
    // With the old number selected, typing replaces it; otherwise the digits would be added to it.
    QTest::keyClicks(window().basicPane()->saveCountField(), QStringLiteral("25"));
    window().basicPane()->menuCountField()->selectAll();
    // The menu count is checked against the save count, so 20 has to fit within the 25 typed just
    // before.
    QTest::keyClicks(window().basicPane()->menuCountField(), QStringLiteral("20"));
    record(HotKey::Main, kK, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorder(HotKey::Main).keyCode(), kK);
    clickClose();

    EXPECT_FALSE(delegate->preferencesDisplayed());
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(delegate->isRunning());
    // The closed window has handed its values to the running program, without a restart.
    EXPECT_EQ(delegate->preferenceValues().saveCount, 25);
    EXPECT_EQ(delegate->preferenceValues().menuCount, 20);
    EXPECT_TRUE(delegate->trayController()->icon()->isVisible());
    // The old combination must be free and the new one taken. Checking the new one alone would
    // miss a registration left behind.
    EXPECT_FALSE(fake.hotKeys.press(kSlash, kCtrl));
    EXPECT_TRUE(fake.hotKeys.press(kK, kCtrl | kAlt));
    // A second VXPrefs on the same paths reads what was written, so these checks do not rest on
    // the program's values in memory.
    const VXPrefs stored(home.paths(), {}, QString(AppDelegate::applicationId));
    EXPECT_EQ(stored.integerForKey(QString(Keys::saveCount)), 25);
    EXPECT_EQ(stored.integerForKey(QString(Keys::hotKeyCodeKey(HotKey::Main))), kK);
    EXPECT_EQ(stored.integerForKey(QString(Keys::hotKeyModifierFlagsKey(HotKey::Main))), kCtrl | kAlt);
}

// The program stands still behind the window, long after start-up: a
// script's command hears that, not that the program is starting.
TEST_F(PreferencesWindowTest, ScriptsAreToldTheWindowIsOpenAndAreServedOnceItCloses)
{
    seed();
    launch();
    ASSERT_TRUE(delegate->isRunning());
    InstanceCommands commands(*delegate, fake.workspace);
    delegate->displayPreferences();
    ASSERT_FALSE(delegate->isRunning());
    // Three different commands get the same answer, so the refusal depends on the open window and
    // not on the command.
    for (const char *command : {"list", "sets", "search"}) {
        EXPECT_EQ(commands.answer({QString::fromLatin1(command), {}, {}}),
            QByteArray("error The preferences window is open; the command can run once it is closed.\n"))
            << command;
    }
    clickClose();
    ASSERT_TRUE(delegate->isRunning());
    // Only the start of the answer is compared, as the list of sets behind it is not what this
    // test is about.
    EXPECT_TRUE(commands.answer({QStringLiteral("sets"), {}, {}}).startsWith("ok "));
}

TEST_F(PreferencesWindowTest, AWrongValueKeepsTheWindowOpenWithItsMessageAndIsNotStored)
{
    seed();
    launch();
    delegate->displayPreferences();
    window().basicPane()->saveCountField()->selectAll();
    QTest::keyClicks(window().basicPane()->saveCountField(), QStringLiteral("100"));
    QString message;
    // Must precede clickClose(): the click opens the error message and returns only after it is
    // answered.
    answerNextMessageBox(QMessageBox::Ok, &message);
    clickClose();

    // Typed key by key, "1" was a valid save count on the way, and the menu
    // count of 99 is checked against it.
    EXPECT_EQ(message,
        QStringLiteral("You cannot save your preference changes until you correct the following errors:\n\nNumber of "
                       "Clipboards to Save (Basic Tab)\nNumber of Clipboards in Menu (Basic Tab)"))
        << qPrintable(message);
    EXPECT_TRUE(delegate->preferencesDisplayed());
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(delegate->isRunning());
    const VXPrefs stored(home.paths(), {}, QString(AppDelegate::applicationId));
    EXPECT_NE(stored.integerForKey(QString(Keys::saveCount)), 100);
    // 99 is neither 100 nor one of the prefixes 1 and 10 that the field held on the way, so
    // nothing of the edit has reached the program.
    EXPECT_EQ(delegate->preferenceValues().saveCount, 99);
}

TEST_F(PreferencesWindowTest, TheRecorderRefusesCopyPasteAndCombinationsAnotherProgramHolds)
{
    seed();
    // Another client holds Ctrl+Alt+K, the combination the first test records successfully. This
    // makes the third case below fail for that reason alone.
    fake.hotKeys.takeByOtherClient(kK, kCtrl | kAlt);
    launch();
    delegate->displayPreferences();
    // The first two cases are refused for what they mean to an application, the third because it
    // is held elsewhere. The reason is a part of the message, not all of it.
    const struct
    {
        int code;
        Qt::KeyboardModifiers modifiers;
        QString reason;
    } cases[] = {
        {KeyCodes::C, Qt::ControlModifier, QStringLiteral("\"Copy\"")},
        {KeyCodes::V, Qt::ControlModifier, QStringLiteral("\"Paste\"")},
        {kK, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("system-wide keyboard shortcut")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        record(HotKey::Main, c.code, c.modifiers);
        // A refusal leaves the earlier hotkey both in the recorder shown and in the model behind
        // it, so closing the window would not store the refused one.
        EXPECT_EQ(recorder(HotKey::Main).keyCode(), kSlash);
        EXPECT_EQ(preferences().model().hotKey(HotKey::Main).code, kSlash);
        // The refusal is a message on the window, with the reason.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
        // answerNextMessageBox() is not used here because the test needs the box's name and its
        // informative text, not only the main text.
        const auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), QStringLiteral("hotKeyRefusal"));
        EXPECT_TRUE(box->informativeText().contains(c.reason)) << qPrintable(box->informativeText());
        // Without closing it, the next round would find this box still active and check the wrong
        // reason.
        QApplication::activeModalWidget()->close();
    }
    // Keys without Ctrl, Alt or Super are typing, not hotkeys.
    record(HotKey::Main, kK, Qt::ShiftModifier);
    // No refusal this time: the recorder goes on waiting for a usable combination, and the model
    // keeps the old one.
    EXPECT_TRUE(recorder(HotKey::Main).isRecording());
    EXPECT_EQ(preferences().model().hotKey(HotKey::Main).code, kSlash);
}

TEST_F(PreferencesWindowTest, TheGridsGearMenuOpensTheWindow)
{
    seed();
    launch();
    QMenu *gear = delegate->gridController()->window().gridMenu();
    QAction *open = nullptr;
    // The action is found by the text a user reads. If no entry has it, open stays null and the
    // assertion below ends the test.
    for (QAction *action : gear->actions()) {
        if (action->text() == QStringLiteral("Open Preferences"))
            open = action;
    }
    ASSERT_NE(open, nullptr);
    open->trigger();
    // Checked without running the event loop, so the trigger itself must open the window.
    EXPECT_TRUE(delegate->preferencesDisplayed());
    EXPECT_FALSE(delegate->isRunning());
}

TEST_F(PreferencesWindowTest, AFirstRunShowsItsMessageOnTheWindowAndStartsOnceItCloses)
{
    // There is no seed(), so the program finds neither preferences nor a store and treats this as
    // a first run.
    launch();
    ASSERT_TRUE(delegate->preferencesDisplayed());
    EXPECT_FALSE(delegate->isRunning());
    // The first-run message does not go through StartupDialogs; it is a message box on the window,
    // which the next lines wait for.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    QString message;
    answerNextMessageBox(QMessageBox::Ok, &message);
    ASSERT_TRUE(QTest::qWaitFor([&message] { return !message.isEmpty(); }, 5000));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Quillbox runs without an icon in the taskbar.")));
    EXPECT_TRUE(QFileInfo::exists(home.paths().preferencesFile(QString(AppDelegate::applicationId))));
    // Preferences are written already while the window is open, but the store is made only once it
    // closes, as the check after clickClose() shows.
    EXPECT_FALSE(QFileInfo::exists(setsInfo()));

    clickClose();
    EXPECT_TRUE(delegate->isRunning());
    EXPECT_TRUE(delegate->finishedLaunching());
    EXPECT_TRUE(QFileInfo::exists(setsInfo()));
    EXPECT_TRUE(delegate->prefs()->boolForKey(QString(Keys::confirmDeleteAll)));
    // Nothing was seeded or recorded, so Ctrl+/ here is the default hotkey.
    EXPECT_TRUE(fake.hotKeys.press(kSlash, kCtrl));
}

// A first run cut short (quit with its window open, as `quillbox quit` does)
// is a first run again: the window comes back and, once closed, the program
// saves, as the no-tray notice says; with saving off the notice says that.
TEST_F(PreferencesWindowTest, AFirstRunCutShortIsAFirstRunAgain)
{
    const auto launchWithoutTray = [this] {
        // Cleared on each launch so that the size checks below count the notices of that launch
        // only.
        dialogs.shown.clear();
        RunningProgramTest::launch([](AppDelegate &app) { app.setTrayAvailability([] { return false; }); });
    };
    // An ASSERT in a lambda leaves only the lambda, so the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to end the test too. The wait also keeps message alive until the
    // timer has filled it.
    const auto answerFirstRunMessage = [] {
        QString message;
        answerNextMessageBox(QMessageBox::Ok, &message);
        ASSERT_TRUE(QTest::qWaitFor([&message] { return !message.isEmpty(); }, 5000));
    };
    launchWithoutTray();
    ASSERT_TRUE(delegate->preferencesDisplayed());
    ASSERT_NO_FATAL_FAILURE(answerFirstRunMessage());
    // The file exists although the run was never completed, so its presence cannot tell a first
    // run from a later one. The firstRunUnfinished key, gone after the second run closes its
    // window, marks the difference.
    ASSERT_TRUE(QFileInfo::exists(home.paths().preferencesFile(QString(AppDelegate::applicationId))));
    delegate->quit();
    // The first program is destroyed before the next launch, while home stays, so the second run
    // meets the files the first one left.
    delegate.reset();

    launchWithoutTray();
    ASSERT_TRUE(delegate->preferencesDisplayed()) << "no first run again";
    EXPECT_FALSE(delegate->isRunning());
    ASSERT_NO_FATAL_FAILURE(answerFirstRunMessage());
    clickClose();
    ASSERT_TRUE(delegate->isRunning());
    EXPECT_TRUE(delegate->preferenceValues().saveClipboards);
    EXPECT_TRUE(QFileInfo::exists(setsInfo()));
    EXPECT_FALSE(delegate->prefs()->contains(QString(Keys::firstRunUnfinished)));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().contains(QStringLiteral("saves your clipboards all the same")))
        << qPrintable(dialogs.shown.first());

    delegate->displayPreferences();
    // Set on the model and not by the checkbox, whose click asks about deleting the sets and would
    // need an answer.
    preferences().model().setSaveClipboards(false);
    clickClose();
    delegate->quit();
    delegate.reset();
    launchWithoutTray();
    ASSERT_TRUE(delegate->isRunning()) << "a completed first run is not asked again";
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().contains(QStringLiteral("keeps your clipboards until it quits")))
        << qPrintable(dialogs.shown.first());
}

// On a first run there is no store yet to encrypt: the switch is off and
// says why, and works the next time the window opens.
TEST_F(PreferencesWindowTest, OnAFirstRunTheEncryptionSwitchSaysWhyItIsOff)
{
    launch();
    ASSERT_TRUE(delegate->preferencesDisplayed());
    QString message;
    answerNextMessageBox(QMessageBox::Ok, &message);
    ASSERT_TRUE(QTest::qWaitFor([&message] { return !message.isEmpty(); }, 5000));
    // Looked up afresh on each call, so that the checks after reopening see what the window holds
    // then.
    const auto encrypt = [this] {
        return window().basicPane()->findChild<QCheckBox *>(QStringLiteral("encryptSwitch"));
    };
    const auto note = [this] {
        return window().basicPane()->findChild<QLabel *>(QStringLiteral("encryptionUnavailable"));
    };
    ASSERT_NE(encrypt(), nullptr);
    ASSERT_NE(note(), nullptr);
    EXPECT_FALSE(encrypt()->isEnabled());
    // isVisibleTo() asks whether the label would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(note()->isVisibleTo(&window()));
    EXPECT_TRUE(note()->text().contains(QStringLiteral("no saved clipboards to encrypt yet")))
        << note()->text().toStdString();

    clickClose();
    ASSERT_TRUE(delegate->isRunning());
    // Closing the window started the program and created the store, so this second opening has
    // something to encrypt.
    delegate->displayPreferences();
    ASSERT_NE(encrypt(), nullptr);
    EXPECT_TRUE(encrypt()->isEnabled());
    EXPECT_FALSE(note()->isVisibleTo(&window()));
}

TEST_F(PreferencesWindowTest, ARebuiltPreferencesFileIsToldOnTheWindowOnce)
{
    seed();
    {
        // The flag has to be on disk before launch, hence the synchronize(). The block ends this
        // object's life before the program opens the same preferences.
        VXPrefs prefs(home.paths(), {}, QString(AppDelegate::applicationId));
        prefs.setBool(true, QString(Keys::reconstructedAfterCorruption));
        ASSERT_TRUE(prefs.synchronize());
    }
    launch();
    ASSERT_TRUE(delegate->preferencesDisplayed());
    QString message;
    answerNextMessageBox(QMessageBox::Ok, &message);
    ASSERT_TRUE(QTest::qWaitFor([&message] { return !message.isEmpty(); }, 5000));
    EXPECT_EQ(message, AppDelegate::corruptPreferencesMessage());
    clickClose();
    EXPECT_TRUE(delegate->isRunning());
    // The message is given once because its flag is removed; were it kept, the next launch would
    // open the window again.
    EXPECT_FALSE(delegate->prefs()->contains(QString(Keys::reconstructedAfterCorruption)));
    EXPECT_TRUE(delegate->prefs()->boolForKey(QString(Keys::saveClipboards)));
}

// Turning saving off deletes the sets: only after a yes that says so.
TEST_F(PreferencesWindowTest, TurningSavingOffDeletesTheSetsOnlyAfterTheUserAgrees)
{
    seed();
    launch();
    delegate->displayPreferences();
    auto *save = window().basicPane()->findChild<QCheckBox *>(QString(Keys::saveClipboards));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isChecked());

    QString question;
    answerNextMessageBox(QMessageBox::Cancel, &question);
    // The question is asked and answered inside click(), so the state of the switch is final when
    // it returns. After Cancel it is back on and the store is untouched.
    save->click();
    EXPECT_TRUE(question.contains(QStringLiteral("will delete all of your clipboard sets")));
    EXPECT_TRUE(save->isChecked());
    EXPECT_TRUE(QFileInfo::exists(setsInfo()));

    answerNextMessageBox(QMessageBox::Ok);
    save->click();
    EXPECT_FALSE(save->isChecked());
    // The sets go as soon as the user agrees, before the window closes. The checks after
    // clickClose() make sure that closing does not create them again.
    EXPECT_FALSE(QFileInfo::exists(setsInfo()));
    clickClose();
    EXPECT_TRUE(delegate->isRunning());
    EXPECT_FALSE(delegate->preferenceValues().saveClipboards);
    EXPECT_FALSE(QFileInfo::exists(setsInfo()));

    // And on again: a new store.
    delegate->displayPreferences();
    // This is the checkbox found in the first opening: the test relies on the window keeping its
    // widgets when it closes and opens again.
    save->click();
    clickClose();
    EXPECT_TRUE(delegate->preferenceValues().saveClipboards);
    EXPECT_TRUE(QFileInfo::exists(setsInfo()));
}

// The switch reaches the running program: with it off, a clipboard whose
// application quits stays gone, and hand-overs are no longer taken.
TEST_F(PreferencesWindowTest, TheKeepClipboardSwitchTurnsKeepingTheClipboardOffAndOn)
{
    seed();
    launch();
    FakePasteboard &pasteboard = fake.pasteboards.general();
    ASSERT_TRUE(pasteboard.acceptsHandOvers()) << "keeping is on by default";
    const auto copyAndQuit = [&](const QString &text) {
        pasteboard.simulateCopyText(text);
        // The program has to notice the copy while its owner still lives. What is pasted after the
        // owner quits is then the text if it was kept, and empty if it was not.
        delegate->checkClipboard();
        pasteboard.simulateOwnerQuit();
        return this->pastedText();
    };
    EXPECT_EQ(copyAndQuit(QStringLiteral("kept")), QStringLiteral("kept"));

    delegate->displayPreferences();
    auto *keep = window().basicPane()->findChild<QCheckBox *>(QString(Keys::keepClipboardWhenApplicationQuits));
    ASSERT_NE(keep, nullptr);
    ASSERT_TRUE(keep->isChecked());
    keep->click();
    clickClose();
    ASSERT_TRUE(delegate->isRunning());
    // The switch is followed through three places: the stored key, the values the program runs
    // with, and the pasteboard's readiness for hand-overs.
    EXPECT_FALSE(delegate->prefs()->boolForKey(QString(Keys::keepClipboardWhenApplicationQuits)));
    EXPECT_FALSE(delegate->preferenceValues().keepClipboardWhenApplicationQuits);
    EXPECT_FALSE(pasteboard.acceptsHandOvers());
    EXPECT_EQ(copyAndQuit(QStringLiteral("gone")), QString());

    delegate->displayPreferences();
    keep->click();
    clickClose();
    EXPECT_TRUE(pasteboard.acceptsHandOvers());
    EXPECT_EQ(copyAndQuit(QStringLiteral("kept again")), QStringLiteral("kept again"));
}

TEST_F(PreferencesWindowTest, TheStartAtLoginSwitchShowsAndChangesWhatTheSystemHolds)
{
    seed();
    {
        // Stored YES, but the system holds no registration: the switch shows off.
        VXPrefs prefs(home.paths(), {}, QString(AppDelegate::applicationId));
        prefs.setBool(true, QString(Keys::startAtLogin));
        ASSERT_TRUE(prefs.synchronize());
    }
    FakeLoginItem login;
    launch();
    // Set before the window opens, because opening compares the switch with what the system holds.
    delegate->setLoginItem(&login);
    delegate->displayPreferences();
    QCheckBox *startAtLogin = preferences().startAtLoginSwitch();
    ASSERT_NE(startAtLogin, nullptr);
    EXPECT_FALSE(startAtLogin->isChecked());
    // Opening the window has also corrected the stored value, from the YES written above to false.
    EXPECT_FALSE(delegate->prefs()->boolForKey(QString(Keys::startAtLogin)));

    startAtLogin->click();
    // Registration follows the click at once and does not wait for Close.
    EXPECT_TRUE(login.registered);
    EXPECT_TRUE(startAtLogin->isChecked());

    // The system refuses: the switch goes back to what is true.
    login.refuse = true;
    // This click asks to remove the registration. As the system refuses, both the registration and
    // the check mark stay.
    startAtLogin->click();
    EXPECT_TRUE(login.registered);
    EXPECT_TRUE(startAtLogin->isChecked());
    login.refuse = false;

    clickClose();
    ASSERT_FALSE(delegate->preferencesDisplayed());
    EXPECT_TRUE(VXPrefs(home.paths(), {}, QString(AppDelegate::applicationId)).boolForKey(QString(Keys::startAtLogin)));

    // Removed behind the program's back: the window shows it off again.
    login.registered = false;
    delegate->displayPreferences();
    EXPECT_FALSE(startAtLogin->isChecked());
}

TEST_F(PreferencesWindowTest, TheHelpButtonOpensTheHelpOfTheTabShown)
{
    seed();
    launch();
    delegate->displayPreferences();
    auto *help = window().findChild<QToolButton *>(QStringLiteral("preferencesHelpButton"));
    ASSERT_NE(help, nullptr);
    // Every tab the window has, the ones other parts of the program add included.
    const QHash<QString, QString> anchors = {{QStringLiteral("Basic"), QStringLiteral("preferences-basic")},
        {QStringLiteral("Tray"), QStringLiteral("tray-menu")},
        {QStringLiteral("Pasting"), QStringLiteral("preferences-pasting")},
        {QStringLiteral("Hotkeys"), QStringLiteral("hotkeys")},
        {QStringLiteral("Key Modifiers"), QStringLiteral("key-modifiers")},
        {QStringLiteral("Applications"), QStringLiteral("rules")}};
    const int tabs = window().tabs()->count();
    for (int tab = 0; tab < tabs; ++tab) {
        // Tab titles may carry an ampersand for the mnemonic, which the keys of the table do not
        // have.
        const QString title = window().tabs()->tabText(tab).remove(QLatin1Char('&'));
        window().tabs()->setCurrentIndex(tab);
        help->click();
        // The settings file is opened anew for each tab, so the anchor read is the one this click
        // handed over. An unlisted tab is compared with a text no anchor equals and fails, so a
        // new tab needs an entry in the table.
        EXPECT_EQ(QSettings(HelpViewerHandOver::settingsFile(home.paths().configHome), QSettings::IniFormat)
                      .value(QString(HelpViewerHandOver::Anchor))
                      .toString(),
            anchors.value(title, QStringLiteral("(a tab this test does not know)")))
            << title.toStdString();
    }
    // One launch for each click: with the six tabs listed above, six.
    EXPECT_EQ(fake.workspace.launchedApplications().size(), tabs);
}

TEST_F(PreferencesWindowTest, TheHelpViewerOpensInFrontOfTheWindowThatFloats)
{
    seed();
    launch();
    delegate->displayPreferences();
    ASSERT_TRUE(window().isFloating());
    auto *help = window().findChild<QToolButton *>(QStringLiteral("preferencesHelpButton"));
    ASSERT_NE(help, nullptr);
    // Floating above every window, it would cover the viewer it opened.
    help->click();
    EXPECT_FALSE(window().isFloating());
    // The flag is checked on the native window as well as through isFloating(), since the window
    // manager goes by the former.
    ASSERT_NE(window().windowHandle(), nullptr);
    EXPECT_FALSE(window().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Shown again from the tray or the grid, it floats again.
    delegate->displayPreferences();
    EXPECT_TRUE(window().isFloating());
    EXPECT_TRUE(window().windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

} // namespace
