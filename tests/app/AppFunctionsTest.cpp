#include "FakeClock.h"
#include "TemporaryHome.h"
#include "app/AppDelegate.h"
#include "core/functions/FunctionNames.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakePlatform.h"
#include "ui/dialogs/DeleteConfirmationDialog.h"
#include "ui/dialogs/StartupDialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;
namespace Names = FunctionNames;

/// Dismisses every start-up message at once.
class AcceptingDialogs final : public StartupDialogs
{
public:
    void inform(const QString &, const QString &, std::function<void()> accepted) override
    {
        if (accepted)
            accepted();
    }
};

/// Answers the delete confirmation as the test says and keeps what it was asked.
class FakeDeleteConfirmation final : public DeleteConfirmationDialog
{
public:
    bool deleteConfirmedForClipboards(const QString &count) override
    {
        asked.append(count);
        return answer;
    }
    bool answer = false;
    QStringList asked;
};

/// The program after a first run with the defaults it stores, an editor in
/// front and "one", "two" (locked), "three" copied in that order.
class AppFunctionsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        delegate = std::make_unique<AppDelegate>(fake.platform(), dialogs, clock);
        delegate->setDeleteConfirmationDialog(&confirmation);
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(delegate->isRunning());
        fake.workspace.bringToFront(editor);
        for (const char *text : {"one", "two", "three"})
            fake.pasteboards.general().simulateCopyText(QString::fromLatin1(text));
        ClipboardSetManager &sets = delegate->setManager();
        for (ClipboardEntry &record : sets.clipboards()) {
            if (record.displayText() == QStringLiteral("two"))
                sets.lockClipboard(record);
        }
        sets.groupLockedClipboards();
        ASSERT_EQ(texts(), QStringList({QStringLiteral("three"), QStringLiteral("one"), QStringLiteral("two")}));
    }

    QStringList texts() const
    {
        QStringList out;
        for (const ClipboardEntry &record : delegate->setManager().clipboards())
            out.append(record.displayText());
        return out;
    }

    const ApplicationInfo editor {QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}, 7};
    TemporaryHome home;
    FakePlatform fake {home.paths()};
    AcceptingDialogs dialogs;
    FakeDeleteConfirmation confirmation;
    FakeClock clock;
    std::unique_ptr<AppDelegate> delegate;
};

// --- Deleting many clipboards asks first ------------------------------------------

constexpr int kDKeyCode = 2;

struct DeleteManyCase
{
    const char *name;
    std::function<void(AppFunctionsTest &)> request;
    const char *count;
    QStringList afterYes;
};

void PrintTo(const DeleteManyCase &c, std::ostream *os)
{
    *os << c.name;
}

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
                    VXPrefs &prefs = *app.delegate->prefs();
                    prefs.setBool(true, QString(Keys::hotKeyEnableKey(Keys::HotKey::D)));
                    prefs.setInteger(kDKeyCode, QString(Keys::hotKeyCodeKey(Keys::HotKey::D)));
                    prefs.setInteger(HotKeyModifiers::Command | HotKeyModifiers::Option,
                        QString(Keys::hotKeyModifierFlagsKey(Keys::HotKey::D)));
                    // As closing the preferences window does: save, then apply.
                    app.delegate->save();
                    app.delegate->setManager().waitForSaves();
                    ASSERT_TRUE(app.delegate->initBasedOnPreferences());
                    ASSERT_TRUE(app.fake.hotKeys.press(kDKeyCode, HotKeyModifiers::Command | HotKeyModifiers::Option));
                },
                "all unlocked", {QStringLiteral("two")}}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<DeleteManyCase, bool>> &p) {
        return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "Yes" : "No");
    });

} // namespace
} // namespace quillbox::test
