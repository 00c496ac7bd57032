/*
 * Checks what is filled into the preferences on a first run and what is left alone when settings
 * already exist. Key names come from the preference key tables, key codes from the fake keyboard's
 * layout, and storeDefaultPreferences() writes the result under a temporary home. It returns
 * whether it stored anything, and a second run must find nothing to do. Later tests set chosen
 * values beforehand and check that they survive.
 */
#include "core/preferences/PreferenceDefaults.h"

#include "TemporaryHome.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "platform/fake/FakeKeyEvents.h"

#include <QCborArray>
#include <QFile>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

namespace K = PreferenceKeys;
namespace D = PreferenceDefaults;
using test::TemporaryHome;

TEST(PreferenceKeysTest, HotKeyKeysFollowTheirPrefix)
{
    EXPECT_EQ(K::hotKeyEnableKey(K::HotKey::Main), QLatin1StringView("hotKeyEnable"));
    EXPECT_EQ(K::hotKeyCodeKey(K::HotKey::Main), QLatin1StringView("hotKeyCode"));
    EXPECT_EQ(K::hotKeyModifierFlagsKey(K::HotKey::Main), QLatin1StringView("hotKeyModifierFlags"));
    // Gathers the prefixes in table order, so the comparison after the loop catches a missing,
    // extra or moved hot key.
    QString prefixes;
    for (const K::HotKey hotKey : K::allHotKeys) {
        const K::HotKeyKeys &keys = K::hotKeyKeys(hotKey);
        prefixes += keys.prefix;
        // The main hot key has no prefix and starts with a small "h", so the rule below does not
        // fit it; its names are checked above.
        if (keys.prefix.isEmpty())
            continue;
        EXPECT_EQ(QString(keys.enable), QString(keys.prefix + QLatin1StringView("HotKeyEnable")));
        EXPECT_EQ(QString(keys.code), QString(keys.prefix + QLatin1StringView("HotKeyCode")));
        EXPECT_EQ(QString(keys.modifierFlags), QString(keys.prefix + QLatin1StringView("HotKeyModifierFlags")));
    }
    // Eight one-letter prefixes; the main hot key adds an empty one.
    EXPECT_EQ(prefixes, QStringLiteral("pncdutsf"));
}

TEST(PreferenceDefaultsTest, KeyCodeForKeyUsesTheLayoutsNames)
{
    const FakeKeyEvents keys; // a US layout
    // Only the character a key gives without Shift is found: "g" has code 5 but "G" has none. The
    // last row is an accented letter in UTF-8, which a US layout lacks. Code 0 is a real key, so
    // failure has to be -1.
    const std::pair<const char *, int> cases[] = {
        {"/", 44},
        {"'", 39},
        {";", 41},
        {"`", 50},
        {"\\", 42},
        {"g", 5},
        {"s", 1},
        {"a", 0},
        {"G", -1},
        {"\xc3\xa9", -1},
    };
    for (const auto &[key, code] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(D::keyCodeForKey(keys, QString::fromUtf8(key)), code);
    }
}

// Each test gets a new temporary home, so none sees the preferences of another.
class StoreDefaultPreferencesTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    FakeKeyEvents keys;
};

TEST_F(StoreDefaultPreferencesTest, FirstRunStoresWhatTheWindowShows)
{
    VXPrefs prefs(home.paths());
    EXPECT_TRUE(D::storeDefaultPreferences(prefs, keys));

    // A second object reads the file again, so the checks below cover what was saved and not only
    // what is in memory.
    const VXPrefs written(home.paths());
    EXPECT_EQ(written.dictionary(), prefs.dictionary());

    // Switches the window shows on are stored; those it shows off stay absent.
    for (const char *key :
        {"saveClipboards", "confirmDeleteAll", "confirmDeleteUnlocked", "menuBarIcon", "useBlackIcon", "moveSelected",
            "groupLocked", "ignoreFormatting", "hotKeyEnable", "pHotKeyEnable", "nHotKeyEnable"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(written.objectForKey(QString::fromLatin1(key)).isTrue());
    }
    for (const char *key : {"lockedOnly", "dropbox", "groupLockedStart", "cHotKeyEnable", "fHotKeyEnable"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(written.contains(QString::fromLatin1(key)));
    }
    // Stored explicitly, because eliminating duplicates depends on it.
    EXPECT_TRUE(written.objectForKey(K::eliminateDuplicates).isFalse());
    // The slider shows 50, but the key stays absent until the user moves it.
    EXPECT_FALSE(written.contains(K::typeSpeed));
    EXPECT_EQ(written.integerForKey(K::saveCount), 99);
    EXPECT_EQ(written.integerForKey(K::menuCount), 99);
    EXPECT_EQ(written.integerForKey(K::largerThanSize), 2048);

    // P and C share key 39, and Main and F share key 44; only the flags keep them apart. The flags
    // are sums of bits: 2304 is 256 + 2048, and 6400 adds another 4096.
    const std::tuple<K::HotKey, int, int> hotKeys[] = {
        {K::HotKey::Main, 44, 256},
        {K::HotKey::P, 39, 256},
        {K::HotKey::N, 41, 256},
        {K::HotKey::C, 39, 2304},
        {K::HotKey::D, 50, 2304},
        {K::HotKey::U, 42, 256},
        {K::HotKey::T, 5, 6400},
        {K::HotKey::S, 1, 6400},
        {K::HotKey::F, 44, 2304},
    };
    for (const auto &[hotKey, code, flags] : hotKeys) {
        SCOPED_TRACE(K::hotKeyCodeKey(hotKey).latin1());
        EXPECT_EQ(written.integerForKey(K::hotKeyCodeKey(hotKey)), code);
        EXPECT_EQ(written.integerForKey(K::hotKeyModifierFlagsKey(hotKey)), flags);
    }

    // Ctrl, Shift and Ctrl+Shift: no Alt or Super, which window managers take.
    EXPECT_EQ(written.objectForKey(K::shortcuts).toArray(),
        (QCborArray {0, 0, 0x100100, 0x20200, 0, 0, 0, 0x120300, 0, 0, 0, 0, 0}));

    // Nothing is left to fill in, so a second pass neither stores nor writes.
    QFile::remove(prefs.prefsPath());
    EXPECT_FALSE(D::storeDefaultPreferences(prefs, keys));
    EXPECT_FALSE(QFile::exists(prefs.prefsPath()));
}

TEST_F(StoreDefaultPreferencesTest, OnlyHotKeysWithNeitherCodeNorFlagsGetTheirDefault)
{
    struct Case
    {
        const char *name;
        QCborValue code; // undefined: absent
        QCborValue flags;
        qint64 expectedCode;
        qint64 expectedFlags;
    };
    // Code 0 with no flags counts as unset, even when stored as text, and gets the default. Code 0
    // with flags is a real key and is kept. A code of -1 means the user chose no key, so it stays,
    // with or without flags.
    const Case cases[] = {
        {"absent", QCborValue(), QCborValue(), 44, 256},
        {"code 0, flags 0", 0, 0, 44, 256},
        {"code 0 as text", QStringLiteral("0"), QCborValue(), 44, 256},
        {"no key but flags", -1, 256, -1, 256},
        {"no key, no flags", -1, 0, -1, 0},
        {"key 0 with Command", 0, 256, 0, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VXPrefs prefs(home.paths());
        // All cases share one home, so code and flags are both set anew each time and do not carry
        // over from the case before.
        prefs.setObject(c.code, K::hotKeyCodeKey(K::HotKey::Main));
        prefs.setObject(c.flags, K::hotKeyModifierFlagsKey(K::HotKey::Main));
        D::storeDefaultPreferences(prefs, keys);
        EXPECT_EQ(prefs.integerForKey(K::hotKeyCodeKey(K::HotKey::Main)), c.expectedCode);
        EXPECT_EQ(prefs.integerForKey(K::hotKeyModifierFlagsKey(K::HotKey::Main)), c.expectedFlags);
    }
}

TEST_F(StoreDefaultPreferencesTest, StoredSettingsAreKept)
{
    VXPrefs prefs(home.paths());
    // Stored as text on purpose: it must stay text, and still be read as the number 25 when the
    // menu count is derived from it.
    prefs.setObject(QStringLiteral("25"), K::saveCount);
    prefs.setBool(false, K::saveClipboards);
    prefs.setBool(false, K::ignoreFormatting);
    prefs.setObject(QCborArray {1, 2, 3}, K::shortcuts);
    D::storeDefaultPreferences(prefs, keys);

    EXPECT_EQ(prefs.objectForKey(K::saveCount).toString(), QStringLiteral("25"));
    EXPECT_EQ(prefs.integerForKey(K::menuCount), 25); // follows the stored save count
    EXPECT_TRUE(prefs.objectForKey(K::saveClipboards).isFalse());
    // The first run stores an explicit false for this key; with these settings already stored it
    // is left absent.
    EXPECT_FALSE(prefs.contains(K::eliminateDuplicates));
    // The stored list is kept as it is, although it has three values where the default has
    // thirteen.
    EXPECT_EQ(prefs.objectForKey(K::shortcuts).toArray(), (QCborArray {1, 2, 3}));
}

// A key listed twice could be given two different defaults, and a hot key without a row would have
// no default for its switch.
TEST(PreferenceDefaultsTableTest, EveryWindowKeyAppearsOnce)
{
    QStringList seen;
    for (const D::WindowDefault &row : D::windowDefaults()) {
        EXPECT_FALSE(seen.contains(row.key)) << row.key.latin1();
        seen.append(row.key);
    }
    for (const K::HotKey hotKey : K::allHotKeys)
        EXPECT_TRUE(seen.contains(K::hotKeyEnableKey(hotKey)));
}

} // namespace
} // namespace quillbox
