// The clipboard outlives the application that copied it: real owners (xclip,
// a raw X client, a GTK program) quit, and real clients paste afterwards.

#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "TestImages.h"
#include "TestSelectionOwner.h"
#include "XclipOwner.h"
#include "ZenityDialog.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"

#include <QImage>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace quillbox::test {
namespace {

/// What another application gets when it pastes \a target now, byte for
/// byte; std::nullopt when nothing is offered.
std::optional<QByteArray> clipboard(const QString &target = QStringLiteral("UTF8_STRING"))
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            target});
    // xclip exits with an error when there is no owner or the target is not offered. Answering
    // std::nullopt keeps that apart from an owner that offers empty data.
    if (!xclip.waitForFinished(15000) || xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
        return std::nullopt;
    return xclip.readAllStandardOutput();
}

class KeepClipboardEndToEnd : public ::testing::Test
{
protected:
    // Called by each test rather than from SetUp, because the preference has to be set before the
    // program starts. The marker copy then proves that capturing works before the test does
    // anything of its own.
    void start(bool keeping = true)
    {
        ASSERT_TRUE(quillbox.prepare([keeping](VXPrefs &prefs) {
            prefs.setBool(keeping, QString(PreferenceKeys::keepClipboardWhenApplicationQuits));
        }));
        ASSERT_TRUE(quillbox.start());
        ASSERT_TRUE(quillbox.copyText(QStringLiteral("ready marker"))) << "the program never captured the first copy";
    }

    void TearDown() override
    {
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    /// xclip copies \a data as \a target, the program saves it as \a shown,
    /// and xclip is killed.
    void copyAndQuit(const QString &target, const QByteArray &data, const QString &shown)
    {
        // Held by pointer so that the owner can be ended at a chosen moment, before the function
        // returns.
        auto owner = std::make_unique<XclipOwner>(target, data);
        ASSERT_TRUE(waitFor([&] {
            const auto newest = quillbox.newest();
            // Either text may match, since what is shown for a clipboard can differ from its text
            // representation.
            return newest && (newest->displayText() == shown || newest->textRepresentation() == shown);
        })) << "the program never saved "
            << shown.toStdString() << "; saved: " << quillbox.savedTexts().join(QStringLiteral(" | ")).toStdString();
        // Only after the save is seen: ending xclip sooner could take the data away before the
        // program had read it.
        owner.reset();
    }

    /// Pastes with Ctrl+V into a GTK entry and answers what it received.
    QString pasteIntoGtkEntry(const QString &title)
    {
        ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=") + title});
        EXPECT_TRUE(entry.focus());
        EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")}));
        // The key press returns before GTK has fetched the clipboard, so accepting at once could
        // read an empty entry.
        QThread::msleep(500);
        return entry.accept();
    }

    QuillboxUnderTest quillbox;
};

TEST_F(KeepClipboardEndToEnd, TextOfAnApplicationThatQuitIsStillPastedWithCtrlV)
{
    start();
    const QString text = QStringLiteral("outlives xclip — café 😀");
    copyAndQuit(QStringLiteral("UTF8_STRING"), text.toUtf8(), text);
    // Polled, because for a moment after xclip ends the clipboard may have no owner.
    ASSERT_TRUE(waitFor([&] { return clipboard() == text.toUtf8(); })) << "the clipboard was not served again";
    EXPECT_EQ(pasteIntoGtkEntry(QStringLiteral("KeptText")), text);
}

TEST_F(KeepClipboardEndToEnd, APictureComesBackWithTheSameBytes)
{
    start();
    // A photograph's worth of bytes that do not compress.
    QImage noise(900, 700, QImage::Format_RGB32);
    // A fixed seed gives the same picture on each run. The arithmetic wraps at 32 bits, and the
    // shift by 8 keeps the upper 24 bits as the colour, since the low bits of such a generator
    // repeat quickly.
    quint32 state = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, state >> 8);
        }
    }
    const QByteArray png = pngBytes(noise);
    // 900 x 700 pixels of 3 bytes make 1,890,000 bytes of noise, so a PNG that hardly compresses
    // stays well over the 1,048,576 required here.
    ASSERT_GT(png.size(), 1024 * 1024);
    auto owner = std::make_unique<XclipOwner>(QStringLiteral("image/png"), png);
    // Waits for an image instead of going through copyAndQuit(), which recognises a clipboard by
    // its text.
    ASSERT_TRUE(waitFor([&] {
        const auto newest = quillbox.newest();
        return newest && newest->displaysImage();
    }));
    owner.reset();
    ASSERT_TRUE(waitFor([&] { return clipboard(QStringLiteral("image/png")).has_value(); }));
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(clipboard(QStringLiteral("image/png")) == png);
}

TEST_F(KeepClipboardEndToEnd, AGtkProgramThatStoresAndQuitsLeavesItsTextInTheHistoryAndOnTheClipboard)
{
    start();
    const QString text = QStringLiteral("handed over by GTK ✓");
    QProcess gtk;
    gtk.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLBOX_GTK_STORE_CLIENT), text});
    // The GTK program is gone from here on, so what the checks below find does not come from it.
    ASSERT_TRUE(gtk.waitForFinished(20000));
    ASSERT_EQ(gtk.exitCode(), 0) << gtk.readAllStandardError().toStdString();
    EXPECT_TRUE(waitFor([&] { return quillbox.savedTexts().contains(text); })) << "not in the history";
    EXPECT_TRUE(waitFor([&] { return clipboard() == text.toUtf8(); })) << "not on the clipboard";
}

TEST_F(KeepClipboardEndToEnd, AConcealedClipboardIsNotBroughtBack)
{
    start();
    {
        // The block limits the owner's life: leaving it destroys the owner, as when a password
        // manager quits.
        TestSelectionOwner password(
            {{"UTF8_STRING", QByteArray("hunter2")}, {"x-kde-passwordManagerHint", QByteArray("secret")}});
        ASSERT_TRUE(password.takeOwnership());
        // Shows that the secret really was on offer; without this its absence later would prove
        // nothing.
        ASSERT_TRUE(waitFor([&] { return clipboard() == QByteArray("hunter2"); }));
        // Time for the program to look at it and decline it.
        QThread::msleep(1000);
    }
    // An absence cannot be polled for, as it would be true at once. The pause gives an unwanted
    // restore time to appear.
    QThread::msleep(1000);
    // Nothing at all may be offered as text, so bringing back the earlier "ready marker" would
    // fail too.
    EXPECT_EQ(clipboard(), std::nullopt);
    EXPECT_FALSE(quillbox.savedTexts().contains(QStringLiteral("hunter2")));
}

TEST_F(KeepClipboardEndToEnd, FilesCopiedAsAListPasteAsTheirPaths)
{
    start();
    // The space and the accent make the URL differ from the path ("%20", "%C3%A9"), so pasting the
    // encoded form would be noticed.
    const QString path = QStringLiteral("/tmp/quillbox files/report é.txt");
    copyAndQuit(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(path).toEncoded() + "\r\n", path);
    // Asks for UTF8_STRING although the copy was made as text/uri-list, so text has to be offered
    // beside the list.
    ASSERT_TRUE(waitFor([&] { return clipboard().has_value(); }));
    EXPECT_EQ(pasteIntoGtkEntry(QStringLiteral("KeptFiles")), path);
    // A file manager still gets the files.
    EXPECT_EQ(clipboard(QStringLiteral("text/uri-list")), QUrl::fromLocalFile(path).toEncoded() + "\r\n");
}

TEST_F(KeepClipboardEndToEnd, WithThePreferenceOffTheClipboardEndsWithItsApplication)
{
    start(false);
    // Passes only if the text was saved, so the preference concerns the clipboard and not the
    // history.
    copyAndQuit(QStringLiteral("UTF8_STRING"), "gone with xclip", QStringLiteral("gone with xclip"));
    QThread::msleep(1500);
    EXPECT_EQ(clipboard(), std::nullopt);
}

} // namespace
} // namespace quillbox::test
