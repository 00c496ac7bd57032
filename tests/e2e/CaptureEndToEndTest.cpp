/*
 * Runs the real program against copies made by other X11 clients and looks at the result from
 * outside, through the store on disk and the ignore log. The fixture starts the program in a home
 * of its own, and a test then puts something on the clipboard and polls until a matching record or
 * log entry turns up. Owners of the clipboard live in inner blocks, so one copy ends before the
 * next begins. Where something must not be captured, the test first waits for the log to report
 * it, since an empty store alone would prove nothing.
 */
#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "TestImages.h"
#include "TestSelectionOwner.h"
#include "XclipOwner.h"
#include "ZenityDialog.h"
#include "platform/PasteboardTypes.h"

#include <QFile>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace quillbox::test {
namespace {

namespace Types = PasteboardTypes;

QByteArray png(int width, int height)
{
    return solidPng(width, height, Qt::darkMagenta);
}

/// The real program, started on the test's display with the temporary home,
/// preferences that save clipboards and a fresh store.
class CaptureEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home and preferences must be in place before the start, because the program runs as
        // a separate process. Each test gets a fixture object of its own, so no records carry
        // over.
        ASSERT_TRUE(quillbox.prepare());
        ASSERT_TRUE(quillbox.start());
        // The program is up once it has taken over as the clipboard watcher:
        // the first capture of a marker copy proves it.
        XclipOwner marker(QStringLiteral("UTF8_STRING"), "ready marker");
        ASSERT_TRUE(waitFor([this] { return !savedWithText(QStringLiteral("ready marker")).isEmpty(); }))
            << "the program never captured the first copy";
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp or the test body failed, so there may be no
        // process left to quit.
        if (!quillbox.isRunning())
            return;
        EXPECT_TRUE(quillbox.quit()); // SIGTERM: the orderly quit
        EXPECT_EQ(quillbox.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillbox.process().exitCode(), 0);
    }

    /// The "Main" set as it is on disk now, items loaded.
    ClipboardList saved() const { return quillbox.saved(QuillboxUnderTest::Items::Loaded); }
    // An entry stays if either its display text or its text representation equals the text; it is
    // removed only when both differ. An entry without a text representation compares as an empty
    // string there.
    ClipboardList savedWithText(const QString &text) const
    {
        ClipboardList list = saved();
        list.removeIf([&text](const ClipboardEntry &e) {
            return e.displayText() != text && e.textRepresentation().value_or(QString()) != text;
        });
        return list;
    }
    // Reads the store again at each poll and keeps the first entry that matches. The result of
    // waitFor is not needed: on a timeout the optional is still empty, and callers assert on that.
    std::optional<ClipboardEntry> waitForRecord(const std::function<bool(const ClipboardEntry &)> &matches) const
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
    // Joins the files Ignore0 to Ignore9 and skips those that cannot be opened, so the result is
    // empty until something has been logged. Callers search it for a phrase, whichever file holds
    // it.
    QString ignoreLog() const
    {
        QString all;
        for (int i = 0; i < 10; ++i) {
            QFile file(home().paths().applicationSupport() + QStringLiteral("/Ignore%1").arg(i));
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromLatin1(file.readAll()) + QLatin1Char('\n');
        }
        return all;
    }
    const TemporaryHome &home() const { return quillbox.home(); }

    QuillboxUnderTest quillbox;
};

QString firstItemTypes(const ClipboardEntry &entry)
{
    // Items may be absent or empty; both give an empty string, so a failed expectation prints
    // something instead of reading a first item that isn't there.
    if (!entry.items() || entry.items()->items().isEmpty())
        return {};
    return entry.items()->items().first().types().join(u',');
}

TEST_F(CaptureEndToEnd, OtherApplicationsCopiesAreCapturedWithTheirKinds)
{
    {
        // The owner must outlive the wait, since an X11 selection is served by the client that
        // owns it.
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
        // The display item is a variant. get_if answers null unless it holds formatted text, and
        // the assertion below stops the test before the pointer is used.
        const auto *rich = std::get_if<AttributedString>(&record->displayItem());
        ASSERT_NE(rich, nullptr);
        EXPECT_EQ(rich->richType(), QString(Types::Html));
        // Equality, not contains: the types are joined by commas, so a plain text form added
        // during capture would make this fail.
        EXPECT_EQ(firstItemTypes(*record), QString(Types::Html));
    }
    const QByteArray picture = png(400, 200);
    {
        XclipOwner image(QStringLiteral("image/png"), picture);
        const auto record =
            waitForRecord([](const ClipboardEntry &e) { return e.displaysImage() && e.matchType() == 0; });
        ASSERT_TRUE(record);
        // What is displayed is a reduced picture with its proportions kept: 400 x 200 becomes 160
        // x 80, a factor of 0.4. The items below still hold the full picture, byte for byte.
        EXPECT_EQ(QImage::fromData(std::get<QByteArray>(record->displayItem())).size(), QSize(160, 80));
        ASSERT_TRUE(record->items());
        EXPECT_EQ(record->items()->items().first().data(QString(Types::Png)), picture);
        EXPECT_FALSE(record->toolTipImagePath().value_or(QString()).isEmpty());
    }
    {
        const QString a = home().filePath(QStringLiteral("a.txt"));
        const QString b = home().filePath(QStringLiteral("b.txt"));
        // Each URI in the list ends with CR LF. The record's text has the plain paths instead,
        // with one CR between them and none at the end, and the two lines become two items.
        XclipOwner files(QStringLiteral("text/uri-list"),
            QUrl::fromLocalFile(a).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded() + "\r\n");
        const auto record = waitForRecord([](const ClipboardEntry &e) { return e.matchType() == -2; });
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->displaysImage());
        EXPECT_EQ(record->textRepresentation(), a + QLatin1Char('\r') + b);
        EXPECT_EQ(record->items()->items().size(), 2);
    }
}

// "Copy Image" in a browser offers the picture with HTML naming it; the
// picture makes the clipboard, and one browser image is no duplicate of
// the next.
TEST_F(CaptureEndToEnd, BrowserImagesAreCapturedAsImages)
{
    using Target = TestSelectionOwner::Target;
    // Same colour but different shapes, so the two files differ in their bytes and each wait below
    // can only be met by its own browser's picture.
    const QByteArray cat = png(300, 100);
    const QByteArray dog = png(100, 300);
    struct Browser
    {
        const char *name;
        QList<Target> targets;
        QByteArray picture;
    };
    // The length 6 given with text/_moz_htmlinfo is needed because the data contains NUL bytes;
    // without it QByteArray would stop at the first one. The literal is split there because "\0"
    // followed directly by "0" would be read as a single octal escape, leaving one byte fewer.
    const Browser browsers[] = {
        {"Chromium",
            {{"TIMESTAMP", std::nullopt}, {"SAVE_TARGETS", std::nullopt}, {"MULTIPLE", std::nullopt},
                {"text/html",
                    QByteArray("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"
                               "<img src=\"https://example.com/cat.png\" alt=\"A cat\">")},
                {"image/png", cat}},
            cat},
        {"Firefox",
            {{"TIMESTAMP", std::nullopt}, {"MULTIPLE", std::nullopt}, {"SAVE_TARGETS", std::nullopt},
                {"text/html",
                    QByteArray("<html><body>\n<!--StartFragment--><img src=\"https://example.org/dog.png\" "
                               "alt=\"\"><!--EndFragment-->\n</body>\n</html>")},
                {"text/_moz_htmlinfo",
                    QByteArray("0\0,\0"
                               "0\0",
                        6)},
                {"text/_moz_htmlcontext", QByteArray("<html><body></body></html>")}, {"image/png", dog},
                {"image/jpeg", QByteArray("not asked for")}, {"image/jpg", std::nullopt}, {"image/gif", std::nullopt},
                {"UTF8_STRING", QByteArray("https://example.org/dog.png")},
                {"text/plain;charset=utf-8", QByteArray("https://example.org/dog.png")},
                {"STRING", QByteArray("https://example.org/dog.png")}},
            dog},
    };
    for (const Browser &browser : browsers) {
        SCOPED_TRACE(browser.name);
        TestSelectionOwner owner(browser.targets);
        ASSERT_TRUE(owner.takeOwnership());
        const QByteArray picture = browser.picture;
        // Matches on the stored PNG bytes and not on how the entry is displayed, so a record that
        // has the picture but shows text is still found and fails at the expectation below, with
        // its text printed.
        const auto record = waitForRecord([&picture](const ClipboardEntry &e) {
            return e.items() && !e.items()->items().isEmpty() &&
                e.items()->items().first().data(QString(Types::Png)) == picture;
        });
        ASSERT_TRUE(record) << "the browser's copy was never saved";
        EXPECT_TRUE(record->displaysImage()) << qPrintable(record->displayText());
        EXPECT_FALSE(QImage::fromData(std::get<QByteArray>(record->displayItem())).isNull());
    }
}

TEST_F(CaptureEndToEnd, ConcealedPasswordIsSkipped)
{
    {
        // The text is offered together with the hint that password managers on KDE set to
        // "secret"; the hint is what marks this copy as one to skip.
        TestSelectionOwner password(
            {{"UTF8_STRING", QByteArray("hunter2")}, {"x-kde-passwordManagerHint", QByteArray("secret")}});
        ASSERT_TRUE(password.takeOwnership());
        // The log entry proves that the program has seen the copy and turned it down. Without this
        // wait the next copy could replace it before it was looked at, and the test would pass for
        // the wrong reason.
        ASSERT_TRUE(waitFor([this] { return ignoreLog().contains(QStringLiteral(": transient ")); }))
            << qPrintable(ignoreLog());
    }
    // A later copy that does get saved shows that capture still works, and gives the store a state
    // in which the password's absence means something.
    XclipOwner after(QStringLiteral("UTF8_STRING"), "after the password");
    ASSERT_TRUE(waitFor([this] { return !savedWithText(QStringLiteral("after the password")).isEmpty(); }));
    EXPECT_TRUE(savedWithText(QStringLiteral("hunter2")).isEmpty());
}

TEST_F(CaptureEndToEnd, GtkApplicationsCopyIsCapturedFromIt)
{
    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=QuillboxEntry")});
    ASSERT_FALSE(entry.window().isEmpty());
    // xdotool sends these keys to whichever window has the focus, so the entry must have it before
    // anything is typed.
    ASSERT_TRUE(entry.focus());
    ASSERT_TRUE(xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("typed in zenity")}));
    // Ctrl+A first, because Ctrl+C copies only what is selected.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
    const auto record = waitForRecord([](const ClipboardEntry &e) { return e.displayText() == u"typed in zenity"; });
    ASSERT_TRUE(record);
    EXPECT_EQ(record->matchType(), 3);
}

// Any application can put a small file that says it is an enormous picture
// on the clipboard: it is refused from its header, and the program goes on
// capturing at once.
TEST_F(CaptureEndToEnd, APictureBombIsRefusedAndCaptureGoesOn)
{
    {
        XclipOwner bomb(QStringLiteral("image/png"), pictureBomb(30000));
        ASSERT_TRUE(waitFor([this] { return ignoreLog().contains(QStringLiteral(": too large ")); }))
            << qPrintable(ignoreLog());
    }
    XclipOwner after(QStringLiteral("UTF8_STRING"), "after the bomb");
    // The limit of 3000 ms is part of the test: a program still busy with the picture would save
    // this text too late.
    ASSERT_TRUE(waitFor([this] { return !savedWithText(QStringLiteral("after the bomb")).isEmpty(); }, 3000))
        << "capture was held up";
    // The store was fresh and the other copies were text, so an entry that displays an image could
    // only come from the refused picture.
    for (const ClipboardEntry &entry : saved())
        EXPECT_FALSE(entry.displaysImage());
}

} // namespace
} // namespace quillbox::test
