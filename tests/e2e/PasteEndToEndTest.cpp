#include "FakeClock.h"
#include "TemporaryHome.h"
#include "core/ClipboardSetManager.h"
#include "core/FunctionNames.h"
#include "core/PreferenceKeys.h"
#include "core/PreferenceValues.h"
#include "core/StoreFiles.h"
#include "core/VXPrefs.h"
#include "platform/fake/FakeSystemLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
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

namespace Names = FunctionNames;

constexpr int kDeadlineMs = 20000;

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
    XclipOwner(const QString &target, const QByteArray &data)
    {
        m_process.start(QStringLiteral("xclip"),
            {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                target, QStringLiteral("-i")});
        m_process.waitForStarted();
        m_process.write(data);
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

/// A GTK dialog of zenity, focused; what it prints when OK is pressed is
/// what it received.
class Zenity
{
public:
    explicit Zenity(const QStringList &arguments)
    {
        m_process.start(QStringLiteral("zenity"), arguments);
        if (!m_process.waitForStarted(10000))
            return;
        QProcess search;
        search.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--pid"), QString::number(m_process.processId())});
        search.waitForFinished(15000);
        m_window = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').first().trimmed();
    }
    ~Zenity()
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
    /// Presses OK and returns the dialog's output without the line end. In a
    /// form, Return does not press OK: from the last field, Tab passes Cancel
    /// and reaches it.
    QString accept(bool fromLastFieldOfAForm = false)
    {
        // Through XTest to the focused window: GTK ignores keys sent to a window directly.
        static_cast<void>(focus());
        if (fromLastFieldOfAForm) {
            for (int i = 0; i < 2; ++i) {
                run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Tab")});
                QThread::msleep(200);
            }
        }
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

/// The real program on the test's display, with a command pipe to choose
/// clipboard functions as the grid would.
class PasteEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VXPrefs prefs(home.paths());
        prefs.setBool(true, QString(PreferenceKeys::saveClipboards));
        prefs.setDouble(100.0, QString(PreferenceKeys::typeSpeed));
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
        XclipOwner marker(QStringLiteral("UTF8_STRING"), "ready marker");
        ASSERT_TRUE(waitFor([this] { return newest().has_value(); })) << "the program never captured the first copy";
    }

    void TearDown() override
    {
        if (program.state() == QProcess::NotRunning)
            return;
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(15000));
    }

    /// The newest clipboard of "Main" on disk.
    std::optional<ClipboardEntry> newest()
    {
        StoreFiles files;
        PreferenceValues values;
        values.saveClipboards = true;
        FakeSystemLog log;
        FakeClock clock;
        ClipboardSetManager manager(home.paths(), files, values, log, clock);
        if (manager.openStore() != ClipboardSetManager::OpenResult::Opened || manager.clipboards().isEmpty())
            return std::nullopt;
        return manager.clipboards().first();
    }

    /// Another application copies \a data; the program saves it as its newest clipboard.
    std::optional<ClipboardEntry> copy(const QString &target, const QByteArray &data, const QString &shown)
    {
        XclipOwner owner(target, data);
        std::optional<ClipboardEntry> record;
        waitFor([&] {
            record = newest();
            return record && record->displayText() == shown;
        });
        return record && record->displayText() == shown ? record : std::nullopt;
    }

    bool choose(int index, const QString &function)
    {
        QFile control(controlPath);
        if (!control.open(QIODevice::WriteOnly))
            return false;
        return control.write(QStringLiteral("choose %1 %2\n").arg(index).arg(function).toUtf8()) > 0;
    }

    /// Chooses \a function on the newest clipboard while \a dialog has the
    /// focus, then waits out the paste (each Command-V holds the program for
    /// half a second).
    void pasteInto(Zenity &dialog, const QString &function, int keystrokes)
    {
        ASSERT_TRUE(dialog.focus());
        ASSERT_TRUE(choose(0, function));
        QThread::msleep(static_cast<unsigned long>(800 + 600 * keystrokes));
    }

    TemporaryHome home;
    QProcess program;
    QString controlPath;
};

const QString kWorld = QStringLiteral("Grüße, café 日本 😀");

TEST_F(PasteEndToEnd, AClipboardArrivesInAGtkEntryAsIs)
{
    ASSERT_TRUE(copy(QStringLiteral("UTF8_STRING"), kWorld.toUtf8(), kWorld));
    Zenity entry({QStringLiteral("--entry"), QStringLiteral("--title=PasteAsIs")});
    pasteInto(entry, QString(Names::Paste), 1);
    EXPECT_EQ(entry.accept(), kWorld);
}

TEST_F(PasteEndToEnd, UnformattedAndTypedPastesArriveExactly)
{
    const QByteArray html = "<p><b>Grüße</b>, café 日本 😀</p>";
    ASSERT_TRUE(copy(QStringLiteral("text/html"), html, kWorld));
    {
        Zenity entry({QStringLiteral("--entry"), QStringLiteral("--title=Unformatted")});
        pasteInto(entry, QString(Names::PasteAsUnformattedText), 1);
        EXPECT_EQ(entry.accept(), kWorld);
    }
    {
        Zenity entry({QStringLiteral("--entry"), QStringLiteral("--title=Typed")});
        pasteInto(entry, QString(Names::TypeAsUnformattedText), 1);
        EXPECT_EQ(entry.accept(), kWorld);
    }
}

TEST_F(PasteEndToEnd, SplitPastesFillTheFieldsOfAForm)
{
    {
        const auto number = copy(QStringLiteral("UTF8_STRING"), "555-123-4567", QStringLiteral("555-123-4567"));
        ASSERT_TRUE(number);
        Zenity form({QStringLiteral("--forms"), QStringLiteral("--title=Phone"), QStringLiteral("--add-entry=A"),
            QStringLiteral("--add-entry=B"), QStringLiteral("--add-entry=C")});
        pasteInto(form, QString(Names::PasteAsSeparate), 5);
        EXPECT_EQ(form.accept(true), QStringLiteral("555|123|4567"));
    }
    {
        const QString address = QStringLiteral("Jane Roe\n1 Elm Street\nSpringfield, IL 62704");
        const auto record = copy(QStringLiteral("UTF8_STRING"), address.toUtf8(), address);
        ASSERT_TRUE(record);
        ASSERT_EQ(record->matchType(), 5) << "not recognised as a three-line address";
        Zenity form({QStringLiteral("--forms"), QStringLiteral("--title=Address"), QStringLiteral("--add-entry=Name"),
            QStringLiteral("--add-entry=Street"), QStringLiteral("--add-entry=More"),
            QStringLiteral("--add-entry=City"), QStringLiteral("--add-entry=State"),
            QStringLiteral("--add-entry=Zip")});
        pasteInto(form, QString(Names::PasteAsAddress), 10);
        EXPECT_EQ(form.accept(true), QStringLiteral("Jane Roe|1 Elm Street||Springfield|IL|62704"));
    }
}

} // namespace
} // namespace quillbox::test
