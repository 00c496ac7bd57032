#include "FakeClock.h"
#include "TemporaryHome.h"
#include "core/ClipboardSetManager.h"
#include "core/PreferenceKeys.h"
#include "core/PreferenceValues.h"
#include "core/StoreFiles.h"
#include "core/VXPrefs.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakeSystemLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quillbox::test {
namespace {

constexpr int kDeadlineMs = 20000;
// The "p" hotkey on Ctrl+Alt+K: virtual key 40 is K, Command is Ctrl and Option is Alt.
constexpr int kKeyK = 40;
const QString kPasteInTurnKeys = QStringLiteral("ctrl+alt+k");

bool waitFor(const std::function<bool()> &done, int timeoutMs = kDeadlineMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(30);
    }
    return true;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

/// Another application owning CLIPBOARD through xclip, for as long as it lives.
class XclipOwner
{
public:
    explicit XclipOwner(const QByteArray &text)
    {
        m_process.start(QStringLiteral("xclip"),
            {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                QStringLiteral("UTF8_STRING"), QStringLiteral("-i")});
        m_process.waitForStarted();
        m_process.write(text);
        m_process.closeWriteChannel();
    }
    ~XclipOwner()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

/// A focused GTK entry of zenity; what it prints on OK is what it received.
class ZenityEntry
{
public:
    ZenityEntry()
    {
        m_process.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--title=HotKeys")});
        if (!m_process.waitForStarted(10000))
            return;
        QProcess search;
        search.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--pid"), QString::number(m_process.processId())});
        search.waitForFinished(15000);
        m_window = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').first().trimmed();
    }
    ~ZenityEntry()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    [[nodiscard]] bool focus() const
    {
        return !m_window.isEmpty() &&
            run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
    }
    QString accept()
    {
        static_cast<void>(focus());
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        if (!m_process.waitForFinished(10000))
            return QStringLiteral("<zenity did not finish>");
        QString out = QString::fromUtf8(m_process.readAllStandardOutput());
        if (out.endsWith(u'\n'))
            out.chop(1);
        return out;
    }

private:
    QProcess m_process;
    QString m_window;
};

/// The real program with the paste-in-turn hotkey on Ctrl+Alt+K.
class HotKeyEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VXPrefs prefs(home.paths());
        prefs.setBool(true, QString(PreferenceKeys::saveClipboards));
        prefs.setBool(true, QString(PreferenceKeys::hotKeyEnableKey(PreferenceKeys::HotKey::P)));
        prefs.setInteger(kKeyK, QString(PreferenceKeys::hotKeyCodeKey(PreferenceKeys::HotKey::P)));
        prefs.setInteger(HotKeyModifiers::Command | HotKeyModifiers::Option,
            QString(PreferenceKeys::hotKeyModifierFlagsKey(PreferenceKeys::HotKey::P)));
        ASSERT_TRUE(prefs.synchronize());
        {
            StoreFiles files;
            PreferenceValues values;
            values.saveClipboards = true;
            FakeSystemLog log;
            FakeClock clock;
            ClipboardSetManager(home.paths(), files, values, log, clock).doSaveClipboardsOn();
        }
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUILLBOX_BINARY), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(copy("ready marker")) << "the program never captured the first copy";
    }

    void TearDown() override
    {
        if (program.state() == QProcess::NotRunning)
            return;
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(15000));
    }

    /// "Main" on disk, newest first.
    QStringList saved()
    {
        StoreFiles files;
        PreferenceValues values;
        values.saveClipboards = true;
        FakeSystemLog log;
        FakeClock clock;
        ClipboardSetManager manager(home.paths(), files, values, log, clock);
        QStringList out;
        if (manager.openStore() == ClipboardSetManager::OpenResult::Opened) {
            for (const ClipboardEntry &entry : manager.clipboards())
                out.append(entry.displayText());
        }
        return out;
    }

    /// Another application copies \a text; the program saves it as its newest clipboard.
    bool copy(const QByteArray &text)
    {
        XclipOwner owner(text);
        return waitFor([&] { return saved().value(0) == QString::fromUtf8(text); });
    }

    /// Presses the paste-in-turn hotkey and waits until the set on disk shows its move.
    bool pressPasteInTurn(const QStringList &orderAfter)
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("key"), kPasteInTurnKeys}) &&
            waitFor([&] { return saved().mid(0, orderAfter.size()) == orderAfter; });
    }

    TemporaryHome home;
    QProcess program;
};

TEST_F(HotKeyEndToEnd, ThePasteHotKeyPastesTheCurrentClipboardIntoTheActiveApplication)
{
    ASSERT_TRUE(copy("pasted by a hotkey"));
    ZenityEntry entry;
    ASSERT_TRUE(entry.focus());
    ASSERT_TRUE(pressPasteInTurn({QStringLiteral("ready marker")}));
    QThread::msleep(500);
    EXPECT_EQ(entry.accept(), QStringLiteral("pasted by a hotkey"));
}

TEST_F(HotKeyEndToEnd, ThreePressesPasteTheSetInTurnAndMoveEachPastedClipboardToTheEnd)
{
    // Copied in this order, C is the newest and so the current clipboard.
    ASSERT_TRUE(copy("A"));
    ASSERT_TRUE(copy("B"));
    ASSERT_TRUE(copy("C"));
    ASSERT_EQ(saved(),
        (QStringList {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("ready marker")}));
    ZenityEntry entry;
    ASSERT_TRUE(entry.focus());

    ASSERT_TRUE(pressPasteInTurn(
        {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("ready marker"), QStringLiteral("C")}));
    ASSERT_TRUE(pressPasteInTurn(
        {QStringLiteral("A"), QStringLiteral("ready marker"), QStringLiteral("C"), QStringLiteral("B")}));
    ASSERT_TRUE(pressPasteInTurn(
        {QStringLiteral("ready marker"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    QThread::msleep(500);
    EXPECT_EQ(entry.accept(), QStringLiteral("CBA"));
    // The program's own pastes were not captured as new clipboards.
    EXPECT_EQ(saved().size(), 4);
}

} // namespace
} // namespace quillbox::test
