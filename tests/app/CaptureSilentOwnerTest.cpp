// The application controller on the real X11 pasteboard (the other ports are
// fakes), against clipboard owners that are other X clients on the test's
// own X server.

#include "TemporaryHome.h"
#include "TestSelectionOwner.h"
#include "app/AppDelegate.h"
#include "core/capture/ClipboardCapture.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "platform/SystemClock.h"
#include "platform/fake/FakePlatform.h"
#include "platform/x11/X11PasteboardProvider.h"
#include "ui/dialogs/StartupDialogs.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace quillbox::test {
namespace {

using namespace std::chrono_literals;

class NoStartupDialogs final : public StartupDialogs
{
public:
    void inform(const QString &title, const QString &, std::function<void()>) override
    {
        ADD_FAILURE() << "unexpected start-up message " << title.toStdString();
    }
};

// An owner that takes the clipboard every 0.3 s and never answers froze the
// program: the capture tick waited on the main thread for the read. The
// tick must not wait at all, and that owner may cost only its own
// clipboards. The read timeout is longer than any wait of the test, so a
// tick that waits for the owner holds the main thread past every one.
TEST(CaptureSilentOwnerTest, MainThreadRunsWhileASilentOwnerKeepsTakingTheClipboard)
{
    TemporaryHome home;
    {
        VXPrefs prefs(home.paths(), {}, QString(AppDelegate::applicationId));
        prefs.setBool(false, QString(PreferenceKeys::saveClipboards));
        // The test display has no tray; the notice would be a start-up message.
        prefs.setBool(false, QString(PreferenceKeys::menuBarIcon));
        ASSERT_TRUE(prefs.synchronize());
    }
    X11PasteboardProvider pasteboards;
    ASSERT_TRUE(pasteboards.general().isConnected());
    FakePlatform fake(home.paths());
    NoStartupDialogs dialogs;
    SystemClock clock;
    AppDelegate delegate(Platform {pasteboards, fake.keyEvents, fake.hotKeys, fake.workspace, fake.keychain,
                             fake.systemLog, home.paths()},
        dialogs, clock);
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(delegate.isRunning());
    delegate.capture()->setReadTimeout(30s);
    const ClipboardList &clipboards = delegate.setManager().clipboards();

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    const auto tickFor = [&](int count) {
        const int until = ticks + count;
        return QTest::qWaitFor([&] { return ticks >= until; }, 20000);
    };

    test::TestSelectionOwner silent({}, false);
    for (int take = 0; take < 5; ++take) {
        SCOPED_TRACE(take);
        const qint64 before = pasteboards.general().changeCount();
        ASSERT_TRUE(silent.takeOwnership());
        ASSERT_TRUE(QTest::qWaitFor([&] { return pasteboards.general().changeCount() > before; }, 20000));
        // 30 ticks of 10 ms: about the 0.3 s between the owner's takes.
        ASSERT_TRUE(tickFor(30)) << "the main thread stopped while the owner was silent";
    }
    EXPECT_TRUE(silent.requestedTargets().contains("TARGETS"));
    EXPECT_TRUE(clipboards.isEmpty());

    test::TestSelectionOwner good({{"UTF8_STRING", QByteArrayLiteral("after the silent one")}});
    ASSERT_TRUE(good.takeOwnership());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clipboards.isEmpty(); }, 20000));
    EXPECT_EQ(clipboards.first().displayText(), QStringLiteral("after the silent one"));
    EXPECT_TRUE(tickFor(30));
    delegate.quit();
}

} // namespace
} // namespace quillbox::test
