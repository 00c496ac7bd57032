#include "FakeClock.h"
#include "TemporaryHome.h"
#include "core/ClipboardSetManager.h"
#include "core/PreferenceKeys.h"
#include "core/PreferenceValues.h"
#include "core/StoreFiles.h"
#include "core/VXPrefs.h"
#include "platform/fake/FakeSystemLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quillbox::test {
namespace {

namespace Keys = PreferenceKeys;

constexpr int kDeadlineMs = 20000;
// The main hotkey as stored: the "/" key with Command, which is Ctrl here.
constexpr int kSlashKeyCode = 44;
constexpr int kCommandHotKeyFlag = 256;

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

/// Runs \a program and answers its standard output; std::nullopt when it failed.
std::optional<QString> output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool xdotool(const QStringList &arguments)
{
    return output(QStringLiteral("xdotool"), arguments).has_value();
}

QString activeWindow()
{
    return output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).value_or(QString());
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

/// The real program with the main hotkey on Ctrl-/ and saving on, in a
/// temporary home, on the test's display.
class GridEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VXPrefs prefs(home.paths());
        prefs.setBool(true, QString(Keys::saveClipboards));
        prefs.setBool(true, QString(Keys::hotKeyEnableKey(Keys::HotKey::Main)));
        prefs.setInteger(kSlashKeyCode, QString(Keys::hotKeyCodeKey(Keys::HotKey::Main)));
        prefs.setInteger(kCommandHotKeyFlag, QString(Keys::hotKeyModifierFlagsKey(Keys::HotKey::Main)));
        ASSERT_TRUE(prefs.synchronize());
        {
            StoreFiles files;
            PreferenceValues values;
            values.saveClipboards = true;
            FakeSystemLog log;
            FakeClock clock;
            ClipboardSetManager(home.paths(), files, values, log, clock).doSaveClipboardsOn();
        }
        controlPath = home.filePath(QStringLiteral("control"));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUILLBOX_BINARY), {QStringLiteral("--debug-control"), controlPath});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    void TearDown() override
    {
        if (program.state() == QProcess::NotRunning)
            return;
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(15000));
    }

    /// The text of the newest clipboard of "Main" on disk.
    QString newestText()
    {
        StoreFiles files;
        PreferenceValues values;
        values.saveClipboards = true;
        FakeSystemLog log;
        FakeClock clock;
        ClipboardSetManager manager(home.paths(), files, values, log, clock);
        if (manager.openStore() != ClipboardSetManager::OpenResult::Opened || manager.clipboards().isEmpty())
            return {};
        return manager.clipboards().first().displayText();
    }

    /// Another application copies \a text, until the program has saved it.
    bool copy(const QString &text)
    {
        XclipOwner owner(text.toUtf8());
        return waitFor([&] { return newestText() == text; });
    }

    /// The screen position of grid cell \a cell's centre, asked through the
    /// program's test pipe. The answer comes from its event loop, so it also
    /// waits out whatever the program was busy with (a paste).
    std::optional<QPoint> locate(int cell)
    {
        const QString answerPath = home.filePath(QStringLiteral("cell-%1").arg(++m_queries));
        QFile control(controlPath);
        if (!control.open(QIODevice::WriteOnly) ||
            control.write(QStringLiteral("locate %1 %2\n").arg(cell).arg(answerPath).toUtf8()) <= 0)
            return std::nullopt;
        control.close();
        QFile answer(answerPath);
        if (!waitFor([&] { return answer.exists(); }) || !answer.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QList<QByteArray> words = answer.readAll().trimmed().split(' ');
        if (words.size() != 2)
            return std::nullopt;
        return QPoint(words.at(0).toInt(), words.at(1).toInt());
    }

    /// The grid panel's window while it is on screen; empty otherwise.
    static QString gridWindow()
    {
        return output(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Clipboards$")})
            .value_or(QString())
            .section(QLatin1Char('\n'), 0, 0);
    }

    /// Presses the main hotkey until the grid is the active window.
    bool showGridWithHotKey()
    {
        if (!xdotool({QStringLiteral("key"), QStringLiteral("ctrl+slash")}))
            return false;
        return waitFor([] {
            const QString grid = gridWindow();
            return !grid.isEmpty() && activeWindow() == grid;
        });
    }

    TemporaryHome home;
    QProcess program;
    QString controlPath;
    int m_queries = 0;
};

TEST_F(GridEndToEnd, HotkeyClickDigitAndEscapeDriveAGtkEntry)
{
    // Newest first: the grid shows charlie, bravo, alpha.
    for (const char *text : {"alpha-one", "bravo-two", "charlie-three"})
        ASSERT_TRUE(copy(QString::fromLatin1(text))) << "the program never saved " << text;

    QProcess zenity;
    zenity.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--title=GridTarget")});
    ASSERT_TRUE(zenity.waitForStarted(10000));
    const QString entryWindow = output(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(zenity.processId())})
                                    .value_or(QString())
                                    .section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(entryWindow.isEmpty());
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), entryWindow}));

    // A click on the second cell pastes it where the focus was.
    ASSERT_TRUE(showGridWithHotKey()) << "the hotkey did not bring up the grid as the active window";
    const std::optional<QPoint> second = locate(1);
    ASSERT_TRUE(second) << "the grid has no second cell";
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(second->x()), QString::number(second->y()),
        QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); })) << "the click left the grid up";
    locate(0); // waits out the paste
    EXPECT_TRUE(waitFor([&] { return activeWindow() == entryWindow; }));

    // The digit 3 pastes the third cell.
    ASSERT_TRUE(showGridWithHotKey());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("3")}));
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); })) << "the digit left the grid up";
    locate(0);

    // Escape dismisses the grid and hands the focus back to the entry.
    ASSERT_TRUE(showGridWithHotKey());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([] { return gridWindow().isEmpty(); })) << "Escape left the grid up";
    EXPECT_TRUE(waitFor([&] { return activeWindow() == entryWindow; })) << "the entry did not get the focus back";
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("!")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));

    ASSERT_TRUE(zenity.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(zenity.readAllStandardOutput()).trimmed(), QStringLiteral("bravo-twoalpha-one!"));
}

} // namespace
} // namespace quillbox::test
