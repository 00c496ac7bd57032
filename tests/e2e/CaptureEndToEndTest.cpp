#include "FakeClock.h"
#include "TemporaryHome.h"
#include "TestSelectionOwner.h"
#include "core/ClipboardSetManager.h"
#include "core/PreferenceKeys.h"
#include "core/PreferenceValues.h"
#include "core/StoreFiles.h"
#include "core/VXPrefs.h"
#include "platform/PasteboardTypes.h"
#include "platform/fake/FakeSystemLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace quillbox::test {
namespace {

namespace Types = PasteboardTypes;

constexpr int kDeadlineMs = 20000;

/// Waits until \a done holds, looking every 50 ms and letting the event loop run.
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

/// Runs a short helper program to its end.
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
        // -quiet keeps xclip in the foreground, so the test can end it.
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

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// The real program, started on the test's display with the temporary home,
/// preferences that save clipboards and a fresh store.
class CaptureEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VXPrefs prefs(home.paths());
        prefs.setBool(true, QString(PreferenceKeys::saveClipboards));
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
        // The program is up once it has taken over as the clipboard watcher:
        // the first capture of a marker copy proves it.
        XclipOwner marker(QStringLiteral("UTF8_STRING"), "ready marker");
        ASSERT_TRUE(waitFor([this] { return !savedWithText(QStringLiteral("ready marker")).isEmpty(); }))
            << "the program never captured the first copy";
    }

    void TearDown() override
    {
        if (program.state() == QProcess::NotRunning)
            return;
        program.terminate(); // SIGTERM: the orderly quit
        EXPECT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    /// The "Main" set as it is on disk now, items loaded.
    ClipboardList saved()
    {
        StoreFiles files;
        PreferenceValues values;
        values.saveClipboards = true;
        FakeSystemLog log;
        FakeClock clock;
        ClipboardSetManager manager(home.paths(), files, values, log, clock);
        if (manager.openStore() != ClipboardSetManager::OpenResult::Opened)
            return {};
        ClipboardList list = manager.clipboards();
        for (ClipboardEntry &entry : list)
            files.getItemsFromPathIfNeeded(entry);
        return list;
    }
    ClipboardList savedWithText(const QString &text)
    {
        ClipboardList list = saved();
        list.removeIf([&text](const ClipboardEntry &e) {
            return e.displayText() != text && e.textRepresentation().value_or(QString()) != text;
        });
        return list;
    }
    std::optional<ClipboardEntry> waitForRecord(const std::function<bool(const ClipboardEntry &)> &matches)
    {
        std::optional<ClipboardEntry> found;
        waitFor([&] {
            for (const ClipboardEntry &entry : saved()) {
                if (matches(entry)) {
                    found = entry;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    QString ignoreLog() const
    {
        QString all;
        for (int i = 0; i < 10; ++i) {
            QFile file(home.paths().applicationSupport() + QStringLiteral("/Ignore%1").arg(i));
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromLatin1(file.readAll()) + QLatin1Char('\n');
        }
        return all;
    }

    TemporaryHome home;
    QProcess program;
};

QString firstItemTypes(const ClipboardEntry &entry)
{
    if (!entry.items() || entry.items()->items().isEmpty())
        return {};
    return entry.items()->items().first().types().join(u',');
}

TEST_F(CaptureEndToEnd, OtherApplicationsCopiesAreCapturedWithTheirKinds)
{
    {
        XclipOwner text(QStringLiteral("UTF8_STRING"), "hello from xclip");
        const auto record =
            waitForRecord([](const ClipboardEntry &e) { return e.displayText() == u"hello from xclip"; });
        ASSERT_TRUE(record);
        EXPECT_FALSE(record->displaysImage());
        EXPECT_EQ(record->matchType(), 3); // several words
        EXPECT_TRUE(firstItemTypes(*record).contains(QString(Types::PlainText))) << qPrintable(firstItemTypes(*record));
    }
    {
        XclipOwner html(QStringLiteral("text/html"), "<p><b>Bold</b> words</p>");
        const auto record = waitForRecord([](const ClipboardEntry &e) { return e.displayText() == u"Bold words"; });
        ASSERT_TRUE(record);
        const auto *rich = std::get_if<AttributedString>(&record->displayItem());
        ASSERT_NE(rich, nullptr);
        EXPECT_EQ(rich->richType(), QString(Types::Html));
        EXPECT_EQ(firstItemTypes(*record), QString(Types::Html));
    }
    const QByteArray picture = png(400, 200);
    {
        XclipOwner image(QStringLiteral("image/png"), picture);
        const auto record =
            waitForRecord([](const ClipboardEntry &e) { return e.displaysImage() && e.matchType() == 0; });
        ASSERT_TRUE(record);
        EXPECT_EQ(QImage::fromData(std::get<QByteArray>(record->displayItem())).size(), QSize(160, 80));
        ASSERT_TRUE(record->items());
        EXPECT_EQ(record->items()->items().first().data(QString(Types::Png)), picture);
        EXPECT_FALSE(record->toolTipImagePath().value_or(QString()).isEmpty());
    }
    {
        const QString a = home.filePath(QStringLiteral("a.txt"));
        const QString b = home.filePath(QStringLiteral("b.txt"));
        XclipOwner files(QStringLiteral("text/uri-list"),
            QUrl::fromLocalFile(a).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded() + "\r\n");
        const auto record = waitForRecord([](const ClipboardEntry &e) { return e.matchType() == -2; });
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->displaysImage());
        EXPECT_EQ(record->textRepresentation(), a + QLatin1Char('\r') + b);
        EXPECT_EQ(record->items()->items().size(), 2);
    }
}

TEST_F(CaptureEndToEnd, ConcealedPasswordIsSkipped)
{
    {
        TestSelectionOwner password(
            {{"UTF8_STRING", QByteArray("hunter2")}, {"x-kde-passwordManagerHint", QByteArray("secret")}});
        ASSERT_TRUE(password.takeOwnership());
        ASSERT_TRUE(waitFor([this] { return ignoreLog().contains(QStringLiteral(": transient ")); }))
            << qPrintable(ignoreLog());
    }
    XclipOwner after(QStringLiteral("UTF8_STRING"), "after the password");
    ASSERT_TRUE(waitFor([this] { return !savedWithText(QStringLiteral("after the password")).isEmpty(); }));
    EXPECT_TRUE(savedWithText(QStringLiteral("hunter2")).isEmpty());
}

TEST_F(CaptureEndToEnd, GtkApplicationsCopyIsCapturedFromIt)
{
    QProcess zenity;
    zenity.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--title=QuillboxEntry")});
    ASSERT_TRUE(zenity.waitForStarted(10000));
    QProcess search;
    search.start(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
            QStringLiteral("QuillboxEntry")});
    ASSERT_TRUE(search.waitForFinished(15000));
    const QString window = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').first().trimmed();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
    ASSERT_TRUE(run(QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("typed in zenity")}));
    ASSERT_TRUE(
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
    const auto record = waitForRecord([](const ClipboardEntry &e) { return e.displayText() == u"typed in zenity"; });
    zenity.kill();
    zenity.waitForFinished(5000);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->matchType(), 3);
}

} // namespace
} // namespace quillbox::test
