/*
 * Lists the functions that fit one clipboard as plain MenuEntry values, working only from the
 * Context passed in. The match type decides the pasting functions, which come first; editing,
 * locking, printing and exporting follow, and submenus for the other sets close the list. A search
 * context leaves out what changes or copies the clipboard. Entries for functions carry the
 * clipboard's index, identity and set, so the clipboard can be found again once one is chosen.
 */
#include "ui/menus/FunctionMenu.h"

#include "core/functions/FunctionNames.h"

namespace quillbox {

namespace Names = FunctionNames;

const QString FunctionMenu::kSelectModeNote = QStringLiteral("(Can operate only on selected clipboards.)");
const QString FunctionMenu::kMoveToSetTitle = QStringLiteral("Move To Clipboard Set");
const QString FunctionMenu::kCopyToSetTitle = QStringLiteral("Copy To Clipboard Set");

namespace {

// The order of the list is the order in the menu. An unknown match type yields no pasting
// function, so such a menu starts with the functions that follow.
QList<QLatin1StringView> pasteFunctionsFor(int matchType, const FunctionMenu::Context &c)
{
    QList<QLatin1StringView> text {Names::PasteAsIs, Names::PasteAsUnformattedText, Names::TypeAsUnformattedText};
    switch (matchType) {
    case -2:
    case -1:
    case 0:
        return {Names::Paste};
    case 1:
        return text + QList<QLatin1StringView> {Names::PasteAsSeparateFields, Names::PasteDigitsTogether};
    case 2:
        return text + QList<QLatin1StringView> {Names::PasteAsSeparateFields, Names::PasteFieldsTogether};
    case 3:
        return text + QList<QLatin1StringView> {Names::PasteAsSeparateWords};
    case 4:
    case 7:
        return text;
    case 5:
    case 6:
        return text + QList<QLatin1StringView> {Names::PasteAsAddress};
    case 8: {
        QList<QLatin1StringView> url;
        if (c.webAvailable)
            url.append(Names::GoToUrl);
        if (c.shortenerAvailable)
            url.append(Names::PasteAsTinyUrl);
        return url + text;
    }
    default:
        return {};
    }
}

// The lock entry's function. One place always stays unlocked for the next copy.
QLatin1StringView lockFunction(const FunctionMenu::Context &c)
{
    if (c.locked)
        return Names::Unlock;
    // With a capacity of 99, an unlocked clipboard can be locked while up to 97 others are; at 98
    // the answer changes to the name that build shows disabled.
    return c.lockedCount < c.capacity - 1 ? Names::Lock : Names::CannotLockAllClipboards;
}

} // namespace

QList<MenuEntry> FunctionMenu::build(const Context &c)
{
    if (c.forGrid && c.selectMode)
        return {MenuEntry::note(kSelectModeNote)};

    QList<MenuEntry> entries;
    const auto entry = [&c](const QString &title) {
        MenuEntry made = MenuEntry::functionEntry(title, c.index);
        made.clipboard = c.clipboard;
        made.set = c.set;
        return made;
    };
    const auto add = [&](QLatin1StringView name) {
        if (!c.unavailable.contains(QString(name)))
            entries.append(entry(QString(name)));
    };
    for (const QLatin1StringView name : pasteFunctionsFor(c.matchType, c))
        add(name);
    if (!c.forSearch && (c.matchType == 5 || c.matchType == 6 || c.matchType == 7))
        add(Names::CreateMultipleClipboards);

    if (!c.forSearch) {
        add(Names::MakeACopy);
        add(Names::Edit);
        const QLatin1StringView lock = lockFunction(c);
        add(lock);
        if (lock == Names::CannotLockAllClipboards && !entries.isEmpty())
            entries.last().enabled = false;
        add(Names::Delete);
    }
    add(Names::Print);
    add(Names::Export);

    if (!c.forSearch && !c.otherSets.isEmpty()) {
        QList<MenuEntry> move;
        QList<MenuEntry> copy;
        for (const QString &set : c.otherSets) {
            // The title is the bare set name while the function is the prefix plus that name; the
            // entry's own set stays the source set. Appending copies the entry, so changing its
            // function afterwards leaves the move list alone.
            MenuEntry to = entry(set);
            to.function = QString(Names::MoveToClipboardSet) + set;
            move.append(to);
            to.function = QString(Names::CopyToClipboardSet) + set;
            copy.append(to);
        }
        entries.append(MenuEntry::submenu(kMoveToSetTitle, move));
        entries.append(MenuEntry::submenu(kCopyToSetTitle, copy));
    }
    return entries;
}

} // namespace quillbox
