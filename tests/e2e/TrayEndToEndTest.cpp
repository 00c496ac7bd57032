#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "TrayMenuPointer.h"
#include "TrayPanel.h"
#include "ZenityDialog.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "platform/KeyCodes.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace quillbox::test {
namespace {

constexpr int kKeyF = 3;
const QString kSuspendKeys = QStringLiteral("ctrl+alt+f");

/// The real program with a tray on the test's display (TrayPanel), capture's
/// suspend hotkey on Ctrl+Alt+F.
class TrayEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString problem;
        ASSERT_TRUE(tray.start(&problem)) << qPrintable(problem);
        ASSERT_TRUE(quillbox.prepare([](VXPrefs &prefs) {
            QuillboxUnderTest::setHotKey(
                prefs, PreferenceKeys::HotKey::F, kKeyF, HotKeyModifiers::Command | HotKeyModifiers::Option);
        }));
        ASSERT_TRUE(quillbox.start(true));
    }

    void TearDown() override
    {
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    std::optional<QPoint> locate(const QStringList &path = {}) { return pointer.locate(path); }
    std::optional<QPoint> waitForOnScreen(const QStringList &path = {}) { return pointer.waitForOnScreen(path); }
    static bool click(QPoint at) { return TrayMenuPointer::click(at); }

    /// Clicks the icon at \a icon and waits for the menu to show the entry
    /// at \a path. In full sanitizer runs a click on the icon has, twice,
    /// opened no menu at all, for a reason not found yet; a second click gets
    /// the chance, and says so.
    std::optional<QPoint> openMenuShowing(QPoint icon, const QStringList &path)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!click(icon))
                return std::nullopt;
            if (const std::optional<QPoint> entry = pointer.waitForOnScreen(path, kDeadlineMs / 2))
                return entry;
            std::fprintf(
                stderr, "no menu showed \"%s\" after a click on the icon\n", qPrintable(path.join(QLatin1Char('>'))));
        }
        return std::nullopt;
    }
    static bool hover(QPoint at) { return TrayMenuPointer::hover(at); }

    /// The screen in the \a size rectangle around \a centre.
    static QImage screenAround(QPoint centre, QSize size)
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height())
            .toImage();
    }

    /// How many colours the screen shows in the \a size rectangle around \a centre:
    /// a drawn icon or menu text has many, an empty panel or background one or two.
    static int coloursAround(QPoint centre, QSize size)
    {
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, centre.x() - size.width() / 2, centre.y() - size.height() / 2,
                                    size.width(), size.height())
                                .toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                colours.insert(shot.pixel(x, y));
        }
        return static_cast<int>(colours.size());
    }

    TrayPanel tray;
    QuillboxUnderTest quillbox;
    TrayMenuPointer pointer {quillbox};
};

TEST_F(TrayEndToEnd, TheTrayMenuPastesRunsFunctionsAndQuitsWithEverythingSaved)
{
    for (const char *text : {"alpha one", "bravo two", "charlie three"})
        ASSERT_TRUE(quillbox.copyText(QString::fromLatin1(text))) << "the program never saved " << text;

    const std::optional<QPoint> icon = waitForOnScreen();
    ASSERT_TRUE(icon) << "the tray icon never showed";
    EXPECT_TRUE(waitFor([&] { return coloursAround(*icon, QSize(16, 16)) > 3; }))
        << "nothing is drawn where the icon should be";

    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=TrayTarget")});
    ASSERT_FALSE(entry.window().isEmpty());
    ASSERT_TRUE(entry.focus());

    // A left click opens the menu; the second clipboard pastes where the focus was.
    const std::optional<QPoint> second = openMenuShowing(*icon, {QStringLiteral("bravo two")});
    ASSERT_TRUE(second) << "the menu never opened, or lists no second clipboard";
    EXPECT_TRUE(waitFor([&] { return coloursAround(*second, QSize(400, 16)) > 3; })) << "the menu entry is not drawn";
    ASSERT_TRUE(click(*second));
    ASSERT_TRUE(waitFor([&] { return !locate({QStringLiteral("bravo two")}); })) << "the menu stayed open";
    // The paste runs once the menu has gone; a click on the icon before it
    // would open the menu under the paste's keystrokes.
    locate();

    // A function of a clipboard's submenu.
    const std::optional<QPoint> first = openMenuShowing(*icon, {QStringLiteral("charlie three")});
    ASSERT_TRUE(first);
    ASSERT_TRUE(hover(*first));
    const std::optional<QPoint> unformatted =
        waitForOnScreen({QStringLiteral("charlie three"), QStringLiteral("Paste As Unformatted Text")});
    ASSERT_TRUE(unformatted) << "the clipboard's function menu never opened";
    // Along the entry first, so the submenu stays open on the way.
    ASSERT_TRUE(hover(QPoint(unformatted->x(), first->y())));
    ASSERT_TRUE(click(*unformatted));
    ASSERT_TRUE(waitFor([&] { return !locate({QStringLiteral("charlie three")}); }));
    locate(); // answered after the paste, from the program's event loop

    // Something the next periodic save would write, then Quit.
    const std::optional<QPoint> third = openMenuShowing(*icon, {QStringLiteral("alpha one")});
    ASSERT_TRUE(third);
    ASSERT_TRUE(hover(*third));
    const std::optional<QPoint> lock = waitForOnScreen({QStringLiteral("alpha one"), QStringLiteral("Lock")});
    ASSERT_TRUE(lock);
    ASSERT_TRUE(hover(QPoint(lock->x(), third->y())));
    ASSERT_TRUE(click(*lock));
    // Lock changed the list: the menu opens again, its submenus closed.
    ASSERT_TRUE(waitFor([&] { return !locate({QStringLiteral("alpha one"), QStringLiteral("Lock")}); }));
    const std::optional<QPoint> quit = waitForOnScreen({QStringLiteral("Quit")});
    ASSERT_TRUE(quit) << "the menu did not open again after Lock";
    ASSERT_TRUE(locate({QStringLiteral("alpha one")}));
    ASSERT_TRUE(click(*quit));
    ASSERT_TRUE(quillbox.waitForExit()) << "Quit did not end the program";
    EXPECT_EQ(quillbox.process().exitCode(), 0);

    bool alphaLocked = false;
    QStringList saved;
    for (const ClipboardEntry &record : quillbox.saved()) {
        saved.append(record.displayText());
        if (record.displayText() == QStringLiteral("alpha one"))
            alphaLocked = record.isLocked();
    }
    EXPECT_EQ(saved.size(), 3) << saved.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(alphaLocked) << "the lock chosen just before Quit was not saved";

    EXPECT_EQ(entry.accept(), QStringLiteral("bravo twocharlie three"));
}

// The menu keeps the entries it opened with: a copy captured while it is
// open moves every clipboard down one place, and Delete must still delete
// the clipboard it names.
TEST_F(TrayEndToEnd, DeleteInTheMenuDeletesItsOwnClipboardAfterACopyCapturedWhileItWasOpen)
{
    for (const char *text : {"alpha", "beta", "gamma"})
        ASSERT_TRUE(quillbox.copyText(QString::fromLatin1(text))) << "the program never saved " << text;
    const std::optional<QPoint> icon = waitForOnScreen();
    ASSERT_TRUE(icon) << "the tray icon never showed";

    const QStringList gamma {QStringLiteral("gamma")};
    const std::optional<QPoint> entry = openMenuShowing(*icon, gamma);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(hover(*entry));
    const std::optional<QPoint> remove = waitForOnScreen(gamma + QStringList {QStringLiteral("Delete")});
    ASSERT_TRUE(remove) << "the clipboard's function menu never opened";
    ASSERT_TRUE(hover(QPoint(remove->x(), entry->y())));

    ASSERT_TRUE(quillbox.copyText(QStringLiteral("delta"))) << "the copy made while the menu is open was not saved";
    ASSERT_TRUE(locate(gamma + QStringList {QStringLiteral("Delete")})) << "the menu closed";
    ASSERT_TRUE(click(*remove));
    ASSERT_TRUE(waitFor([&] { return !locate(gamma); })) << "the menu stayed open";
    locate(); // answered after the deletion, from the program's event loop
    ASSERT_TRUE(quillbox.quit()) << "the orderly quit saves the deletion";
    EXPECT_EQ(quillbox.savedTexts(),
        (QStringList {QStringLiteral("delta"), QStringLiteral("beta"), QStringLiteral("alpha")}));
}

TEST_F(TrayEndToEnd, ASecondStartOpensTheTrayMenuAndEnds)
{
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("alpha one")));
    ASSERT_TRUE(waitForOnScreen()) << "the tray icon never showed";
    ASSERT_FALSE(locate({QStringLiteral("alpha one")})) << "the menu is open before anything asked for it";

    const auto second = quillbox.runAnother({});
    ASSERT_TRUE(second) << "the second start kept running";
    EXPECT_EQ(second->exitCode, 0) << qPrintable(second->standardError);
    EXPECT_TRUE(second->standardOutput.contains(QStringLiteral("tray menu is open")))
        << qPrintable(second->standardOutput);
    const std::optional<QPoint> entry = waitForOnScreen({QStringLiteral("alpha one")});
    ASSERT_TRUE(entry) << "the running program never opened its tray menu";
    EXPECT_TRUE(waitFor([&] { return coloursAround(*entry, QSize(400, 16)) > 3; })) << "the menu entry is not drawn";
}

// Copies are not taken while capture is suspended: the icon blinks until the
// hotkey resumes capture.
TEST_F(TrayEndToEnd, TheIconBlinksWhileCaptureIsSuspended)
{
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("alpha one")));
    const std::optional<QPoint> icon = waitForOnScreen();
    ASSERT_TRUE(icon) << "the tray icon never showed";
    const QSize size(20, 20);
    ASSERT_TRUE(waitFor([&] { return coloursAround(*icon, size) > 3; })) << "the icon is not drawn";
    const QImage capturing = screenAround(*icon, size);

    ASSERT_TRUE(xdotool({QStringLiteral("key"), kSuspendKeys}));
    QImage suspended;
    ASSERT_TRUE(waitFor([&] {
        suspended = screenAround(*icon, size);
        return suspended != capturing;
    })) << "the icon does not show the suspension";
    // It blinks: another look, then the first again.
    QImage faded;
    ASSERT_TRUE(waitFor([&] {
        faded = screenAround(*icon, size);
        return faded != suspended && faded != capturing;
    })) << "the icon does not blink";
    ASSERT_TRUE(waitFor([&] { return screenAround(*icon, size) == suspended; }));

    ASSERT_TRUE(xdotool({QStringLiteral("key"), kSuspendKeys}));
    ASSERT_TRUE(waitFor([&] { return screenAround(*icon, size) == capturing; })) << "resumed, the icon is plain again";
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("bravo two"))) << "capture resumed";
}

// A number's entry shows the round blue "N" its grid cell shows.
TEST_F(TrayEndToEnd, AnEntryShowsItsClipboardsRecognitionMark)
{
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("555-0134")));
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("plain words here")));
    const std::optional<QPoint> icon = waitForOnScreen();
    ASSERT_TRUE(icon) << "the tray icon never showed";
    const std::optional<QPoint> number = openMenuShowing(*icon, {QStringLiteral("555-0134")});
    ASSERT_TRUE(number) << "the menu never opened, or lists no number";
    const std::optional<QPoint> words = locate({QStringLiteral("plain words here")});
    ASSERT_TRUE(words);
    const auto blueAtLeft = [](QPoint entry) {
        // The entry's left end, where its icon is.
        const QImage shot = screenAround(QPoint(entry.x() - 150, entry.y()), QSize(160, 20));
        int blue = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                blue += c.blue() > 200 && c.red() < 60 && c.green() > 90 && c.green() < 150 ? 1 : 0;
            }
        }
        return blue;
    };
    EXPECT_TRUE(waitFor([&] { return blueAtLeft(*number) > 20; })) << "no mark beside the number";
    EXPECT_LT(blueAtLeft(*words), 5) << "a plain text has no mark";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
}

} // namespace
} // namespace quillbox::test
