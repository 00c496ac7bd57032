/*
 * Drives the preferences logic through the calls a window would make, on a store in a temporary
 * home and with fakes for the keyboard and the hotkey system. A test may first put values into the
 * store, then opens the model, which reads the store and fills in defaults. Setters check their
 * input at once and show the result as warnings and as lines of errorList(). prefsChanged() plays
 * the closing of the window: it stores the edited values and tells whether anything changed, so
 * stored edits are mostly checked after it.
 */
#include "ui/preferences/PreferencesModel.h"

#include "TemporaryHome.h"
#include "core/hotkeys/HotKeySummary.h"
#include "core/preferences/PreferenceDefaults.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeKeyEvents.h"

#include <QCborArray>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillbox::test {
namespace {

namespace K = PreferenceKeys;
namespace D = PreferenceDefaults;
using HotKey = K::HotKey;

// The Control key goes by the name Command and Alt by Option in the modifier constants; the short
// names match the texts shown, such as "Ctrl+Alt+A".
constexpr quint32 Ctrl = HotKeyModifiers::Command;
constexpr quint32 Alt = HotKeyModifiers::Option;

/// The window's logic on a store of its own, as the window drives it.
class PreferencesModelTest : public ::testing::Test
{
protected:
    // Can be called again in the same test: the new model knows nothing of the old one's edits and
    // starts from what the store holds by then. Anything the store should contain beforehand must
    // be set before the call.
    void open()
    {
        model = std::make_unique<PreferencesModel>(*prefs, keyEvents, hotKeys);
        model->displayPreferences();
    }
    /// The store as the next start reads it: from the file.
    [[nodiscard]] VXPrefs reread() const { return VXPrefs(home.paths()); }
    // Reads the masks in stored order, which is not the order of the rows in the window.
    [[nodiscard]] QList<qint64> storedShortcuts() const
    {
        QList<qint64> table;
        for (const auto &mask : prefs->objectForKey(K::shortcuts).toArray())
            table.append(mask.toInteger());
        return table;
    }

    TemporaryHome home;
    std::unique_ptr<VXPrefs> prefs = std::make_unique<VXPrefs>(home.paths());
    FakeKeyEvents keyEvents;
    FakeHotKeys hotKeys;
    // Declared last, so it is destroyed before the store and the fakes that were passed to it.
    std::unique_ptr<PreferencesModel> model;
};

TEST_F(PreferencesModelTest, CountsOutsideTheirLimitsWarnAndKeepTheWindowOpen)
{
    open();
    // A save count is valid from 1 to 99 and a menu count from 1 to the save count. The text must
    // be a number as a whole: "12a", " 12" and an empty field are refused, not read as 12 or 0.
    const struct
    {
        QString saveCount;
        QString menuCount;
        bool saveWarning;
        bool menuWarning;
    } cases[] = {
        {QStringLiteral("99"), QStringLiteral("99"), false, false},
        {QStringLiteral("1"), QStringLiteral("1"), false, false},
        {QStringLiteral("0"), QStringLiteral("1"), true, false},
        {QStringLiteral("100"), QStringLiteral("1"), true, false},
        {QStringLiteral("12a"), QStringLiteral("1"), true, false},
        {QString(), QStringLiteral("1"), true, false},
        {QStringLiteral(" 12"), QStringLiteral("1"), true, false},
        {QStringLiteral("20"), QStringLiteral("21"), false, true},
        {QStringLiteral("20"), QStringLiteral("0"), false, true},
        {QStringLiteral("20"), QStringLiteral("20"), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.saveCount + QLatin1Char('/') + c.menuCount));
        // Going back to 99 first keeps the limit of the previous case from judging the new menu
        // count. With 20 and 21, the menu count is fine under 99 and turns wrong only when the
        // save count drops to 20.
        model->setSaveCountText(QStringLiteral("99"));
        model->setMenuCountText(c.menuCount);
        model->setSaveCountText(c.saveCount);
        EXPECT_EQ(model->saveCountWarning(), c.saveWarning);
        EXPECT_EQ(model->menuCountWarning(), c.menuWarning);
        const QString errors = model->errorList();
        // Each problem adds a line of its own that begins with a line break, so the list can be
        // searched for one problem whatever else is in it.
        EXPECT_EQ(errors.contains(QStringLiteral("\nNumber of Clipboards to Save (Basic Tab)")), c.saveWarning);
        EXPECT_EQ(errors.contains(QStringLiteral("\nNumber of Clipboards in Menu (Basic Tab)")), c.menuWarning);
    }
}

// The menu count is checked against the save count just typed, and a lower
// save count makes a menu count above it wrong at once.
TEST_F(PreferencesModelTest, LoweringTheSaveCountBelowTheMenuCountMakesTheMenuCountWrong)
{
    open();
    model->setMenuCountText(QStringLiteral("50"));
    EXPECT_FALSE(model->menuCountWarning());
    model->setSaveCountText(QStringLiteral("40"));
    EXPECT_FALSE(model->saveCountWarning());
    EXPECT_TRUE(model->menuCountWarning());
    EXPECT_EQ(model->errorList(), QStringLiteral("\nNumber of Clipboards in Menu (Basic Tab)"));
    // A wrong save count leaves the last valid one as the limit.
    model->setSaveCountText(QStringLiteral("4x"));
    // "4x" is not taken as 4 or as no limit: 40 still applies, and 50 is above it.
    EXPECT_TRUE(model->menuCountWarning());
}

// A size limit that is no number would read as 0 bytes and drop every new
// clipboard once the limit is switched on.
TEST_F(PreferencesModelTest, ASizeLimitThatIsNoNumberIsRefused)
{
    open();
    model->setLargerThanSizeText(QStringLiteral("lots"));
    EXPECT_TRUE(model->largerThanSizeWarning());
    EXPECT_EQ(model->errorList(), QStringLiteral("\nSize Limit of Saved Clipboards (Basic Tab)"));
    // A valid number takes the warning back, and with it the only line in the list.
    model->setLargerThanSizeText(QStringLiteral("512"));
    EXPECT_TRUE(model->errorList().isEmpty());
}

TEST_F(PreferencesModelTest, OnlyEnabledHotKeysWithTheSameCombinationAreDuplicates)
{
    open();
    // The defaults: main Ctrl+/, the suspend hotkey Ctrl+Alt+/ and off.
    EXPECT_FALSE(model->duplicateHotKeysShown());
    // Taken from the model because the code of a character is looked up through the key events and
    // is not a fixed number.
    const int slash = model->hotKey(HotKey::Main).code;

    const struct
    {
        bool pEnabled;
        bool fEnabled;
        bool duplicate;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    // HotKey::P gets the default combination of HotKey::F, so the two are equal in all four cases
    // and only the enabled flags decide. Both partners of a clash get an arrow; the main hotkey,
    // with the same key but without Alt, gets none.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pEnabled << c.fEnabled);
        model->setHotKeyCombination(HotKey::P, slash, Ctrl | Alt);
        model->setHotKeyEnabled(HotKey::P, c.pEnabled);
        model->setHotKeyEnabled(HotKey::F, c.fEnabled);
        EXPECT_EQ(model->duplicateHotKeysShown(), c.duplicate);
        EXPECT_EQ(model->hotKeyArrowShown(HotKey::P), c.duplicate);
        EXPECT_EQ(model->hotKeyArrowShown(HotKey::F), c.duplicate);
        EXPECT_FALSE(model->hotKeyArrowShown(HotKey::Main));
        EXPECT_EQ(model->errorList().contains(QStringLiteral("\nDuplicate Hotkeys (Hotkeys Tab)")), c.duplicate);
    }
    // A hotkey whose function the program lacks is not shown and never
    // registered: taking its combination is no clash.
    if (!HotKeySummary::isBuilt(HotKey::N)) {
        // Must be enabled, or the missing clash could be put down to its being off. HotKey::P and
        // HotKey::F are both off after the last case and cannot clash either.
        ASSERT_TRUE(model->hotKey(HotKey::N).enabled);
        model->setHotKeyCombination(HotKey::Main, model->hotKey(HotKey::N).code, model->hotKey(HotKey::N).modifiers);
        EXPECT_FALSE(model->duplicateHotKeysShown());
    }
    // Two hotkeys without a key are not the same hotkey.
    model->setHotKeyEnabled(HotKey::P, true);
    model->setHotKeyEnabled(HotKey::F, true);
    model->setHotKeyCombination(HotKey::P, KeyCodes::None, 0);
    model->setHotKeyCombination(HotKey::F, KeyCodes::None, 0);
    // Both are enabled and equal in code and modifiers, so a plain comparison would call them
    // duplicates; KeyCodes::None has to be left out of it.
    EXPECT_FALSE(model->duplicateHotKeysShown());
}

TEST_F(PreferencesModelTest, CopyPasteAndCombinationsOtherProgramsHoldAreRefused)
{
    // Stands for another program that has registered Ctrl+Alt+A, so that the model finds the
    // combination taken when it asks.
    hotKeys.takeByOtherClient(KeyCodes::A, Ctrl | Alt);
    open();
    const QString copy = QStringLiteral("The key combination \"Ctrl+C\" can't be used because it must be used for "
                                        "\"Copy\".  Please choose a different key combination.");
    const QString paste = QStringLiteral("The key combination \"Ctrl+V\" can't be used because it must be used for "
                                         "\"Paste\".  Please choose a different key combination.");
    const QString held = QStringLiteral(
        "The key combination \"Ctrl+Alt+A\" can't be used because it's already used by a system-wide keyboard "
        "shortcut.");
    // Only the exact combination is refused. Ctrl+C is reserved but Ctrl+Alt+C is free, and
    // Ctrl+Alt+A is held but Ctrl+A is not.
    const struct
    {
        int code;
        quint32 modifiers;
        QString reason; ///< empty: allowed
    } cases[] = {
        {KeyCodes::C, Ctrl, copy},
        {KeyCodes::V, Ctrl, paste},
        {KeyCodes::C, Ctrl | Alt, {}},
        {KeyCodes::V, Ctrl | HotKeyModifiers::Shift, {}},
        {KeyCodes::A, Ctrl | Alt, held},
        {KeyCodes::A, Ctrl, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<HotKeyRefusal> refusal = model->refusal(c.code, c.modifiers);
        // Stops the test on a mismatch, so the refusal is read below only when there is one and a
        // reason to compare it with.
        ASSERT_EQ(refusal.has_value(), !c.reason.isEmpty());
        if (!refusal)
            continue;
        EXPECT_EQ(refusal->informativeText, c.reason);
        EXPECT_EQ(refusal->message,
            QStringLiteral("The key combination %1 can't be used!").arg(model->combinationText(c.code, c.modifiers)));
    }
}

TEST_F(PreferencesModelTest, KeyModifierRowsWithTheSameKeysAreMarkedButRowsWithoutKeysAreNot)
{
    open();
    // The default table has no duplicates, and none is marked on opening.
    EXPECT_FALSE(model->duplicateKeyModifiersShown());
    // Row 5 shows the entry of "Lock"; Ctrl is the mask of "Paste As Separate" (row 3).
    model->keyModifierChanged(5, D::commandMask);
    // The mask now appears in rows 3 and 5. Both rows are marked, not just the one changed last,
    // and row 0 with its different mask stays unmarked.
    EXPECT_TRUE(model->duplicateKeyModifiersShown());
    EXPECT_TRUE(model->keyModifierWarningShown(5));
    EXPECT_TRUE(model->keyModifierWarningShown(3));
    EXPECT_FALSE(model->keyModifierWarningShown(0));
    EXPECT_TRUE(model->errorList().contains(QStringLiteral("\nDuplicate Key Modifiers (Key Modifiers Tab)")));

    // A mask of 0 means no keys and takes the row out of the comparison, which also clears the
    // mark on row 3 though that row was not touched.
    model->keyModifierChanged(5, 0);
    EXPECT_FALSE(model->duplicateKeyModifiersShown());
    EXPECT_FALSE(model->keyModifierWarningShown(3));
    EXPECT_TRUE(model->errorList().isEmpty());
}

TEST_F(PreferencesModelTest, SwitchingOneOfAGroupOnTurnsTheOthersOff)
{
    open();
    // Each entry tests one direction only: switching on the first turns off those in the list.
    // Nothing is said here about the reverse.
    const struct
    {
        QLatin1StringView on;
        QList<QLatin1StringView> off;
    } cases[] = {
        {K::useBlackIcon, {K::useGrayscaleIcon, K::useYellowIcon}},
        {K::useGrayscaleIcon, {K::useBlackIcon, K::useYellowIcon}},
        {K::groupLockedStart, {K::groupLocked}},
        {K::typeTextClipboardsByDefault, {K::pasteTextClipboardsAsUnformattedByDefault}},
        {K::displayGridNearCursor, {K::allowMeToPositionGrid}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(QString(c.on)));
        // The others go on first, so that there is something to turn off. One of them may already
        // go off when the next goes on; what counts is that none is left on after the last call.
        for (const QLatin1StringView other : c.off)
            model->setSwitch(other, true);
        model->setSwitch(c.on, true);
        for (const QLatin1StringView other : c.off)
            EXPECT_FALSE(model->switchOn(other)) << qPrintable(QString(other));
    }
    // Turning one off turns nothing on.
    model->setSwitch(K::useBlackIcon, true);
    // The other two were turned off when the black icon went on, so now no icon style is on at
    // all, and the model must not pick one by itself.
    model->setSwitch(K::useBlackIcon, false);
    EXPECT_FALSE(
        model->switchOn(K::useBlackIcon) || model->switchOn(K::useGrayscaleIcon) || model->switchOn(K::useYellowIcon));
}

// The tray menu stays reachable through the suspend hotkey: the icon
// colours and the reminder follow it.
TEST_F(PreferencesModelTest, TheTrayMenuIsReachableByItsIconOrTheSuspendHotKey)
{
    open();
    EXPECT_TRUE(model->menuAvailable());
    EXPECT_TRUE(model->reminderText().contains(QStringLiteral("3 ways")));
    // Without the icon one way to the menu is gone, and as HotKey::F is still off, the colours
    // have nothing to apply to.
    model->setSwitch(K::menuBarIcon, false);
    EXPECT_FALSE(model->iconStylesEnabled());
    EXPECT_TRUE(model->reminderText().contains(QStringLiteral("2 ways")));
    // The icon is still switched off here; the hotkey alone is enough to make the colours
    // available again.
    model->setHotKeyEnabled(HotKey::F, true);
    EXPECT_TRUE(model->iconStylesEnabled());
    // An enabled hotkey without a key cannot be pressed, so it does not count as a way to the
    // menu. With the icon off too, none is left.
    model->setHotKeyCombination(HotKey::F, KeyCodes::None, 0);
    EXPECT_FALSE(model->menuAvailable());
}

TEST_F(PreferencesModelTest, OpeningGivesHotKeysWithoutAKeyTheirDefaultsAndKeepsAClearedOne)
{
    // Code and modifiers of 0 count as never set and are replaced by the default.
    prefs->setInteger(0, K::hotKeyCodeKey(HotKey::P));
    prefs->setInteger(0, K::hotKeyModifierFlagsKey(HotKey::P));
    // KeyCodes::None is a choice the user made by clearing the hotkey, so opening must not bring
    // the default back.
    prefs->setInteger(KeyCodes::None, K::hotKeyCodeKey(HotKey::N));
    prefs->setInteger(Ctrl, K::hotKeyModifierFlagsKey(HotKey::N));
    open();
    EXPECT_EQ(model->hotKey(HotKey::P).code, D::keyCodeForKey(keyEvents, QStringLiteral("'")));
    EXPECT_EQ(model->hotKey(HotKey::P).modifiers, Ctrl);
    EXPECT_EQ(model->hotKey(HotKey::N).code, KeyCodes::None);
    // Stored and written on opening, so the program that runs meanwhile has them.
    EXPECT_EQ(reread().integerForKey(K::hotKeyCodeKey(HotKey::P)), model->hotKey(HotKey::P).code);
    // The store began without a table, so opening has to write a complete one, with an entry for
    // each shortcut.
    EXPECT_EQ(reread().objectForKey(K::shortcuts).toArray().size(), D::shortcutCount);
    EXPECT_TRUE(reread().boolForKey(K::ignoreFormatting));
}

TEST_F(PreferencesModelTest, ClosingStoresWhatChangedAsTheReadersExpectIt)
{
    open();
    // Absent before and after: the default speed shown by the slider must not get into the store
    // just because the window was open.
    EXPECT_FALSE(prefs->contains(K::typeSpeed));
    model->setSaveCountText(QStringLiteral("25"));
    model->setMenuCountText(QStringLiteral("10"));
    model->setHotKeyCombination(HotKey::Main, KeyCodes::A, Ctrl | Alt);
    model->setCHotKeyInsert(2);
    model->setSwitch(K::confirmDeleteAll, false);
    // Closing comes only after the errors have been found empty, so the values stored next are all
    // valid ones.
    ASSERT_TRUE(model->errorList().isEmpty());
    // Does more than answer: this call puts the edits into the store, which is why the stored
    // values are checked after it.
    EXPECT_TRUE(model->prefsChanged());
    // Counts are kept as the text of their fields.
    EXPECT_EQ(prefs->objectForKey(K::saveCount), QCborValue(QStringLiteral("25")));
    // Comparing whole CBOR values checks the type as well: the integer 10 would not be equal to
    // the text "10".
    EXPECT_EQ(prefs->objectForKey(K::menuCount), QCborValue(QStringLiteral("10")));
    EXPECT_EQ(prefs->integerForKey(K::hotKeyCodeKey(HotKey::Main)), KeyCodes::A);
    EXPECT_EQ(prefs->integerForKey(K::hotKeyModifierFlagsKey(HotKey::Main)), Ctrl | Alt);
    EXPECT_EQ(prefs->integerForKey(K::cHotKeyInsert), 2);
    EXPECT_FALSE(prefs->boolForKey(K::confirmDeleteAll));
    // The slider was not moved: typed pastes keep their stored speed.
    EXPECT_FALSE(prefs->contains(K::typeSpeed));
    // The table goes back in stored order.
    EXPECT_EQ(storedShortcuts(), D::defaultShortcuts());
}

// Nothing touched: the key-modifier table is shown in another order than it
// is stored, so it is stored again (and the file written) all the same.
TEST_F(PreferencesModelTest, ClosingUntouchedStoresTheKeyModifierTableAgain)
{
    open();
    // True although no setter was called; the rewritten table alone counts as a change.
    EXPECT_TRUE(model->prefsChanged());
    EXPECT_EQ(storedShortcuts(), D::defaultShortcuts());
    // A table with entries 2 to 12 all equal reads the same in both orders.
    QCborArray flat;
    // Gives controlMask, controlMask + 1 and then zeros. The first two entries keep their places
    // in both orders, and the zeros mean no keys, so many equal rows are no duplicates.
    for (int i = 0; i < D::shortcutCount; ++i)
        flat.append(i < 2 ? D::controlMask + i : 0);
    prefs->setObject(flat, K::shortcuts);
    // A second model reads the new table. The other defaults were stored by the first opening, so
    // nothing is left that could count as a change.
    open();
    EXPECT_FALSE(model->prefsChanged());
}

TEST_F(PreferencesModelTest, TheFirstRunStoresTheWindowDefaultsThatDifferFromAbsentKeys)
{
    open();
    model->setFirstRunMessage(QStringLiteral("welcome"));
    // Reading the message this way also empties it, so the welcome appears only once.
    EXPECT_EQ(model->displayFirstRunMessage(), QStringLiteral("welcome"));
    EXPECT_TRUE(model->firstRunMessage().isEmpty());
    // boolForKey() reads an absent key as false. These switches are on by default, so they have to
    // be stored, or other readers of the store would take them as off.
    for (const QLatin1StringView key : {K::confirmDeleteAll, K::confirmDeleteUnlocked, K::saveClipboards,
             K::menuBarIcon, K::useBlackIcon, K::moveSelected, K::groupLocked}) {
        EXPECT_TRUE(prefs->boolForKey(key)) << qPrintable(QString(key));
    }
    EXPECT_TRUE(prefs->boolForKey(K::hotKeyEnableKey(HotKey::Main)));
    EXPECT_FALSE(prefs->boolForKey(K::hotKeyEnableKey(HotKey::C)));
}

TEST_F(PreferencesModelTest, SavingOffTurnsLockedOnlyOffAndSavingOnIsStoredAtOnce)
{
    QList<bool> turned;
    open();
    model->setSavingSwitchHandler([&turned](bool on) { turned.append(on); });
    // Switched on first, so that turning saving off has something to undo.
    model->setSwitch(K::lockedOnly, true);
    model->setSaveClipboards(false);
    EXPECT_FALSE(model->switchOn(K::lockedOnly));
    // The switch is not only off but also unavailable, since saving only locked clipboards means
    // nothing while nothing is saved.
    EXPECT_FALSE(model->lockedOnlyEnabled());
    // Set to false by hand behind the model's back, so the true found below can come only from
    // setSaveClipboards(true) and not from an earlier default. prefsChanged() is never called
    // here.
    prefs->setBool(false, K::saveClipboards);
    model->setSaveClipboards(true);
    EXPECT_TRUE(prefs->boolForKey(K::saveClipboards));
    // The handler ran once for each call, in order; neither the locked-only switch nor the direct
    // write to the store set it off.
    EXPECT_EQ(turned, (QList<bool> {false, true}));
}

TEST_F(PreferencesModelTest, ARebuiltFileIsReportedOnceAndItsMarkRemoved)
{
    prefs->setBool(true, K::reconstructedAfterCorruption);
    // Done without open(), which drops the result of displayPreferences(); the first result is the
    // one that reports the rebuilt file.
    model = std::make_unique<PreferencesModel>(*prefs, keyEvents, hotKeys);
    EXPECT_TRUE(model->displayPreferences());
    EXPECT_FALSE(reread().contains(K::reconstructedAfterCorruption));
    // The mark is gone from the file by then, so neither this second call nor a later start
    // reports the same rebuild again.
    EXPECT_FALSE(model->displayPreferences());
}

} // namespace
} // namespace quillbox::test
