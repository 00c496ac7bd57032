/*
 * Checks how a window's class decides which keystrokes paste and copy in it. Keystroke text is
 * parsed into flags and a key code, the built-in table answers for known terminals, and entries
 * stored in the preferences are laid over it. A window that matches nothing gets Ctrl+V and
 * Ctrl+C. Malformed text or entries are dropped one by one and do not spoil the rest.
 */
#include "core/preferences/PasteKeystrokeTable.h"

#include "TemporaryHome.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceReader.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using Keystroke = PasteKeystrokes::Keystroke;

// The Command flag stands for the Ctrl key here. The parser row for "Alt+Super+F5" shows the other
// half of the mapping: Super becomes the Control flag.
constexpr quint64 Ctrl = ModifierFlags::Command;
constexpr quint64 Shift = ModifierFlags::Shift;
constexpr Keystroke kCtrlV {Ctrl, KeyCodes::V};
constexpr Keystroke kCtrlC {Ctrl, KeyCodes::C};
constexpr Keystroke kShiftInsert {Shift, KeyCodes::Insert};
constexpr Keystroke kCtrlShiftV {Ctrl | Shift, KeyCodes::V};

TEST(PasteKeystrokeTable, KeystrokesAreReadAsTheProgramWritesThem)
{
    // An empty optional means the text is malformed, while a keystroke with no flags and no key is
    // a valid wish to press nothing. Names are read without regard to case or to spaces around the
    // parts, and in "Num +" the plus belongs to the key's name and separates nothing.
    const struct
    {
        const char *text;
        std::optional<Keystroke> keystroke;
    } rows[] = {
        {"Ctrl+Shift+V", kCtrlShiftV},
        {" shift + insert ", kShiftInsert},
        {"Alt+Super+F5", Keystroke {ModifierFlags::Option | ModifierFlags::Control, 96}},
        {"Num +", Keystroke {0, 69}},
        {"", Keystroke {}}, // no keystroke at all
        {"Ctrl+", std::nullopt},
        {"Ctrl+Shift", std::nullopt}, // modifiers alone press nothing
        {"Hyper+V", std::nullopt},
        {"Ctrl+VV", std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(PasteKeystrokeTable::parseKeystroke(QString::fromUtf8(row.text)), row.keystroke) << row.text;
}

TEST(PasteKeystrokeTable, TerminalsAreFoundByEitherPartOfTheirWindowClass)
{
    // A table built without arguments holds the built-in entries.
    const PasteKeystrokeTable table;
    // The second row is found by its instance, since "UXTerm" is not the xterm class. An empty
    // copy keystroke means that none is sent, which goes with the terminals that paste the primary
    // selection. The last row shows that an unnamed window gets the defaults.
    const struct
    {
        const char *instance;
        const char *windowClass;
        Keystroke paste;
        Keystroke copy;
        bool primary;
    } rows[] = {
        {"xterm", "XTerm", kShiftInsert, {}, true},
        {"xterm", "UXTerm", kShiftInsert, {}, true},
        {"urxvt", "URxvt", kShiftInsert, {}, true},
        {"gnome-terminal-server", "Gnome-terminal", kCtrlShiftV, {Ctrl | Shift, KeyCodes::C}, false},
        {"konsole", "konsole", kCtrlShiftV, {Ctrl | Shift, KeyCodes::C}, false},
        {"Alacritty", "Alacritty", kCtrlShiftV, {Ctrl | Shift, KeyCodes::C}, false},
        {"gedit", "Gedit", kCtrlV, kCtrlC, false},
        {"", "", kCtrlV, kCtrlC, false},
    };
    for (const auto &row : rows) {
        const PasteKeystrokes found =
            table.forWindow(QString::fromUtf8(row.instance), QString::fromUtf8(row.windowClass));
        EXPECT_EQ(found.paste, row.paste) << row.windowClass;
        EXPECT_EQ(found.copy, row.copy) << row.windowClass;
        EXPECT_EQ(found.pastesPrimarySelection, row.primary) << row.windowClass;
    }
}

// Builds one stored entry. An argument left out, or given as {}, is an undefined value and its key
// is not written, so a test can tell an absent setting from an empty or wrong one.
QCborMap entry(
    const char *windowClass, const QCborValue &paste, const QCborValue &copy = {}, const QCborValue &primary = {})
{
    QCborMap map;
    map.insert(QStringLiteral("windowClass"), QString::fromUtf8(windowClass));
    for (const auto &[key, value] :
        {std::pair {"paste", paste}, std::pair {"copy", copy}, std::pair {"pastesPrimarySelection", primary}}) {
        if (!value.isUndefined())
            map.insert(QString::fromUtf8(key), value);
    }
    return map;
}

TEST(PasteKeystrokeTable, StoredEntriesAddToTheBuiltInOnesAndReplaceThemByClass)
{
    test::TemporaryHome home;
    VXPrefs prefs(home.paths());
    // Eight values are stored and three are usable. The three "broken" entries have an unknown key
    // name, a number for a keystroke and text for a boolean; the others lack a class or are no
    // map.
    prefs.setObject(
        QCborArray {
            entry("st-256color", QStringLiteral("Ctrl+Shift+V"), QStringLiteral("Ctrl+Shift+C")),
            entry("xterm", QStringLiteral("Ctrl+Shift+V"), {}, false), // this user set xterm up so
            entry("kiosk", QStringLiteral("")), // the clipboard only, no keystroke
            entry("broken", QStringLiteral("Ctrl+Banana")),
            entry("broken", 86),
            entry("broken", {}, {}, QStringLiteral("yes")),
            entry("", QStringLiteral("Ctrl+V")),
            QCborValue(QStringLiteral("not an entry")),
        },
        QString(PreferenceKeys::pasteKeystrokes));
    PreferenceValues values;
    // Goes through the preference reader, so the stored key and the hand-over to the table are
    // covered as well.
    PreferenceReader(prefs).readPreferences(values);
    const PasteKeystrokeTable &table = values.pasteKeystrokes;

    EXPECT_EQ(table.forWindow(QStringLiteral("st-256color"), QStringLiteral("st-256color")).paste, kCtrlShiftV);
    const PasteKeystrokes xterm = table.forWindow(QStringLiteral("xterm"), QStringLiteral("XTerm"));
    // The stored entry wins over the built-in xterm one, whose keystroke is Shift+Insert.
    EXPECT_EQ(xterm.paste, kCtrlShiftV);
    EXPECT_EQ(xterm.copy, kCtrlC); // absent: the usual keystroke
    EXPECT_FALSE(xterm.pastesPrimarySelection);
    // A stored empty string means no keystroke and does not fall back to Ctrl+V. "Kiosk" also
    // matches the stored "kiosk", so case does not count.
    EXPECT_TRUE(table.forWindow({}, QStringLiteral("Kiosk")).paste.isNone());
    // No "broken" entry survived, so this class is treated like an unknown window.
    EXPECT_EQ(table.forWindow({}, QStringLiteral("broken")).paste, kCtrlV);
    // Built-in terminals that the user did not mention keep their entries.
    EXPECT_EQ(table.forWindow({}, QStringLiteral("URxvt")).paste, kShiftInsert);
    // The three usable entries are st-256color, xterm and kiosk. The stored xterm raises the count
    // as well, so it takes effect by lookup and not by removing a built-in entry.
    EXPECT_EQ(table.entries().size(), PasteKeystrokeTable::builtInEntries().size() + 3);

    // A value of the wrong shape leaves the built-in table alone.
    EXPECT_EQ(PasteKeystrokeTable::withStoredEntries(QCborValue(QStringLiteral("XTerm"))).entries(),
        PasteKeystrokeTable::builtInEntries());
}

} // namespace
} // namespace quillbox
