/*
 * Plays a user at the keyboard: xdotool sends the keys, and the tests check both what the program
 * has saved and what text a zenity entry receives. The fixture starts a fresh program with the
 * note hotkey set, saves one marker clipboard and puts the start notice away. Synthetic keys go to
 * whatever window has the focus, so the tests wait for the expected window title before they type.
 */
#include "EndToEndSupport.h"
#include "QuillboxUnderTest.h"
#include "ZenityDialog.h"
#include "core/functions/FunctionNames.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "platform/KeyCodes.h"

#include <QThread>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

// The note hotkey on Ctrl+Alt+N: virtual key 45 is N, Command is Ctrl and Option is Alt.
constexpr int kKeyN = 45;

// Gives an empty string when xdotool has no answer, so a wait for a given title simply goes on,
// while a wait for a title to go away ends.
QString activeWindowName()
{
    return output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
        .value_or(QString());
}

/// The real program with the note hotkey on, driven by keys as a user drives it.
class NotesEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare([](VXPrefs &prefs) {
            QuillboxUnderTest::setHotKey(
                prefs, PreferenceKeys::HotKey::N, kKeyN, HotKeyModifiers::Command | HotKeyModifiers::Option);
        }));
        ASSERT_TRUE(quillbox.start(true));
        // The marker shows that captures work, and it stays in the store: the tests count it among
        // the saved clipboards.
        ASSERT_TRUE(quillbox.copyText(QStringLiteral("ready marker"))) << "the program never captured the first copy";
        ASSERT_TRUE(quillbox.dismissNoTrayNotice());
    }

    void TearDown() override
    {
        // gtest runs this after a failed SetUp too, when there may be no program to quit.
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    QStringList saved() const { return quillbox.savedTexts(); }

    QuillboxUnderTest quillbox;
};

TEST_F(NotesEndToEnd, ANoteWrittenInTheNoteWindowIsSavedOnceAndPastedIntoAGtkEntry)
{
    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=NoteTarget")});
    // The entry has the focus before the hotkey is pressed, as the paste is expected back in the
    // window that was in front.
    ASSERT_TRUE(entry.focus());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+n")}));
    ASSERT_TRUE(waitFor([] { return activeWindowName() == QStringLiteral("New Note"); }))
        << "the note window never took the keyboard; active: " << activeWindowName().toStdString();

    const QString note = QStringLiteral("a note from the window");
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), note}));
    // This one key has to do both: save the note and paste it.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+p")}));

    ASSERT_TRUE(waitFor([&] { return saved().contains(note); })) << "the note was never saved";
    // The paste follows once the window has gone, then a keystroke's pause.
    QThread::msleep(1500);
    EXPECT_EQ(entry.accept(), note);
    EXPECT_EQ(saved().count(note), 1) << "the note and its paste were saved once";
    // The marker and the note make two; a paste captured as a new clipboard would make three.
    EXPECT_EQ(saved().size(), 2);
}

TEST_F(NotesEndToEnd, AnEditedClipboardKeepsItsEditAfterARestart)
{
    ASSERT_TRUE(quillbox.copyText(QStringLiteral("before the edit")));
    // Index 0 is the newest clipboard, here the text just copied and not the marker.
    ASSERT_TRUE(quillbox.command(QStringLiteral("choose 0 ") + QString(FunctionNames::Edit)));
    ASSERT_TRUE(waitFor([] { return activeWindowName() == QStringLiteral("Edit Clipboard"); }))
        << "the editor never took the keyboard; active: " << activeWindowName().toStdString();
    // Selects the old text so that typing replaces it; without this the two texts would be mixed.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("edited")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")}));
    ASSERT_TRUE(waitFor([] { return activeWindowName() != QStringLiteral("Edit Clipboard"); }));

    ASSERT_TRUE(quillbox.quit());
    ASSERT_TRUE(quillbox.start(true));
    // The edit was made before the restart, so it can only come from what was saved.
    const std::optional<ClipboardEntry> newest = quillbox.newest();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->displayText(), QStringLiteral("edited"));
    EXPECT_TRUE(newest->displayOnlyAsUnformatted());

    // The program started again pastes the edited text, into the entry and
    // not into the notice it shows again at start.
    ASSERT_TRUE(quillbox.dismissNoTrayNotice());
    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=EditTarget")});
    ASSERT_TRUE(entry.focus());
    ASSERT_TRUE(quillbox.command(QStringLiteral("choose 0 ") + QString(FunctionNames::Paste)));
    // accept() takes the text as it stands, so the paste needs time to arrive first.
    QThread::msleep(1500);
    EXPECT_EQ(entry.accept(), QStringLiteral("edited"));
}

} // namespace
} // namespace quillbox::test
