/*
 * Drives a whole running program on a fake platform and checks three behaviours: bulk deletes wait
 * for a confirmation, capture skips only changes the program wrote itself, and a file opened
 * during launch ends up as a clipboard. The shared fixture launches the program and seeds three
 * clipboards in a known order. Each parameterised case then supplies lambdas that act on that
 * fixture through the delegate or the fake hot keys. Results are read back from the clipboard
 * list, the recorded dialog questions and the fake key events, so preferences must be applied
 * before a case acts.
 */
#include "RunningProgramSeed.h"
#include "RunningProgramTest.h"
#include "app/AppDelegate.h"
#include "core/functions/FunctionNames.h"
#include "core/paste/PasteEngine.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/DeleteConfirmationDialog.h"
#include "ui/dialogs/StartupDialogs.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;
namespace Names = FunctionNames;

/// Dismisses every start-up message at once, as a run without a user does.
class AcceptingDialogs final : public StartupDialogs
{
public:
    void inform(const QString &, const QString &, std::function<void()> accepted) override
    {
        // Calling an empty std::function throws std::bad_function_call, so a message that comes
        // without a callback is simply passed over.
        if (accepted)
            accepted();
    }
    // Nobody is there to close a preferences window.
    [[nodiscard]] bool attended() const override { return false; }
};

/// Answers the delete confirmation as the test says and keeps what it was asked.
class FakeDeleteConfirmation final : public DeleteConfirmationDialog
{
public:
    bool deleteConfirmedForClipboards(const QString &count, QWidget * /*parent*/) override
    {
        // The question is recorded before the answer is given, so a refused request can be checked
        // as well as an accepted one.
        asked.append(count);
        return answer;
    }
    // False until a test sets it, so an unexpected question deletes nothing.
    bool answer = false;
    QStringList asked;
};

/// The program after a first run with the defaults it stores, an editor in
/// front and "one", "two" (locked), "three" copied in that order.
class AppFunctionsTest : public RunningProgramTest<AcceptingDialogs>
{
public:
    void SetUp() override
    {
        // A fatal failure inside a helper only leaves that helper; the wrapper makes it end SetUp
        // too, before the delegate is used below. The dialog is handed over by address, so the
        // test can change the answer and read the questions later.
        ASSERT_NO_FATAL_FAILURE(
            launchInFrontOfEditor([this](AppDelegate &app) { app.setDeleteConfirmationDialog(&confirmation); }));
        for (const char *text : {"one", "two", "three"})
            fake.pasteboards.general().simulateCopyText(QString::fromLatin1(text));
        ClipboardSetManager &sets = delegate->setManager();
        for (ClipboardEntry &record : sets.clipboards()) {
            if (record.displayText() == QStringLiteral("two"))
                sets.lockClipboard(record);
        }
        // Grouping reorders the list, so it waits until the loop over that list is done. Newest
        // first, the copies stand as three, two, one; moving the locked "two" behind the others
        // gives three, one, two.
        sets.groupLockedClipboards();
        ASSERT_EQ(texts(), QStringList({QStringLiteral("three"), QStringLiteral("one"), QStringLiteral("two")}));
    }

    /// Saves, changes the stored preferences and applies them, as the
    /// preferences window does.
    void applyPreferences(const std::function<void(VXPrefs &)> &change)
    {
        // The save is started and then waited for, so none is still under way when the preferences
        // change and are applied.
        delegate->save();
        delegate->setManager().waitForSaves();
        change(*delegate->prefs());
        // A failure here returns from this helper only; the calling test carries on, though it is
        // still marked as failed.
        ASSERT_TRUE(delegate->initBasedOnPreferences());
    }

    // Returns a copy in list order, so a result taken before an action can be compared with one
    // taken after it.
    QStringList texts() const
    {
        QStringList out;
        for (const ClipboardEntry &record : delegate->setManager().clipboards())
            out.append(record.displayText());
        return out;
    }

    FakeDeleteConfirmation confirmation;
};

// --- Deleting many clipboards asks first ------------------------------------------

constexpr int kDKeyCode = 2;
constexpr int kPKeyCode = 35;
// Used both to register a hot key and to press it; the two must agree for the press to be
// recognised.
constexpr quint32 kHotKeyModifiers = HotKeyModifiers::Command | HotKeyModifiers::Option;

void setHotKey(VXPrefs &prefs, Keys::HotKey hotKey, int keyCode)
{
    enableHotKey(prefs, hotKey, keyCode, kHotKeyModifiers);
}

struct DeleteManyCase
{
    // Becomes part of the generated test name, so it must be unique and hold only letters, digits
    // or underscores.
    const char *name;
    std::function<void(AppFunctionsTest &)> request;
    // The exact wording the confirmation dialog is expected to receive.
    const char *count;
    QStringList afterYes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the raw bytes of the case.
void PrintTo(const DeleteManyCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each request is paired with both answers: three requests times two answers give six tests, with
// names such as DeleteHotKeyNo.
class DeleteManyAsksFirst : public AppFunctionsTest,
                            public ::testing::WithParamInterface<std::tuple<DeleteManyCase, bool>>
{
};

// A first run turns both confirmations on: each of these requests asks, and
// only Yes deletes.
TEST_P(DeleteManyAsksFirst, OnlyYesDeletes)
{
    const auto &[c, yes] = GetParam();
    confirmation.answer = yes;
    const QStringList before = texts();

    c.request(*this);

    // Comparing the whole list also proves that the question came exactly once, whichever answer
    // follows.
    EXPECT_EQ(confirmation.asked, QStringList {QString::fromLatin1(c.count)});
    EXPECT_EQ(texts(), yes ? c.afterYes : before);
}

INSTANTIATE_TEST_SUITE_P(Requests, DeleteManyAsksFirst,
    ::testing::Combine(
        ::testing::Values(DeleteManyCase {"DeleteAll",
                              [](AppFunctionsTest &app) {
                                  app.delegate->clipboardChosenAtIndex(-1, QString(Names::DeleteAllClipboards));
                              },
                              "all", {}},
            DeleteManyCase {"DeleteUnlocked",
                [](AppFunctionsTest &app) {
                    app.delegate->clipboardChosenAtIndex(-1, QString(Names::DeleteUnlockedClipboards));
                },
                "all unlocked", {QStringLiteral("two")}},
            DeleteManyCase {"DeleteHotKey",
                [](AppFunctionsTest &app) {
                    // The hot key exists only once the preferences are applied, so this comes
                    // before the press.
                    app.applyPreferences([](VXPrefs &prefs) { setHotKey(prefs, Keys::HotKey::D, kDKeyCode); });
                    ASSERT_TRUE(app.fake.hotKeys.press(kDKeyCode, kHotKeyModifiers));
                },
                "all unlocked", {QStringLiteral("two")}}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<DeleteManyCase, bool>> &p) {
        return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "Yes" : "No");
    });

// --- Only a real write of ours is dropped by capture -----------------------------------

struct NextCopyCase
{
    const char *name;
    // May be left empty, in which case the stored defaults from the first run stay in force.
    std::function<void(VXPrefs &)> preferences;
    std::function<void(AppFunctionsTest &)> run;
    /// What the function did instead of writing the clipboard.
    std::function<void(AppFunctionsTest &)> check;
};

void PrintTo(const NextCopyCase &c, std::ostream *os)
{
    *os << c.name;
}

class NextCopyIsCaptured : public AppFunctionsTest, public ::testing::WithParamInterface<NextCopyCase>
{
};

// Capture drops one change after each write of ours; a function that writes
// nothing must leave the user's next copy alone.
TEST_P(NextCopyIsCaptured, AfterTheFunction)
{
    const NextCopyCase &c = GetParam();
    if (c.preferences)
        applyPreferences(c.preferences);
    // Cleared after the set-up and the preferences, so the checks see only key events caused by
    // the function under test.
    fake.keyEvents.clearEvents();

    c.run(*this);
    c.check(*this);
    // Taken after the function has run, because a case may add a clipboard itself. With the URL
    // case it holds the URL, three, one, two, and the next copy must land in front of those four.
    const QStringList before = texts();
    fake.pasteboards.general().simulateCopyText(QStringLiteral("copied next"));

    EXPECT_EQ(texts(), QStringList {QStringLiteral("copied next")} + before);
}

// Kept at namespace scope because the lambdas that copy it and check it capture nothing.
const QString kUrl = QStringLiteral("https://example.org/page");

INSTANTIATE_TEST_SUITE_P(Functions, NextCopyIsCaptured,
    ::testing::Values(NextCopyCase {"TabInTheGrid", {},
                          [](AppFunctionsTest &app) { app.delegate->clipboardChosenAtIndex(-1, QString(Names::Tab)); },
                          [](AppFunctionsTest &app) { EXPECT_TRUE(app.fake.keyEvents.keyStrokes().isEmpty()); }},
        NextCopyCase {"TabInPasteMultiple", [](VXPrefs &prefs) { prefs.setBool(true, QString(Keys::pasteMultiple)); },
            [](AppFunctionsTest &app) { app.delegate->clipboardChosenAtIndex(-1, QString(Names::Tab)); },
            [](AppFunctionsTest &app) {
                // The count is asserted first, since taking the first element of an empty list is
                // not allowed.
                ASSERT_EQ(app.fake.keyEvents.keyStrokes().size(), 1);
                EXPECT_EQ(app.fake.keyEvents.keyStrokes().first().keyCode, KeyCodes::Tab);
            }},
        NextCopyCase {"PasteOfAUrlOpensIt",
            [](VXPrefs &prefs) { prefs.setBool(true, QString(Keys::goToURLClipboaardsByDefault)); },
            [](AppFunctionsTest &app) {
                // The copied URL becomes the newest clipboard, so index 0 below means this one.
                app.fake.pasteboards.general().simulateCopyText(kUrl);
                app.delegate->clipboardChosenAtIndex(0, QString(Names::Paste));
            },
            [](AppFunctionsTest &app) {
                EXPECT_EQ(app.fake.workspace.openedUrls(), QList<QUrl> {QUrl(kUrl)});
                // No key event at all means that opening the URL replaced the paste.
                EXPECT_TRUE(app.fake.keyEvents.events().isEmpty());
            }},
        NextCopyCase {"PasteInTurnTypes",
            [](VXPrefs &prefs) {
                setHotKey(prefs, Keys::HotKey::P, kPKeyCode);
                prefs.setBool(true, QString(Keys::typeTextClipboardsByDefault));
                prefs.setObject(QCborValue(100.0), QString(Keys::typeSpeed));
            },
            [](AppFunctionsTest &app) { ASSERT_TRUE(app.fake.hotKeys.press(kPKeyCode, kHotKeyModifiers)); },
            [](AppFunctionsTest &app) {
                ASSERT_EQ(app.fake.keyEvents.events().size(), 1);
                // "three" is first in the seeded order, so it is the one typed.
                EXPECT_EQ(app.fake.keyEvents.events().first(),
                    FakeKeyEvents::Event {FakeKeyEvents::TypedText {QStringLiteral("three")}});
            }},
        // A paste that writes: its own change is dropped, not the next copy.
        NextCopyCase {"PasteAsUnformattedText", {},
            [](AppFunctionsTest &app) {
                app.delegate->clipboardChosenAtIndex(1, QString(Names::PasteAsUnformattedText));
            },
            [](AppFunctionsTest &app) {
                // Still the three seeded clipboards: the text the paste wrote has not been
                // captured as a fourth.
                EXPECT_EQ(app.texts().size(), 3);
                ASSERT_FALSE(app.fake.keyEvents.keyStrokes().isEmpty());
                EXPECT_EQ(app.fake.keyEvents.keyStrokes().last().keyCode, app.delegate->pasteEngine()->gPasteCode());
            }}),
    [](const ::testing::TestParamInfo<NextCopyCase> &p) { return std::string(p.param.name); });

// A file opened with Quillbox while it starts is imported once it runs.
using OpenFileTest = RunningProgramTest<AcceptingDialogs>;

TEST_F(OpenFileTest, AFileOpenedWhileStartingIsImportedOnceStarted)
{
    QFile file(home.paths().home + QStringLiteral("/words.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("words from a file");
    // Closing flushes the buffered text to disk before the program reads the file.
    file.close();
    launch([&file](AppDelegate &app) { app.openFile(file.fileName()); });
    ASSERT_TRUE(delegate->isRunning());
    ASSERT_FALSE(delegate->setManager().clipboards().isEmpty());
    EXPECT_EQ(delegate->setManager().clipboards().first().displayText(), QStringLiteral("words from a file"));
}

} // namespace
} // namespace quillbox::test
