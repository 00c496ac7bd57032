/*
 * Exercises the start-up reading of a preference store into PreferenceValues, with the repairs and
 * upgrades made on the way. Most tests fill a VXPrefs store under the fixture's temporary home,
 * run PreferenceReader over it, and check the values, the store in memory or what a second VXPrefs
 * finds on disk. Cases about other keys often store 7 under pasteMultipleShow first, because an
 * absent value there is itself repaired and written. Application rules are resolved through
 * fakeBundle, except in RulesNameDesktopEntries, which reads a real file.
 */
#include "core/preferences/PreferenceReader.h"

#include "TemporaryHome.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/preferences/ApplicationRules.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"

#include <QCborArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace quillbox {
namespace {

namespace K = PreferenceKeys;
using test::TemporaryHome;

// Applications the rules refer to; "gone" stands for one that was removed.
std::optional<ApplicationBundle> fakeBundle(const QString &path)
{
    // The four strings are the window class, name, program and display name, in the order the
    // report in ApplicationRulesBecomeLookUpLists prints them.
    if (path == QStringLiteral("/apps/editor.desktop"))
        return ApplicationBundle {QStringLiteral("Editor"), QStringLiteral("Text Editor"), QStringLiteral("editor"),
            QStringLiteral("Editor")};
    // The empty fourth string lets the tests see that a missing display name is left out of the
    // report and the lists.
    if (path == QStringLiteral("/apps/term.desktop"))
        return ApplicationBundle {QStringLiteral("Term"), QStringLiteral("Terminal"), QStringLiteral("term"), {}};
    if (path == QStringLiteral("/apps/vault.desktop"))
        return ApplicationBundle {QStringLiteral("Vault"), QStringLiteral("Vault"), QStringLiteral("vault"), {}};
    // Any other path, "/apps/gone.desktop" included, counts as not installed.
    return std::nullopt;
}

// Builds a rule in the current stored form. "set" is 1 only when a set name is given, and
// "setName" is then present too; without a name the key is absent rather than empty.
QCborMap rule(const QString &appPath, int ignore, int paste, const QString &setName = {})
{
    QCborMap entry;
    entry.insert(QStringLiteral("appIcon"), QStringLiteral("appIcon"));
    entry.insert(QStringLiteral("appPath"), appPath);
    entry.insert(QStringLiteral("ignore"), ignore);
    entry.insert(QStringLiteral("paste"), paste);
    entry.insert(QStringLiteral("set"), setName.isEmpty() ? 0 : 1);
    if (!setName.isEmpty())
        entry.insert(QStringLiteral("setName"), setName);
    return entry;
}

// Googletest builds a new fixture for each test, so stores do not leak between tests. Cases looped
// over inside one test do share the home, which is why some loops clear it themselves.
class PreferenceReaderTest : public ::testing::Test
{
protected:
    // Takes the store by non-const reference because reading may repair it, and callers look at
    // the store afterwards. The values start out default-constructed;
    // EmptyStoreTakesStartUpDefaults needs stale ones and so calls the reader directly.
    PreferenceValues read(VXPrefs &prefs)
    {
        PreferenceValues values;
        PreferenceReader(prefs, &fakeBundle).readPreferences(values);
        return values;
    }
    // Tells whether a reading has written the store: setting values on a VXPrefs object creates no
    // file by itself, as the cases with expectWritten false rely on.
    [[nodiscard]] bool fileExists() const
    {
        return QFile::exists(home.paths().preferencesFile(QString(VXPrefs::defaultApplicationId)));
    }

    TemporaryHome home;
};

TEST_F(PreferenceReaderTest, EmptyStoreTakesStartUpDefaults)
{
    VXPrefs prefs(home.paths());
    // Start from values that differ from every default, so each is proven set.
    PreferenceValues values;
    values.gridShowHelp = false;
    values.saveClipboards = true;
    values.saveCount = values.menuCount = 5;
    values.largerThanSize = 1;
    values.theTypeSpeed = 9;
    values.gridSize = 7;
    values.groupLockedEnd = false;
    // hotKeyMembers gives pointers to members, so one loop reaches the separate code field of each
    // listed hot key. 12 is merely a value other than the expected -1.
    for (const K::HotKey hotKey : K::allHotKeys)
        values.*PreferenceValues::hotKeyMembers(hotKey).code = 12;
    values.gShortcuts = {1};
    values.exclusionArray = {QStringLiteral("stale")};

    PreferenceReader(prefs, &fakeBundle).readPreferences(values);

    EXPECT_TRUE(values.gridShowHelp);
    EXPECT_FALSE(values.saveClipboards);
    EXPECT_EQ(values.saveCount, 99);
    EXPECT_EQ(values.menuCount, 99);
    // 2048 times 1024. Sizes are stored in units of 1024 bytes and held in bytes, so a stored 100
    // gives 102400.
    EXPECT_EQ(values.largerThanSize, 2097152);
    EXPECT_EQ(values.theTypeSpeed, 0.0);
    EXPECT_EQ(values.gridSize, 3);
    EXPECT_TRUE(values.groupLockedEnd);
    EXPECT_TRUE(values.menuBarIcon);
    EXPECT_TRUE(values.moveSelected);
    for (const K::HotKey hotKey : K::allHotKeys) {
        const auto members = PreferenceValues::hotKeyMembers(hotKey);
        // -1 means that no key is assigned; see AKeyCodeOfNoKeyReadsAsNone.
        EXPECT_EQ(values.*members.code, -1);
        EXPECT_EQ(values.*members.modifierFlags, 0);
    }
    EXPECT_TRUE(values.hotKeyEnable);
    EXPECT_FALSE(values.fHotKeyEnable);
    EXPECT_TRUE(values.gShortcuts.isEmpty());
    EXPECT_TRUE(values.exclusionArray.isEmpty());

    // The one repair of an empty store is stored and written at once.
    EXPECT_EQ(values.pasteMultipleShowTag, 6);
    // A second VXPrefs has only the file to go by, so finding 6 here proves that the repair
    // reached the disk and not just the object in memory.
    EXPECT_EQ(VXPrefs(home.paths()).integerForKey(K::pasteMultipleShow), 6);
}

// Each case fills a clean store, reads it, and checks both the values and whether reading wrote a
// file. A value that is merely read differently, such as gridSize 0, must leave the disk alone;
// only a change to the store itself is written.
TEST_F(PreferenceReaderTest, StoredValuesAndRepairs)
{
    struct Case
    {
        const char *name;
        std::function<void(VXPrefs &)> store;
        std::function<void(const PreferenceValues &)> expect;
        // True when the reading is expected to change the store and therefore to leave a
        // preferences file behind.
        bool expectWritten;
    };
    const Case cases[] = {
        {"pasteMultipleShow 10 is repaired", [](VXPrefs &p) { p.setInteger(10, K::pasteMultipleShow); },
            [](const PreferenceValues &v) { EXPECT_EQ(v.pasteMultipleShowTag, 6); }, true},
        {"pasteMultipleShow 9 is kept", [](VXPrefs &p) { p.setInteger(9, K::pasteMultipleShow); },
            [](const PreferenceValues &v) { EXPECT_EQ(v.pasteMultipleShowTag, 9); }, false},
        {"gridSize 0 reads 3",
            [](VXPrefs &p) {
                // 7 is accepted as it is. Without it the repair to 6 would write the file and
                // break the expectation that nothing is written.
                p.setInteger(7, K::pasteMultipleShow);
                p.setInteger(0, K::gridSize);
            },
            [](const PreferenceValues &v) { EXPECT_EQ(v.gridSize, 3); }, false},
        {"counts stored as text",
            [](VXPrefs &p) {
                p.setInteger(7, K::pasteMultipleShow);
                p.setObject(QStringLiteral("25"), K::saveCount);
                // Numbers kept as text are still read: "100" becomes 100 * 1024 = 102400 bytes.
                // The "25" above sets both saveCount and menuCount, which come from the same key.
                p.setObject(QStringLiteral("100"), K::largerThanSize);
            },
            [](const PreferenceValues &v) {
                EXPECT_EQ(v.saveCount, 25);
                EXPECT_EQ(v.menuCount, 25);
                EXPECT_EQ(v.largerThanSize, 102400);
            },
            false},
        {"a size beyond 32 bits is clamped, not wrapped",
            [](VXPrefs &p) {
                p.setInteger(7, K::pasteMultipleShow);
                // 2^32 cut down to 32 bits would be 0, so a wrapped size would show up as a limit
                // of nothing.
                p.setInteger(qint64(1) << 32, K::largerThanSize);
            },
            [](const PreferenceValues &v) {
                // The stored number is clamped to 2147483647 first and multiplied afterwards,
                // which gives 2199023254528. The product needs 64 bits, hence the qint64 before
                // the multiplication.
                EXPECT_EQ(v.largerThanSize, qint64(std::numeric_limits<int>::max()) * 1024);
            },
            false},
        {"stored false beats a true default; odd spelling is read",
            [](VXPrefs &p) {
                p.setInteger(7, K::pasteMultipleShow);
                // An integer 0 counts as false here and must win over the default of true; only an
                // absent key falls back to the default.
                p.setInteger(0, K::groupLocked);
                p.setBool(false, K::hotKeyEnableKey(K::HotKey::Main));
                // The key constant carries the odd spelling while the member it fills does not.
                // Keep both as they are, since the key is what finds the stored value.
                p.setBool(true, K::goToURLClipboaardsByDefault);
                p.setBool(true, K::displayLargeHoverImages);
                p.setInteger(2304, K::hotKeyModifierFlagsKey(K::HotKey::C));
                p.setObject(QStringLiteral("39"), K::hotKeyCodeKey(K::HotKey::C));
                p.setObject(QCborValue(62.5), K::typeSpeed);
            },
            [](const PreferenceValues &v) {
                EXPECT_FALSE(v.groupLockedEnd);
                EXPECT_FALSE(v.hotKeyEnable);
                EXPECT_TRUE(v.goToURLClipboardsByDefault);
                EXPECT_TRUE(v.gDisplayLargeHoverImages);
                EXPECT_EQ(v.cHotKeyModifierFlags, 2304);
                EXPECT_EQ(v.cHotKeyCode, 39);
                EXPECT_EQ(v.theTypeSpeed, 62.5);
            },
            false},
        {"gridFrame dropped when the user does not position the grid",
            [](VXPrefs &p) {
                p.setInteger(7, K::pasteMultipleShow);
                // allowMeToPositionGrid is not set in this case, so the frame is removed from the
                // store as well as from the values, and that removal is written.
                p.setObject(QStringLiteral("{{1, 2}, {3, 4}}"), K::gridFrame);
            },
            [](const PreferenceValues &v) { EXPECT_TRUE(v.gridFrame.isEmpty()); }, true},
        {"gridFrame kept when the user positions the grid",
            [](VXPrefs &p) {
                p.setInteger(7, K::pasteMultipleShow);
                // This flag is the only difference from the case before; with it the same frame
                // survives and nothing is written.
                p.setBool(true, K::allowMeToPositionGrid);
                p.setObject(QStringLiteral("{{1, 2}, {3, 4}}"), K::gridFrame);
            },
            [](const PreferenceValues &v) { EXPECT_EQ(v.gridFrame, QStringLiteral("{{1, 2}, {3, 4}}")); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the store is opened. A file left by an earlier case would otherwise be
        // loaded into this one and make fileExists() true whatever the reading did.
        QDir(home.paths().configHome).removeRecursively();
        VXPrefs prefs(home.paths());
        c.store(prefs);
        // Taken after the case has filled the store and before the reading, so that the comparison
        // below shows the repair alone.
        const QCborMap before = prefs.dictionary();
        c.expect(read(prefs));
        EXPECT_EQ(fileExists(), c.expectWritten);
        if (c.expectWritten) {
            // What was written is the repaired store, not the one before.
            EXPECT_EQ(VXPrefs(home.paths()).dictionary(), prefs.dictionary());
            // Guards against a reading that writes the file without having repaired anything.
            EXPECT_NE(prefs.dictionary(), before);
        }
    }
}

// Sizes from 1 to 99 are taken, whatever numeric form they are stored in; everything else in the
// table gives 99. Out-of-range sizes are not clamped to the nearest end: 0 and -5 become 99, not
// 1.
TEST_F(PreferenceReaderTest, HistorySizeOutOfRangeOrOfAnotherTypeReadsAsTheDefault)
{
    struct Case
    {
        const char *name;
        QCborValue stored;
        int expected;
    };
    // Text is trimmed before it is read, so " 40 " gives 40. A real counts only when it is whole:
    // 12.0 gives 12, but 2.5 is refused rather than cut to 2. A boolean true is not taken as 1,
    // nor a list as its single element.
    const Case cases[] = {
        {"1 is the smallest size", 1, 1},
        {"99 is the largest size", 99, 99},
        {"a whole number written as text", QStringLiteral(" 40 "), 40},
        {"a whole number stored as a real", 12.0, 12},
        {"0", 0, 99},
        {"negative", -5, 99},
        {"beyond the grid", 100, 99},
        {"beyond 32 bits", qint64(1) << 40, 99},
        {"a fraction", 2.5, 99},
        {"true", true, 99},
        {"text that is no number", QStringLiteral("many"), 99},
        {"a list", QCborArray {5}, 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VXPrefs prefs(home.paths());
        // Leaves nothing to repair, so the reading has no reason to write and each case opens an
        // empty store.
        prefs.setInteger(7, K::pasteMultipleShow);
        prefs.setObject(c.stored, K::saveCount);
        const PreferenceValues values = read(prefs);
        EXPECT_EQ(values.saveCount, c.expected);
        EXPECT_EQ(values.menuCount, c.expected);
        // Reading repairs nothing here: the stored value stays for the user to see.
        EXPECT_EQ(prefs.objectForKey(K::saveCount), c.stored);
    }
}

// Covers how shorter, older tables are brought to thirteen masks in gShortcuts. A stored empty
// table becomes thirteen zeros, whereas an absent one stays empty, as
// EmptyStoreTakesStartUpDefaults shows.
TEST_F(PreferenceReaderTest, ShortcutsAreUpgradedToThirteenEntries)
{
    struct Case
    {
        const char *name;
        QCborArray stored;
        QList<qint64> expected;
    };
    // With seven entries a 0 goes in at index 4, which moves 5, 6 and 7 to indexes 5 to 7, and
    // five more zeros fill the table up to thirteen. With twelve entries nothing moves and a
    // single 0 is appended, so the place of the new entry depends on the stored length.
    const Case cases[] = {
        {"seven entries gain a function at index 4", {0x41000, 1, 0x100100, 0x80800, 5, 6, 7},
            {0x41000, 1, 0x100100, 0x80800, 0, 5, 6, 7, 0, 0, 0, 0, 0}},
        {"twelve entries gain one at the end", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}},
        {"thirteen entries stay", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"an empty table becomes zeros", {}, QList<qint64>(13, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is stored for pasteMultipleShow here, so each reading writes the file and the
        // next case opens with it. That does no harm because each case replaces the table it
        // checks.
        VXPrefs prefs(home.paths());
        prefs.setObject(c.stored, K::shortcuts);
        EXPECT_EQ(read(prefs).gShortcuts, c.expected);
        // The stored table is upgraded in the working copy only.
        EXPECT_EQ(prefs.objectForKey(K::shortcuts).toArray(), c.stored);
    }
}

// Calls readKeyCode directly, so no other preference is read or repaired.
TEST_F(PreferenceReaderTest, AKeyCodeOfNoKeyReadsAsNone)
{
    const QString key = QStringLiteral("keyCode");
    // 4294967295 is -1 seen as an unsigned 32-bit number. 2^40 cut to 32 bits would be 0 and could
    // pass for a code, so the range must be checked before narrowing. 70000 fits an int and is
    // still refused. Numbers in text form are accepted, as "39" shows.
    const std::pair<QCborValue, int> cases[] = {
        {QCborValue(), -1},
        {QCborValue(qint64(4294967295LL)), -1},
        {QCborValue(-1), -1},
        {QCborValue(qint64(1) << 40), -1},
        {QCborValue(70000), -1},
        {QCborValue(44), 44},
        {QCborValue(QStringLiteral("39")), 39},
    };
    for (const auto &[stored, expected] : cases) {
        // The cases have no names, so the stored value itself labels a failure.
        SCOPED_TRACE(stored.toDiagnosticNotation().toStdString());
        VXPrefs prefs(home.paths());
        prefs.setObject(stored, key);
        EXPECT_EQ(PreferenceReader(prefs, &fakeBundle).readKeyCode(key), expected);
    }
}

// The former defaults put Alt and Super on clicks window managers take. A
// user who never changed them gets today's, once; any other table is kept.
TEST_F(PreferenceReaderTest, TheFormerDefaultKeyModifiersBecomeTodaysOnce)
{
    // Masks are unsigned in FunctionShortcuts, but CBOR integers are handled as qint64 in Qt,
    // hence the cast.
    const auto asArray = [](const FunctionShortcuts &table) {
        QCborArray array;
        for (const quint64 mask : table.toStored())
            array.append(static_cast<qint64>(mask));
        return array;
    };
    const QCborArray former = asArray(FunctionShortcuts::formerDefaults());
    const QCborArray today = asArray(FunctionShortcuts::defaults());
    QCborArray own = former;
    // Changing one entry of the former table is enough to make it the user's own: the replacement
    // depends on the whole table matching, not on single entries.
    own[3] = static_cast<qint64>(FunctionShortcuts::CommandMask | FunctionShortcuts::ShiftMask);
    struct Case
    {
        const char *name;
        QCborArray stored;
        // Stores the flag that says the check has already run, as if on an earlier start.
        bool checkedBefore;
        QCborArray expected;
    };
    // The first two cases store the same table and differ only in the flag. The second stands for
    // a user who went back to the former defaults on purpose and must keep them.
    const Case cases[] = {
        {"the former defaults", former, false, today},
        {"the former defaults chosen after the check", former, true, former},
        {"a table of the user's own", own, false, own},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case writes the flag to disk. If it were still there, the third would count as
        // already checked and no longer test the comparison of tables.
        QDir(home.paths().configHome).removeRecursively();
        VXPrefs prefs(home.paths());
        prefs.setObject(c.stored, K::shortcuts);
        if (c.checkedBefore)
            prefs.setBool(true, K::shortcutsCheckedForWindowManagers);
        const PreferenceValues values = read(prefs);
        QList<qint64> expected;
        for (const QCborValue &mask : c.expected)
            expected.append(mask.toInteger());
        EXPECT_EQ(values.gShortcuts, expected);
        // Opened after the reading, so it holds what the reading wrote.
        const VXPrefs written(home.paths());
        if (!c.checkedBefore) {
            // Unlike the upgrade to thirteen entries, this replacement goes into the stored table.
            // The flag is written even when the user's own table was kept, so the check is over
            // after one start either way.
            EXPECT_EQ(written.objectForKey(K::shortcuts).toArray(), c.expected);
            EXPECT_TRUE(written.boolForKey(K::shortcutsCheckedForWindowManagers));
        }
        // The next start keeps whatever is stored now.
        EXPECT_EQ(read(prefs).gShortcuts, expected);
    }
}

// Pins down the difference between an absent key, which gives the default, and a stored value,
// which wins even when it is 0 or cannot be read as a number.
TEST_F(PreferenceReaderTest, ReadersTellAbsentFromStored)
{
    VXPrefs prefs(home.paths());
    // One reader serves all the steps: it sees each later change to prefs, so it must refer to the
    // store rather than to a copy.
    const PreferenceReader reader(prefs, &fakeBundle);
    const QString key = QStringLiteral("value");

    EXPECT_TRUE(reader.readBooleanPreference(key, true));
    EXPECT_EQ(reader.readIntegerPreference(key, 99), 99);
    prefs.setInteger(0, key);
    EXPECT_FALSE(reader.readBooleanPreference(key, true));
    EXPECT_EQ(reader.readIntegerPreference(key, 99), 0);
    prefs.setObject(QStringLiteral("abc"), key);
    // Unreadable text gives 0 and not the default of 99, because the key is present. The history
    // size has stricter rules of its own.
    EXPECT_EQ(reader.readIntegerPreference(key, 99), 0);
    prefs.setInteger(-(qint64(1) << 40), key);
    // -2^40 is clamped to the smallest int; cutting it to 32 bits would give 0.
    EXPECT_EQ(reader.readIntegerPreference(key, 99), std::numeric_limits<int>::min());
}

// Five entries cover the current form, two older forms, a rule for a missing application and a
// value that is no rule at all. One reading must fill the look-up lists and the report, and
// convert the older entries in the store.
TEST_F(PreferenceReaderTest, ApplicationRulesBecomeLookUpLists)
{
    // The older form has a single "preference" number in place of "ignore" and "paste", and names
    // the application under either "path" or "appPath".
    QCborMap older;
    older.insert(QStringLiteral("preference"), 2);
    older.insert(QStringLiteral("path"), QStringLiteral("/apps/term.desktop"));
    QCborMap olderDoNotSave;
    olderDoNotSave.insert(QStringLiteral("preference"), 0);
    olderDoNotSave.insert(QStringLiteral("appPath"), QStringLiteral("/apps/vault.desktop"));

    VXPrefs prefs(home.paths());
    prefs.setObject(QCborArray {rule(QStringLiteral("/apps/editor.desktop"), ApplicationRules::Ignore,
                                    ApplicationRules::Unformatted, QStringLiteral("Code")),
                        older, olderDoNotSave,
                        rule(QStringLiteral("/apps/gone.desktop"), ApplicationRules::Always,
                            ApplicationRules::Formatted, QStringLiteral("Lost")),
                        QCborValue(QStringLiteral("not a rule"))},
        K::exclusionApplicationArray);

    const PreferenceValues values = read(prefs);

    // Comes from the older entry with preference 0, which shows that converted rules take effect
    // in the same reading.
    EXPECT_EQ(values.exclusionArray, QStringList {QStringLiteral("Vault")});
    EXPECT_EQ(values.ignoreArray, QStringList {QStringLiteral("Editor")});
    EXPECT_TRUE(values.alwaysArray.isEmpty()); // its application is gone
    // Walked from the last rule to the first; names are added once each.
    EXPECT_EQ(values.pasteUnformattedArray,
        (QStringList {QStringLiteral("term"), QStringLiteral("Terminal"), QStringLiteral("editor"),
            QStringLiteral("Text Editor"), QStringLiteral("Editor")}));
    // A missing application still gives the id taken from its path, so the paste list has an entry
    // although alwaysArray has none.
    EXPECT_EQ(values.pasteFormattedArray, QStringList {QStringLiteral("gone")});
    // "Lost" does not appear: the rule for the missing application assigns no set.
    EXPECT_EQ(values.applicationSetDictionary,
        (QHash<QString, QString> {{QStringLiteral("Editor"), QStringLiteral("Code")}}));
    // The report names what the desktop entries say, in this desktop's words.
    EXPECT_TRUE(values.debugInfo.startsWith(
        QStringLiteral("\n\nApplication rule for /apps/gone.desktop: no such application is installed")))
        << qPrintable(values.debugInfo);
    // The line break straight after "program term" shows that an empty display name is left out
    // altogether.
    EXPECT_TRUE(values.debugInfo.contains(QStringLiteral(
        "\n\nApplication rule for /apps/term.desktop: window class Term, name Terminal, program term\n")));
    EXPECT_TRUE(values.debugInfo.endsWith(QStringLiteral("\n\nApplication rule for /apps/editor.desktop: window "
                                                         "class Editor, name Text Editor, program editor, display "
                                                         "name Editor")));
    EXPECT_FALSE(values.debugInfo.contains(QStringLiteral("CFBundle")));
    EXPECT_FALSE(values.debugInfo.contains(QStringLiteral("(null)")));

    // Older entries are converted in the store itself.
    const QCborArray stored = prefs.objectForKey(K::exclusionApplicationArray).toArray();
    QCborMap converted;
    // Preference 2 becomes "paste" 2 with "ignore" 0, "path" is renamed to "appPath", and the icon
    // is the text "1". Whole maps are compared, so a leftover old key would fail the test.
    converted.insert(QStringLiteral("ignore"), 0);
    converted.insert(QStringLiteral("paste"), 2);
    converted.insert(QStringLiteral("appPath"), QStringLiteral("/apps/term.desktop"));
    converted.insert(QStringLiteral("appIcon"), QStringLiteral("1"));
    EXPECT_EQ(stored.at(1).toMap(), converted);
    // Preference 0 goes to the other side of the split: "ignore" gets DoNotSave and "paste" is
    // left unspecified.
    EXPECT_EQ(stored.at(2).toMap().value(QStringLiteral("ignore")).toInteger(), ApplicationRules::DoNotSave);
    EXPECT_EQ(stored.at(2).toMap().value(QStringLiteral("paste")).toInteger(), ApplicationRules::PasteNotSpecified);
    // An entry already in the current form must come through unchanged.
    EXPECT_EQ(stored.at(0),
        QCborValue(rule(QStringLiteral("/apps/editor.desktop"), ApplicationRules::Ignore, ApplicationRules::Unformatted,
            QStringLiteral("Code"))));
}

// Parses a desktop entry written to disk, then runs the reader with its default look-up instead of
// fakeBundle.
TEST_F(PreferenceReaderTest, RulesNameDesktopEntries)
{
    const QString path = home.filePath(QStringLiteral("org.example.Writer.desktop"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Several lines are there to be passed over: the comment, the translated name, and the Name
    // and Exec of the action group, which would overwrite the main ones if groups were not kept
    // apart.
    file.write("# An installed application\n"
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Writer\\sPro\n"
               "Name[xx]=Schreiber\n"
               "Exec=\"/opt/writer/bin/writer app\" --new %U\n"
               "StartupWMClass=WriterPro\n"
               "[Desktop Action New]\n"
               "Name=New Document\n"
               "Exec=other\n");
    // Writes out the buffered text before the file is opened again by its path.
    file.close();

    const auto bundle = ApplicationBundle::fromDesktopEntry(path);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleIdentifier, QStringLiteral("WriterPro"));
    // The desktop entry escape \s stands for a space.
    EXPECT_EQ(bundle->bundleName, QStringLiteral("Writer Pro"));
    // The quotes keep the space inside the program path; the directory and the arguments after it
    // are dropped.
    EXPECT_EQ(bundle->executableName, QStringLiteral("writer app"));
    // Both a file that does not exist and a path that is no desktop entry must give an empty
    // result.
    EXPECT_FALSE(ApplicationBundle::fromDesktopEntry(home.filePath(QStringLiteral("missing.desktop"))));
    EXPECT_FALSE(ApplicationBundle::fromDesktopEntry(QStringLiteral("/bin/sh")));

    // The default reader of the start-up reader is the desktop entry one.
    VXPrefs prefs(home.paths());
    prefs.setObject(QCborArray {rule(path, ApplicationRules::DoNotSave, ApplicationRules::Unformatted)},
        K::exclusionApplicationArray);
    PreferenceValues values;
    PreferenceReader(prefs).readPreferences(values);
    // Its windows are known by their class or by the entry's id.
    EXPECT_EQ(values.exclusionArray, (QStringList {QStringLiteral("WriterPro"), QStringLiteral("org.example.Writer")}));
    // The window class WriterPro is in the exclusion list but not here: the paste list holds the
    // entry's id, name and program.
    EXPECT_EQ(values.pasteUnformattedArray,
        (QStringList {
            QStringLiteral("org.example.Writer"), QStringLiteral("Writer Pro"), QStringLiteral("writer app")}));
}

} // namespace
} // namespace quillbox
