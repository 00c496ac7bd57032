/*
 * Checks the menus as plain data, without opening any. A context describes the clipboard or the
 * whole set, build() turns it into MenuEntry values, and the tests compare titles, enabled states,
 * commands and the clipboard index that each entry carries. The function menu is tested first,
 * since the tray menu hangs such a menu under each clipboard it lists. Most contexts start from a
 * small helper and change one or two fields, so a difference in the result can be traced to those
 * fields.
 */
#include "TestImages.h"
#include "core/functions/FunctionNames.h"
#include "ui/menus/FunctionMenu.h"
#include "ui/menus/TrayMenu.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

namespace Names = FunctionNames;

/// The titles of \a entries, separators as "-", a submenu as "title>".
QString titles(const QList<MenuEntry> &entries)
{
    // Flattens one level into a single string, so a whole menu can be compared at once, order
    // included. Children are not descended into; pass an entry's children to see them. Notes look
    // like actions here, which is why their enabled state is checked separately.
    QStringList out;
    for (const MenuEntry &entry : entries) {
        if (entry.kind == MenuEntry::Kind::Separator)
            out.append(QStringLiteral("-"));
        else
            out.append(entry.title + (entry.kind == MenuEntry::Kind::Submenu ? QStringLiteral(">") : QString()));
    }
    return out.join(QLatin1Char('|'));
}

/// The entry titled \a title; a failure and a disabled stand-in when there is none.
MenuEntry entryTitled(const QList<MenuEntry> &entries, const QString &title)
{
    if (const MenuEntry *entry = MenuEntry::find(entries, title))
        return *entry;
    ADD_FAILURE() << "no entry " << title.toStdString();
    MenuEntry missing = MenuEntry::note(title);
    return missing;
}

// Match type 4 is the default because its menu has the three general paste commands and none made
// for a particular kind of text.
ClipboardEntry text(const QString &value, int matchType = 4, bool locked = false)
{
    ClipboardEntry entry(value);
    entry.setMatchType(matchType);
    entry.setLocked(locked);
    return entry;
}

// Makes a one-coloured picture; the tests use nothing but its size.
QByteArray png(int width, int height)
{
    return test::solidPng(width, height, Qt::red, QImage::Format_ARGB32);
}

// --- Function menus -------------------------------------------------------------------

struct FunctionMenuCase
{
    const char *name;
    FunctionMenu::Context context;
    // The expected entries in the form that titles() returns.
    const char *expected;
};

// Starts from an unlocked clipboard at position 3 in the grid and applies the change last, so a
// case can override any of these values. Position 3 is also what the loop in the test expects each
// enabled action to carry.
FunctionMenu::Context context(int matchType, auto &&change)
{
    FunctionMenu::Context c;
    c.matchType = matchType;
    c.index = 3;
    c.forGrid = true;
    change(c);
    return c;
}
// For cases that need nothing beyond the match type.
const auto same = [](FunctionMenu::Context &) {};

TEST(FunctionMenu, EntriesFitTheClipboardAndItsPlace)
{
    // Each row shows what one condition adds or removes. Search results lose copying, editing,
    // locking and deleting, and the web commands of a URL appear once the web and the shortener
    // are available. At least one clipboard must stay unlocked: with 98 of 99 locked, one more
    // would make 99, so the lock entry is replaced, while 97 still leaves room. An unknown match
    // type loses its paste commands but keeps the rest. Select mode reduces the menu to a note in
    // the grid and changes nothing in the tray.
    const FunctionMenuCase cases[] = {
        {"image in the grid, one set", context(0, same), "Paste|Make A Copy|Edit...|Lock|Delete|Print...|Export..."},
        {"image, other sets", context(0, [](auto &c) { c.otherSets = {QStringLiteral("Work")}; }),
            "Paste|Make A Copy|Edit...|Lock|Delete|Print...|Export...|Move To Clipboard Set>|Copy To Clipboard Set>"},
        {"locked number", context(1, [](auto &c) { c.locked = true; }),
            "Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Paste As Separate Fields|Paste Digits "
            "Together|Make A Copy|Edit...|Unlock|Delete|Print...|Export..."},
        {"number in search", context(1, [](auto &c) { c.forSearch = true; }),
            "Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Paste As Separate Fields|Paste Digits "
            "Together|Print...|Export..."},
        {"hyphenated", context(2, same),
            "Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Paste As Separate Fields|Paste Fields "
            "Together|Make A Copy|Edit...|Lock|Delete|Print...|Export..."},
        {"words", context(3, same),
            "Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Paste As Separate Words|Make A "
            "Copy|Edit...|Lock|Delete|Print...|Export..."},
        {"address", context(6, same),
            "Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Paste As Address|Create Multiple "
            "Clipboards|Make A Copy|Edit...|Lock|Delete|Print...|Export..."},
        {"multiple items in search", context(7, [](auto &c) { c.forSearch = true; }),
            "Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Print...|Export..."},
        {"URL offline", context(8, same),
            "Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Make A "
            "Copy|Edit...|Lock|Delete|Print...|Export..."},
        {"URL online", context(8, [](auto &c) { c.webAvailable = c.shortenerAvailable = true; }),
            "Go To URL|Paste As TinyURL|Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Make A "
            "Copy|Edit...|Lock|Delete|Print...|Export..."},
        {"unknown type", context(42, same), "Make A Copy|Edit...|Lock|Delete|Print...|Export..."},
        {"capacity 99, 98 locked", context(4, [](auto &c) { c.lockedCount = 98; }),
            "Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Make A Copy|Edit...|Cannot Lock All "
            "Clipboards|Delete|Print...|Export..."},
        {"capacity 99, 97 locked", context(0, [](auto &c) { c.lockedCount = 97; }),
            "Paste|Make A Copy|Edit...|Lock|Delete|Print...|Export..."},
        {"select mode in the grid", context(4, [](auto &c) { c.selectMode = true; }),
            "(Can operate only on selected clipboards.)"},
        {"select mode in the tray", context(4, [](auto &c) { c.selectMode = true, c.forGrid = false; }),
            "Paste As Is|Paste As Unformatted Text|Type As Unformatted Text|Make A "
            "Copy|Edit...|Lock|Delete|Print...|Export..."},
        {"windows not built",
            context(0,
                [](auto &c) {
                    // Commands are left out by their title, so these strings must match the menu's
                    // titles exactly, dots included.
                    c.unavailable = {
                        QStringLiteral("Edit..."), QStringLiteral("Print..."), QStringLiteral("Export...")};
                }),
            "Paste|Make A Copy|Lock|Delete"},
    };
    for (const FunctionMenuCase &test : cases) {
        const QList<MenuEntry> entries = FunctionMenu::build(test.context);
        EXPECT_EQ(titles(entries), QString::fromUtf8(test.expected)) << test.name;
        for (const MenuEntry &entry : entries) {
            // Two sorts of entry are greyed out, the refusal to lock and a note; everything else
            // must be enabled.
            const bool cannotLock = entry.title == Names::CannotLockAllClipboards;
            EXPECT_EQ(entry.enabled, !cannotLock && entry.kind != MenuEntry::Kind::Note)
                << test.name << entry.title.toStdString();
            // An enabled action names its function by its own title, so renaming a title also
            // changes what the entry triggers. Submenus are skipped, as their children carry the
            // function.
            if (entry.kind == MenuEntry::Kind::Action && entry.enabled) {
                EXPECT_EQ(entry.function, entry.title) << test.name;
                EXPECT_EQ(entry.index, 3) << test.name;
            }
        }
    }
}

TEST(FunctionMenu, MoveAndCopySubmenusNameTheSetAndCarryThePosition)
{
    FunctionMenu::Context c;
    c.matchType = 4;
    c.index = 5;
    // The order matters below: child 0 is Work and child 1 is Home.
    c.otherSets = {QStringLiteral("Work"), QStringLiteral("Home")};
    const QList<MenuEntry> entries = FunctionMenu::build(c);
    const MenuEntry *move = MenuEntry::find(entries, FunctionMenu::kMoveToSetTitle);
    const MenuEntry *copy = MenuEntry::find(entries, FunctionMenu::kCopyToSetTitle);
    // Fatal checks, because the lines below follow these pointers and index into the children.
    ASSERT_NE(move, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(move->children.size(), 2);
    EXPECT_EQ(move->children.at(1).title, QStringLiteral("Home"));
    // The set's name travels inside the function string after a colon, while the clipboard's
    // position stays in the index.
    EXPECT_EQ(move->children.at(1).function, QStringLiteral("MoveToClipboardSet:Home"));
    EXPECT_EQ(copy->children.at(0).function, QStringLiteral("CopyToClipboardSet:Work"));
    EXPECT_EQ(copy->children.at(0).index, 5);
}

// --- The tray menu ---------------------------------------------------------------------

TrayMenu::Context trayContext(const QList<ClipboardEntry> &clipboards)
{
    // The context keeps the address of the list and does not copy it. The caller must hold the
    // list in a variable that lives until build() has run.
    TrayMenu::Context c;
    c.clipboards = &clipboards;
    c.setNames = {QStringLiteral("Main")};
    c.currentSetName = QStringLiteral("Main");
    return c;
}

QList<MenuEntry> clipboardEntries(const TrayMenu::Model &model)
{
    // The clipboards are the last part of the menu, so everything from their first index on
    // belongs to them. For an empty set the result is empty.
    return model.entries.mid(model.firstClipboardIndex);
}

TEST(TrayMenu, ListsAtMostMenuCountClipboardsNewestFirst)
{
    // The list is already in menu order, with the newest clipboard at index 0, so position in the
    // menu and index in the set agree.
    const QList<ClipboardEntry> three {text(QStringLiteral("c")), text(QStringLiteral("b")), text(QStringLiteral("a"))};
    TrayMenu::Context c = trayContext(three);
    // A limit above the number of clipboards shows all three without padding; the limit of 2
    // further down drops the oldest.
    c.menuCount = 10;
    TrayMenu::Model model = TrayMenu::build(c);
    EXPECT_EQ(titles(clipboardEntries(model)), QStringLiteral("c>|b>|a>"));
    for (int i = 0; i < 3; ++i) {
        const MenuEntry &entry = model.entries.at(model.firstClipboardIndex + i);
        EXPECT_EQ(entry.command, TrayMenu::kChooseClipboard);
        EXPECT_EQ(entry.index, i);
        EXPECT_EQ(entry.children.first().index, i) << "the submenu acts on its own clipboard";
    }
    c.menuCount = 2;
    EXPECT_EQ(titles(clipboardEntries(TrayMenu::build(c))), QStringLiteral("c>|b>"));
}

TEST(TrayMenu, AnEmptySetLeavesOnlyTheFixedEntriesWithTheSetCommandsOff)
{
    const QList<ClipboardEntry> none;
    const TrayMenu::Model model = TrayMenu::build(trayContext(none));
    EXPECT_TRUE(clipboardEntries(model).isEmpty());
    // These commands stay visible but disabled, so the menu keeps its shape when the set is empty.
    // Their index is -1 because they act on the set and not on one clipboard.
    for (const auto &title : {Names::DeleteAllClipboards, Names::DeleteUnlockedClipboards, Names::LockAllClipboards,
             Names::UnlockAllClipboards, Names::GoToAllUrls}) {
        const MenuEntry *entry = MenuEntry::find(model.entries, QString(title));
        ASSERT_NE(entry, nullptr) << title.data();
        EXPECT_FALSE(entry->enabled) << title.data();
        EXPECT_EQ(entry->index, -1) << title.data();
    }
    EXPECT_TRUE(entryTitled(model.entries, TrayMenu::kShowGrid).enabled);
    EXPECT_TRUE(entryTitled(model.entries, TrayMenu::kQuit).enabled);
}

TEST(TrayMenu, SetCommandsFollowTheLockedAndUrlClipboards)
{
    // With everything locked there is nothing left to delete or to lock, and unlocking is the one
    // lock command that makes sense. Neither entry is a URL, so that command is off too.
    const QList<ClipboardEntry> allLocked {text(QStringLiteral("a"), 4, true), text(QStringLiteral("b"), 4, true)};
    TrayMenu::Model model = TrayMenu::build(trayContext(allLocked));
    EXPECT_FALSE(entryTitled(model.entries, QString(Names::DeleteUnlockedClipboards)).enabled);
    EXPECT_FALSE(entryTitled(model.entries, QString(Names::LockAllClipboards)).enabled);
    EXPECT_TRUE(entryTitled(model.entries, QString(Names::UnlockAllClipboards)).enabled);
    EXPECT_FALSE(entryTitled(model.entries, QString(Names::GoToAllUrls)).enabled);

    // One unlocked entry of match type 8, the type that gets "Go To URL" in the function menu,
    // reverses the last two results.
    const QList<ClipboardEntry> withUrl {text(QStringLiteral("https://example.com"), 8)};
    model = TrayMenu::build(trayContext(withUrl));
    EXPECT_TRUE(entryTitled(model.entries, QString(Names::GoToAllUrls)).enabled);
    EXPECT_FALSE(entryTitled(model.entries, QString(Names::UnlockAllClipboards)).enabled);
}

TEST(TrayMenu, TitlesFitTheMenuSize)
{
    const QString sixty(60, QLatin1Char('x'));
    // Size 0 gives one line: outer white space goes, inner line breaks become spaces, and the 61st
    // character is cut off. Sizes 1 and 2 keep three and six lines, so of seven lines the first
    // loses four and the second loses one. Size 3 keeps all seven and also leaves a line of 120
    // characters whole, which is why the check after the loop sets an upper bound for a very long
    // text.
    const struct
    {
        QString text;
        int menuSize;
        QString title;
    } cases[] = {
        {sixty, 0, sixty},
        {sixty + QLatin1Char('y'), 0, sixty},
        {QStringLiteral("  \n padded \t\n"), 0, QStringLiteral("padded")},
        {QStringLiteral("one\ntwo"), 0, QStringLiteral("one two")},
        {QStringLiteral("1\n2\n3\n4\n5\n6\n7"), 1, QStringLiteral("1\n2\n3")},
        {QStringLiteral("1\n2\n3\n4\n5\n6\n7"), 2, QStringLiteral("1\n2\n3\n4\n5\n6")},
        {QStringLiteral("1\n2\n3\n4\n5\n6\n7"), 3, QStringLiteral("1\n2\n3\n4\n5\n6\n7")},
        {sixty + sixty, 3, sixty + sixty},
    };
    for (const auto &test : cases)
        EXPECT_EQ(TrayMenu::titleForText(test.text, test.menuSize), test.title) << test.text.toStdString();
    // A clipboard of megabytes still makes an entry a screen can hold.
    EXPECT_LE(TrayMenu::titleForText(QString(1'000'000, QLatin1Char('z')), 3).size(), 2000);
}

TEST(TrayMenu, SeparatedEntriesMapBackToTheirClipboard)
{
    const QList<ClipboardEntry> three {text(QStringLiteral("c")), text(QStringLiteral("b")), text(QStringLiteral("a"))};
    for (const int menuSize : {0, 1, 2, 3}) {
        TrayMenu::Context c = trayContext(three);
        c.menuSize = menuSize;
        const TrayMenu::Model model = TrayMenu::build(c);
        // Size 0 lists the clipboards directly one after another. The other sizes put a separator
        // between them, so clipboard i is found 2 * i entries after the first.
        const int step = menuSize == 0 ? 1 : 2;
        for (int i = 0; i < 3; ++i) {
            const int at = model.firstClipboardIndex + step * i;
            ASSERT_LT(at, model.entries.size());
            EXPECT_EQ(model.entries.at(at).index, i) << menuSize;
            // The way back from menu position to clipboard must undo the same step: at size 1 the
            // third clipboard sits four entries after the first and must give 2 again.
            EXPECT_EQ(TrayMenu::clipboardsIndexForMenuIndex(model, menuSize, at), i) << menuSize;
        }
        // Separators stand between clipboards and not after the last: three clipboards make 2 * 2
        // + 1 = 5 entries, or 3 at size 0.
        EXPECT_EQ(model.entries.size(), model.firstClipboardIndex + step * 2 + 1) << menuSize;
        // The entry just before the first clipboard belongs to the fixed part, so it maps to none.
        EXPECT_EQ(TrayMenu::clipboardsIndexForMenuIndex(model, menuSize, model.firstClipboardIndex - 1), -1);
    }
}

TEST(TrayMenu, PicturesAreScaledToTheMenuSizeAndLabelsLead)
{
    // At 300 pixels this picture is higher than the limit of every menu size, so it is scaled down
    // in all four rounds.
    ClipboardEntry tall(png(40, 300));
    tall.setMatchType(0);
    ClipboardEntry small(png(10, 10));
    small.setMatchType(0);
    small.setLabel(QStringLiteral("logo"));
    ClipboardEntry labelled = text(QStringLiteral("body"));
    labelled.setLabel(QStringLiteral("note"));
    const QList<ClipboardEntry> clipboards {tall, small, labelled};
    // Pairs each menu size with the greatest height of a picture at that size.
    for (const auto &[menuSize, height] : {std::pair {0, 32}, {1, 48}, {2, 64}, {3, 256}}) {
        TrayMenu::Context c = trayContext(clipboards);
        c.menuSize = menuSize;
        const QList<MenuEntry> entries = clipboardEntries(TrayMenu::build(c));
        const int step = menuSize == 0 ? 1 : 2;
        EXPECT_EQ(entries.at(0).image.height(), height) << menuSize;
        // The width follows in proportion and is rounded: a height of 32 gives 40 * 32 / 300 =
        // 4.27, so 4, and a height of 64 gives 8.53, so 9.
        EXPECT_EQ(entries.at(0).image.width(), qRound(40.0 * height / 300)) << menuSize;
        EXPECT_EQ(entries.at(step).image.size(), QSize(10, 10)) << "a small picture keeps its size";
        // A picture says what it is beside its label; the label is drawn in its colours.
        EXPECT_EQ(entries.at(step).title, QStringLiteral(" logo Picture"));
        // The label is also kept apart from the title, so the part to be coloured can be found
        // without taking the title to pieces.
        EXPECT_EQ(entries.at(step).label, QStringLiteral("logo"));
        EXPECT_EQ(entries.at(2 * step).title, QStringLiteral(" note body"));
        EXPECT_EQ(entries.at(2 * step).label, QStringLiteral("note"));
        // The submenu belongs to a picture, whose menu starts with a single "Paste" and not with
        // the text variants.
        EXPECT_EQ(titles(entries.at(0).children).section(QLatin1Char('|'), 0, 0), QStringLiteral("Paste"));
    }
}

TEST(TrayMenu, TheCurrentSetEntryAndTheModalCase)
{
    const QList<ClipboardEntry> one {text(QStringLiteral("a"))};
    TrayMenu::Context c = trayContext(one);
    // Set on purpose while Main is the current set: the lock entry must stay disabled and
    // unchecked despite this flag.
    c.currentSetLocked = true;
    TrayMenu::Model model = TrayMenu::build(c);
    // The second code point asks for the plain text form of the arrow, not the emoji. It is part
    // of the title, so a search without it would find nothing.
    const QString arrow = QStringLiteral("\u2B07\uFE0E");
    const MenuEntry *set = MenuEntry::find(model.entries, QStringLiteral("   %1 Clipboards %1").arg(arrow));
    ASSERT_NE(set, nullptr) << "one set: the entry says Clipboards";
    const MenuEntry *lock = MenuEntry::find(set->children, QStringLiteral("Lock Clipboard Set"));
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->enabled) << "Main never locks";
    EXPECT_FALSE(lock->checked);

    c.setNames = {QStringLiteral("Main"), QStringLiteral("Work")};
    c.currentSetName = QStringLiteral("Work");
    model = TrayMenu::build(c);
    // The pointer has to be looked up again, since assigning the new model replaced the entries
    // the old one pointed into.
    set = MenuEntry::find(model.entries, TrayMenu::currentSetTitle(QStringLiteral("Work")));
    ASSERT_NE(set, nullptr);
    // This order fixes the child numbers used below: 0 and 1 are the sets, 2 is the separator, 3
    // and 4 switch, and 5 is the lock.
    EXPECT_EQ(titles(set->children),
        QStringLiteral("Main|Work|-|Switch to Next Set|Switch to Previous Set|"
                       "Lock Clipboard Set|Edit Clipboard Sets..."));
    EXPECT_TRUE(set->children.at(1).checked);
    EXPECT_EQ(set->children.at(0).command, TrayMenu::kSwitchSetPrefix + QStringLiteral("Main"));
    EXPECT_EQ(set->children.at(3).command, TrayMenu::kSwitchToNextSet);
    EXPECT_EQ(set->children.at(4).command, TrayMenu::kSwitchToPreviousSet);
    // A locked set other than Main keeps its lock entry enabled, so that it can be unlocked again.
    EXPECT_TRUE(set->children.at(5).enabled);
    EXPECT_TRUE(set->children.at(5).checked);

    // When clipboards are not saved the entry for the current set is missing altogether, not just
    // disabled.
    c.saveClipboards = false;
    EXPECT_EQ(MenuEntry::find(TrayMenu::build(c).entries, TrayMenu::currentSetTitle(QStringLiteral("Work"))), nullptr);

    // This outweighs all other fields: even the fixed entries, which an empty set still shows, are
    // gone.
    c.runningModal = true;
    EXPECT_TRUE(TrayMenu::build(c).entries.isEmpty()) << "a modal window of ours: the menu opens empty";
}

} // namespace
