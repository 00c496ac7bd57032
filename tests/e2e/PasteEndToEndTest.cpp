/*
 * Checks that each paste function delivers the right text to a real GTK dialog. A test copies data
 * as another application would and waits until the program has saved it, then focuses a zenity
 * dialog, chooses a function through the command pipe and compares what the dialog returns. The
 * order matters: the functions act on index 0, so the copy must be the newest clipboard before
 * anything is chosen.
 */
#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "ZenityDialog.h"
#include "core/functions/FunctionNames.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"

#include <QThread>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

namespace Names = FunctionNames;

/// The real program on the test's display, with a command pipe to choose
/// clipboard functions as the grid would.
class PasteEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare(
            [](VXPrefs &prefs) { prefs.setObject(QCborValue(100.0), QString(PreferenceKeys::typeSpeed)); }));
        ASSERT_TRUE(quillbox.start(true));
        ASSERT_TRUE(copy(QStringLiteral("UTF8_STRING"), "ready marker", QStringLiteral("ready marker")))
            << "the program never captured the first copy";
    }

    void TearDown() override
    {
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    /// Another application copies \a data; the program saves it as its newest clipboard.
    std::optional<ClipboardEntry> copy(const QString &target, const QByteArray &data, const QString &shown)
    {
        return quillbox.copy(target, data, shown);
    }

    bool choose(int index, const QString &function)
    {
        return quillbox.command(QStringLiteral("choose %1 %2").arg(index).arg(function));
    }

    /// Chooses \a function on the newest clipboard while \a dialog has the
    /// focus, then waits out the paste (each Command-V holds the program for
    /// half a second).
    void pasteInto(ZenityDialog &dialog, const QString &function, int keystrokes)
    {
        // A failed ASSERT leaves only this helper: the calling test still goes on to its accept()
        // check, with the failure already recorded.
        ASSERT_TRUE(dialog.focus());
        ASSERT_TRUE(choose(0, function));
        // Allows 600 ms for each keystroke, a little over the half second it takes, and 800 ms for
        // the rest: 1 keystroke waits 1400 ms, 5 wait 3800 and 10 wait 6800.
        QThread::msleep(static_cast<unsigned long>(800 + 600 * keystrokes));
    }

    QuillboxUnderTest quillbox;
};

// Mixes accented letters, Japanese and an emoji, which takes four bytes in UTF-8 and two QChars,
// so a conversion that loses or splits characters shows up.
const QString kWorld = QStringLiteral("Grüße, café 日本 😀");

TEST_F(PasteEndToEnd, AClipboardArrivesInAGtkEntryAsIs)
{
    ASSERT_TRUE(copy(QStringLiteral("UTF8_STRING"), kWorld.toUtf8(), kWorld));
    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=PasteAsIs")});
    pasteInto(entry, QString(Names::Paste), 1);
    EXPECT_EQ(entry.accept(), kWorld);
}

TEST_F(PasteEndToEnd, UnformattedAndTypedPastesArriveExactly)
{
    const QByteArray html = "<p><b>Grüße</b>, café 日本 😀</p>";
    // Only text/html is offered, so the plain text expected below has to be made from the markup.
    ASSERT_TRUE(copy(QStringLiteral("text/html"), html, kWorld));
    {
        ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=Unformatted")});
        pasteInto(entry, QString(Names::PasteAsUnformattedText), 1);
        EXPECT_EQ(entry.accept(), kWorld);
    }
    {
        // The first dialog is gone by the end of its block, so it cannot take the focus from this
        // one.
        ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=Typed")});
        pasteInto(entry, QString(Names::TypeAsUnformattedText), 1);
        EXPECT_EQ(entry.accept(), kWorld);
    }
}

TEST_F(PasteEndToEnd, SplitPastesFillTheFieldsOfAForm)
{
    {
        const auto number = copy(QStringLiteral("UTF8_STRING"), "555-123-4567", QStringLiteral("555-123-4567"));
        ASSERT_TRUE(number);
        ZenityDialog form({QStringLiteral("--forms"), QStringLiteral("--title=Phone"), QStringLiteral("--add-entry=A"),
            QStringLiteral("--add-entry=B"), QStringLiteral("--add-entry=C")});
        // Five keystrokes: three parts pasted and two moves to the next field.
        pasteInto(form, QString(Names::PasteAsSeparate), 5);
        EXPECT_EQ(form.accept(true), QStringLiteral("555|123|4567"));
    }
    {
        const QString address = QStringLiteral("Jane Roe\n1 Elm Street\nSpringfield, IL 62704");
        const auto record = copy(QStringLiteral("UTF8_STRING"), address.toUtf8(), address);
        ASSERT_TRUE(record);
        ASSERT_EQ(record->matchType(), 5) << "not recognised as a three-line address";
        ZenityDialog form({QStringLiteral("--forms"), QStringLiteral("--title=Address"),
            QStringLiteral("--add-entry=Name"), QStringLiteral("--add-entry=Street"),
            QStringLiteral("--add-entry=More"), QStringLiteral("--add-entry=City"), QStringLiteral("--add-entry=State"),
            QStringLiteral("--add-entry=Zip")});
        // Ten keystrokes: five texts pasted and five moves across the six fields.
        pasteInto(form, QString(Names::PasteAsAddress), 10);
        // The last line is split into city, state and zip without its comma. The empty place
        // between the two bars is the field More, passed over because the address has a single
        // street line.
        EXPECT_EQ(form.accept(true), QStringLiteral("Jane Roe|1 Elm Street||Springfield|IL|62704"));
    }
}

TEST_F(PasteEndToEnd, AClipboardOfHtmlAloneArrivesInAPlainEntryAsItsText)
{
    // The picture points to /dev/zero, which has no end: a program that tried to read it whole
    // would never get to the paste.
    const QByteArray html = "<p><b>Grüße</b>, café&nbsp;日本 😀<img src=\"file:///dev/zero\"></p>";
    // As the grid shows it: the space unbroken, the picture a placeholder.
    const QString shown = QStringLiteral("Grüße, café\u00a0日本 😀\ufffc");
    ASSERT_TRUE(copy(QStringLiteral("text/html"), html, shown));
    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=HtmlAlone")});
    pasteInto(entry, QString(Names::PasteAsIs), 1);
    // The plain entry gets an ordinary space for the unbroken one and nothing for the picture,
    // which leaves exactly kWorld.
    EXPECT_EQ(entry.accept(), kWorld);
}

} // namespace
} // namespace quillbox::test
