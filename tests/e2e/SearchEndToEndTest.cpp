#include "EndToEndSupport.h"
#include "FakeClock.h"
#include "QuillboxUnderTest.h"
#include "XclipOwner.h"
#include "ZenityDialog.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakeSystemLog.h"

#include <QThread>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

// The search hotkey on Ctrl+Alt+S: virtual key 1 is S, Command is Ctrl and Option is Alt.
constexpr int kKeyS = 1;
const QString kSearchKeys = QStringLiteral("ctrl+alt+s");
const QString kWork = QStringLiteral("Work");

/// The real program with the search hotkey on Ctrl+Alt+S and two sets,
/// "Main" and "Work", each holding texts another application copied.
class SearchEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quillbox.prepare([](VXPrefs &prefs) {
            QuillboxUnderTest::setHotKey(
                prefs, PreferenceKeys::HotKey::S, kKeyS, HotKeyModifiers::Command | HotKeyModifiers::Option);
        }));
        // "Work" is current for the first run of the program.
        ASSERT_TRUE(setCurrentSet(kWork, true));
        ASSERT_TRUE(quillbox.start());
        {
            XclipOwner owner(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("quarterly invoice 42"));
            ASSERT_TRUE(waitFor([&] { return newestOf(kWork) == QStringLiteral("quarterly invoice 42"); }));
        }
        ASSERT_TRUE(quillbox.quit());
        ASSERT_TRUE(setCurrentSet(QStringLiteral("Main"), false));
        ASSERT_TRUE(quillbox.start());
        ASSERT_TRUE(quillbox.copyText(QStringLiteral("shopping list")));
    }

    void TearDown() override
    {
        if (quillbox.isRunning()) {
            EXPECT_TRUE(quillbox.quit());
        }
    }

    template<typename Use> bool withStore(Use use) const
    {
        StoreFiles files;
        PreferenceValues values;
        values.saveClipboards = true;
        FakeSystemLog log;
        FakeClock clock;
        ClipboardSetManager manager(quillbox.home().paths(), files, values, log, clock);
        if (manager.openStore() != ClipboardSetManager::OpenResult::Opened)
            return false;
        return use(manager, files);
    }

    /// Makes \a name the current set on disk, adding it first with \a add.
    bool setCurrentSet(const QString &name, bool add) const
    {
        return withStore([&](ClipboardSetManager &manager, StoreFiles &files) {
            const SetsInfo *current = manager.setsInfo();
            if (current == nullptr)
                return false;
            SetsInfo info = *current;
            if (add)
                info.sets.append(ClipboardSet::named(name));
            info.current = name;
            return files.archive(info.toCbor(), manager.setsInfoPath());
        });
    }

    QString newestOf(const QString &set) const
    {
        QString text;
        withStore([&](ClipboardSetManager &manager, StoreFiles &) {
            const ClipboardList list = manager.savedClipboardsForName(set);
            text = list.isEmpty() ? QString() : list.first().displayText();
            return true;
        });
        return text;
    }

    static QString activeWindow()
    {
        return output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).value_or(QString());
    }

    QuillboxUnderTest quillbox;
};

TEST_F(SearchEndToEnd, TheHotkeyOpensTheSearchTypingFindsAClipboardOfTheOtherSetAndReturnPastesIt)
{
    EXPECT_TRUE(quillbox.helpText().contains(QStringLiteral("\n  Ctrl+Alt+S: open the hotkey search dialog\n")))
        << qPrintable(quillbox.helpText());
    ZenityDialog entry({QStringLiteral("--entry"), QStringLiteral("--title=SearchTarget")});
    ASSERT_TRUE(entry.focus());
    ASSERT_TRUE(waitFor([&] { return activeWindow() == entry.window(); }));

    ASSERT_TRUE(xdotool({QStringLiteral("key"), kSearchKeys}));
    // The dialog comes up with the keyboard in its search field.
    QString dialog;
    ASSERT_TRUE(waitFor([&] {
        dialog = output(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Search Clipboards$")})
                     .value_or(QString());
        return !dialog.isEmpty() && activeWindow() == dialog;
    })) << "the search dialog never became the active window";

    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("INVOICE")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));

    // The dialog goes, the entry has the focus again and receives the paste.
    ASSERT_TRUE(waitFor([&] { return activeWindow() == entry.window(); }));
    ASSERT_TRUE(waitFor([] {
        return output(QStringLiteral("xclip"),
                   {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}) ==
            QStringLiteral("quarterly invoice 42");
    }));
    QThread::msleep(500);
    EXPECT_EQ(entry.accept(), QStringLiteral("quarterly invoice 42"));
    // The search changed neither the current set nor its clipboards.
    EXPECT_EQ(newestOf(QStringLiteral("Main")), QStringLiteral("shopping list"));
}

} // namespace
} // namespace quillbox::test
