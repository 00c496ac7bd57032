/*
 * Turns a snapshot of clipboards, sets and options into a list of MenuEntry values with nested
 * submenus. The full build appends the fixed commands, the functions on the whole set, the options
 * and, if sets are in use, the current set's submenu; it then records where the clipboards start
 * and adds one entry for each listed clipboard, with a submenu from FunctionMenu. Above menu size
 * 0 separators stand between clipboards, and clipboardsIndexForMenuIndex relies on that spacing,
 * so the two must change together. Nothing is run here: entries only carry the strings and
 * identities their owner acts on.
 */
#include "ui/menus/TrayMenu.h"

#include "core/functions/FunctionNames.h"
#include "ui/grid/PasteItem.h"

#include <algorithm>

namespace quillbox {

namespace Names = FunctionNames;

const QString TrayMenu::kShowGrid = QStringLiteral("Display Clipboard Grid");
const QString TrayMenu::kOpenPreferences = QStringLiteral("Open Preferences");
const QString TrayMenu::kSearch = QStringLiteral("Search Clipboards...");
const QString TrayMenu::kSearchAgain = QStringLiteral("Search Again In Another Set");
const QString TrayMenu::kNewNote = QStringLiteral("New Note...");
const QString TrayMenu::kQuit = QStringLiteral("Quit");
const QString TrayMenu::kHelp = QStringLiteral("Quillbox Help");
const QString TrayMenu::kEmailTheAuthor = QStringLiteral("Send Debugging Information\u2026");
const QString TrayMenu::kToggleDeleteMode = QStringLiteral("toggleDeleteMode");
const QString TrayMenu::kMenuSizePrefix = QStringLiteral("menuSize:");
const QString TrayMenu::kSwitchSetPrefix = QStringLiteral("switchSet:");
const QString TrayMenu::kSwitchToNextSet = QStringLiteral("switchToNextSet");
const QString TrayMenu::kSwitchToPreviousSet = QStringLiteral("switchToPreviousSet");
const QString TrayMenu::kToggleSetLock = QStringLiteral("toggleSetLock");
const QString TrayMenu::kEditSets = QStringLiteral("editSets");

const QString TrayMenu::kChooseClipboard = QStringLiteral("chooseClipboard");
const QString TrayMenu::kUnknownClipboardType = QStringLiteral("<<Unknown Clipboard Type>>");

namespace {

constexpr int kOneLineLength = 60;
// "The whole text" of a clipboard of megabytes would make a menu entry no
// screen holds and that takes seconds to lay out: it stops here.
constexpr int kWholeTextLength = 2000;
// Applies together with the length limit; whichever is reached first ends the title.
constexpr int kWholeTextLines = 40;

const QString kOptionsTitle = QStringLiteral("Options");
const QString kDeleteAfterPastingTitle = QStringLiteral("Delete After Pasting");
const QString kMenuSizeTitle = QStringLiteral("Menu Size");
const QString kLockSetTitle = QStringLiteral("Lock Clipboard Set");

QString labelPrefix(const ClipboardEntry &entry)
{
    return entry.hasLabel() ? QStringLiteral(" %1 ").arg(entry.label()) : QString();
}

} // namespace

QString TrayMenu::pictureTitle(const ClipboardEntry &clipboard, int menuSize)
{
    // A picture alone says little in a list: the names of copied files, or
    // the address a browser gave with a picture, go beside it.
    QString text = clipboard.textRepresentation().value_or(QString());
    // The pair goes first: replacing single carriage returns before it would turn each pair into
    // two line ends, and the blank line would use up one of the few lines a title has.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Text of nothing but white space counts as none, so the entry never ends up with a blank
    // title here.
    if (!text.trimmed().isEmpty())
        return titleForText(text, menuSize);
    return clipboard.matchType() == -2 ? QStringLiteral("Files") : QStringLiteral("Picture");
}

int TrayMenu::itemHeightForMenuSize(int menuSize)
{
    switch (menuSize) {
    case 1:
        return 48;
    case 2:
        return 64;
    case 3:
        return 256;
    default:
        return 32;
    }
}

QString TrayMenu::currentSetTitle(const QString &name)
{
    // U+FE0E asks for the plain text form of the arrow instead of a coloured emoji.
    const QString arrow = QStringLiteral("\u2B07\uFE0E");
    // Both arguments go in with one call, so a set name that itself contains "%1" is shown as it
    // is.
    return QStringLiteral("   %1 %2 %1").arg(arrow, name);
}

QString TrayMenu::titleForText(const QString &text, int menuSize)
{
    // Trimming comes before any cut, so leading blank lines don't use up the characters or lines
    // allowed.
    const QString trimmed = text.trimmed();
    if (menuSize == 0) {
        QString line = trimmed.left(kOneLineLength + 1);
        // Line ends would break the one line in two.
        for (QChar &c : line) {
            // Each character is swapped for one blank, which keeps the length; a carriage return
            // with a line feed becomes two blanks.
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar(0x2028))
                c = QLatin1Char(' ');
        }
        return line.size() > kOneLineLength ? line.left(kOneLineLength) : line;
    }
    const int lines = menuSize == 1 ? 3 : menuSize == 2 ? 6 : kWholeTextLines;
    // Cutting before the split keeps the work small for a clipboard of megabytes, since only the
    // first 2000 characters are divided into lines. At size 1, four short lines come out as the
    // first three.
    const QString head = trimmed.left(kWholeTextLength);
    QStringList kept = head.split(QLatin1Char('\n')).mid(0, lines);
    for (QString &line : kept)
        line = line.trimmed();
    return kept.join(QLatin1Char('\n'));
}

int TrayMenu::clipboardsIndexForMenuIndex(const Model &model, int menuSize, int menuIndex)
{
    if (menuIndex < model.firstClipboardIndex)
        return -1;
    const int offset = menuIndex - model.firstClipboardIndex;
    // With the first clipboard at 18 and a size above 0, clipboards sit at 18, 20 and 22: index 20
    // gives 2 / 2 = 1, and the separator at 21 gives 3 / 2 = 1, the clipboard above it. The result
    // isn't compared with the number of clipboards.
    return menuSize != 0 ? offset / 2 : offset;
}

TrayMenu::Model TrayMenu::buildActions(bool runningModal)
{
    Model model;
    if (runningModal)
        return model;
    model.entries = {MenuEntry::commandEntry(kShowGrid, kShowGrid),
        MenuEntry::commandEntry(kOpenPreferences, kOpenPreferences), MenuEntry::commandEntry(kSearch, kSearch),
        MenuEntry::commandEntry(kNewNote, kNewNote), MenuEntry::separator(), MenuEntry::commandEntry(kHelp, kHelp),
        MenuEntry::commandEntry(kQuit, kQuit)};
    // With no clipboards the first index is the length of the list, so every entry lies before it
    // and maps to -1.
    model.firstClipboardIndex = static_cast<int>(model.entries.size());
    return model;
}

TrayMenu::Model TrayMenu::build(const Context &c)
{
    Model model;
    // Set before the early return, so even the empty menu of a modal window has a valid picture
    // height.
    model.itemHeight = itemHeightForMenuSize(c.menuSize);
    if (c.runningModal)
        return model;

    // Stands in for a null list. It is static because the reference below must stay valid for the
    // whole build.
    static const QList<ClipboardEntry> none;
    const QList<ClipboardEntry> &clipboards = c.clipboards ? *c.clipboards : none;
    const int count = static_cast<int>(clipboards.size());
    // Counted over the whole set, not just the clipboards the menu lists, because the set
    // functions and the lock limit concern all of them.
    const int locked = static_cast<int>(
        std::count_if(clipboards.cbegin(), clipboards.cend(), [](const ClipboardEntry &e) { return e.isLocked(); }));
    const bool anyUrl =
        std::any_of(clipboards.cbegin(), clipboards.cend(), [](const ClipboardEntry &e) { return e.matchType() == 8; });

    QList<MenuEntry> &entries = model.entries;
    entries.append(MenuEntry::commandEntry(kShowGrid, kShowGrid));
    entries.append(MenuEntry::commandEntry(kOpenPreferences, kOpenPreferences));
    entries.append(MenuEntry::commandEntry(kSearch, kSearch));
    MenuEntry searchAgain = MenuEntry::commandEntry(kSearchAgain, kSearchAgain);
    // Needs a text to search for and a second set to search in.
    searchAgain.enabled = c.searchText && c.setNames.size() >= 2;
    entries.append(searchAgain);
    entries.append(MenuEntry::commandEntry(kNewNote, kNewNote));
    entries.append(MenuEntry::separator());
    // Index -1 because these act on a whole set; the set's name goes along so that the function
    // can still be tied to the set the menu was built for.
    const auto setFunction = [&](QLatin1StringView name, bool enabled) {
        MenuEntry entry = MenuEntry::functionEntry(QString(name), -1);
        entry.set = c.currentSetName;
        entry.enabled = enabled;
        entries.append(entry);
    };
    // Functions that can't do anything are disabled, not left out. With 5 clipboards all locked,
    // deleting all and unlocking all stay enabled while deleting unlocked ones and locking all
    // don't; with none, all five are disabled.
    setFunction(Names::DeleteAllClipboards, count > 0);
    setFunction(Names::DeleteUnlockedClipboards, count > 0 && locked < count);
    setFunction(Names::LockAllClipboards, count > locked);
    setFunction(Names::UnlockAllClipboards, count > 0 && locked > 0);
    setFunction(Names::GoToAllUrls, anyUrl);
    entries.append(MenuEntry::separator());

    MenuEntry deleteAfterPasting = MenuEntry::commandEntry(kDeleteAfterPastingTitle, kToggleDeleteMode);
    deleteAfterPasting.checkable = true;
    deleteAfterPasting.checked = c.deleteMode;
    QList<MenuEntry> sizes;
    const QString sizeTitles[] = {QStringLiteral("One Line"), QStringLiteral("Three Lines"),
        QStringLiteral("Six Lines"), QStringLiteral("Whole Text")};
    // The position of a title is its menu size, so the order of the titles matters: "Six Lines" is
    // 2 and gives the command "menuSize:2".
    for (int size = 0; size < 4; ++size) {
        MenuEntry entry = MenuEntry::commandEntry(sizeTitles[size], kMenuSizePrefix + QString::number(size));
        entry.checkable = true;
        entry.checked = size == c.menuSize;
        sizes.append(entry);
    }
    entries.append(MenuEntry::submenu(kOptionsTitle, {deleteAfterPasting, MenuEntry::submenu(kMenuSizeTitle, sizes)}));
    entries.append(MenuEntry::commandEntry(kHelp, kHelp));
    entries.append(MenuEntry::commandEntry(kEmailTheAuthor, kEmailTheAuthor));
    entries.append(MenuEntry::commandEntry(kQuit, kQuit));

    // Without saved clipboards or a current set name the whole submenu is missing, which moves
    // everything after it up by one.
    if (c.saveClipboards && !c.currentSetName.isEmpty()) {
        QList<MenuEntry> sets;
        for (const QString &name : c.setNames) {
            MenuEntry entry = MenuEntry::commandEntry(name, kSwitchSetPrefix + name);
            entry.checkable = true;
            entry.checked = name == c.currentSetName;
            sets.append(entry);
        }
        sets.append(MenuEntry::separator());
        if (c.setNames.size() >= 2) {
            sets.append(MenuEntry::commandEntry(QStringLiteral("Switch to Next Set"), kSwitchToNextSet));
            sets.append(MenuEntry::commandEntry(QStringLiteral("Switch to Previous Set"), kSwitchToPreviousSet));
        }
        MenuEntry lock = MenuEntry::commandEntry(kLockSetTitle, kToggleSetLock);
        lock.set = c.currentSetName;
        lock.checkable = true;
        // "Main" never locks.
        lock.enabled = c.currentSetName != QLatin1String("Main");
        // Tied to enabled, so "Main" shows no check mark even if the context says it is locked.
        lock.checked = lock.enabled && c.currentSetLocked;
        sets.append(lock);
        sets.append(MenuEntry::commandEntry(QStringLiteral("Edit Clipboard Sets..."), kEditSets));
        // With a single set its name is replaced by a general word; the commands inside still use
        // the real name.
        const QString shown = c.setNames.size() < 2 ? QStringLiteral("Clipboards") : c.currentSetName;
        entries.append(MenuEntry::submenu(currentSetTitle(shown), sets));
    }

    entries.append(MenuEntry::separator());
    // Taken after the last fixed entry and its separator, as their number varies: 18 with the
    // current set's submenu, 17 without it.
    model.firstClipboardIndex = static_cast<int>(entries.size());

    // A negative count lists nothing, and a count of 99 with 12 clipboards lists 12.
    const int listed = std::min(std::max(c.menuCount, 0), count);
    for (int i = 0; i < listed; ++i) {
        const ClipboardEntry &clipboard = clipboards.at(i);
        // A fresh copy for each clipboard: the shared parts, such as capacity, other sets and
        // unavailable functions, stay, and the fields below are overwritten. As forGrid is false,
        // a select mode in the context has no effect.
        FunctionMenu::Context functions = c.functions;
        functions.matchType = clipboard.matchType();
        functions.locked = clipboard.isLocked();
        functions.index = i;
        functions.clipboard = clipboard.identity();
        functions.set = c.currentSetName;
        functions.forGrid = false;
        functions.forSearch = false;
        functions.lockedCount = locked;

        // The title is still empty; one of the three branches below fills it in.
        MenuEntry entry = MenuEntry::submenu(QString(), FunctionMenu::build(functions));
        entry.command = kChooseClipboard;
        entry.index = i;
        entry.clipboard = clipboard.identity();
        entry.set = c.currentSetName;
        // Checkable only when locked, so an unlocked clipboard has no empty check box beside it.
        entry.checkable = clipboard.isLocked();
        entry.checked = clipboard.isLocked();
        const QString prefix = labelPrefix(clipboard);
        entry.label = clipboard.label();
        entry.mark = PasteItem::recognitionMarkForMatchType(clipboard.matchType());
        // Only match types of 0 and below are tried as pictures, and the pointer is null as well
        // if the shown item holds something other than bytes.
        const auto *bytes = clipboard.matchType() > 0 ? nullptr : std::get_if<QByteArray>(&clipboard.displayItem());
        if (bytes) {
            QImage image = QImage::fromData(*bytes);
            // Pictures only shrink, with the width in proportion: 512 by 256 becomes 64 by 32 at
            // size 0. Bytes that don't decode give a null image of height 0, which skips this and
            // leaves an entry with a title only.
            if (image.height() > model.itemHeight)
                image = image.scaledToHeight(model.itemHeight, Qt::SmoothTransformation);
            entry.image = image;
            entry.title = prefix + pictureTitle(clipboard, c.menuSize);
        } else if (clipboard.matchType() > 0 || !clipboard.shownText().isEmpty()) {
            entry.title = prefix + titleForText(clipboard.shownText(), c.menuSize);
        } else {
            entry.title = prefix + kUnknownClipboardType;
            // The submenu built above offered the single paste function of types 0 and below. Type
            // 4 offers the three text functions instead, so the children have to be built again.
            functions.matchType = 4;
            entry.children = FunctionMenu::build(functions);
        }
        // Placed before every clipboard but the first, so none trails at the end and clipboard i
        // sits at firstClipboardIndex + 2 * i.
        if (c.menuSize != 0 && i > 0)
            entries.append(MenuEntry::separator());
        entries.append(entry);
    }
    return model;
}

} // namespace quillbox
