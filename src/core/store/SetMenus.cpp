/*
 * Fills the menus in one pass over the sets, so the entries follow the order of the list. Once the
 * pass is done, the number of sets decides whether two of the menus get a fixed entry added or are
 * replaced by one.
 */
#include "core/store/SetMenus.h"

#include "core/store/SetsInfo.h"

namespace quillbox {

const QString SetMenus::kClipboardsTitle = QStringLiteral("Clipboards");
const QString SetMenus::kNotSpecifiedTitle = QStringLiteral("Not Specified");

SetMenus SetMenus::build(const SetsInfo &info, const QString &currentName, bool currentIsLocked)
{
    SetMenus menus;
    const bool several = info.sets.size() >= 2;
    for (const ClipboardSet &set : info.sets) {
        if (set.name.isEmpty())
            continue;
        const bool isCurrent = set.name == currentName;
        // The values are title, set name, checked and enabled; this unchecked entry serves the
        // menus that mark no current set.
        const SetMenuEntry entry {set.name, set.name, false, true};
        if (several)
            menus.gridClipboardSetsMenu.append({set.name, set.name, isCurrent, true});
        menus.titleBarSetsPopup.append({set.name, set.name, isCurrent, true});
        menus.noteSetPopup.append(entry);
        if (!isCurrent) {
            menus.gMoveToSetMenu.append(entry);
            menus.gCopyToSetMenu.append(entry);
        }
        menus.gApplicationSpecificPreferencesSetMenu.append(entry);
    }
    if (several) {
        menus.gApplicationSpecificPreferencesSetMenu.prepend({kNotSpecifiedTitle, QString(), false, true});
    } else {
        // Replaces what the loop filled in: with one set there is nothing to choose, and the empty
        // set name marks the entry as fixed.
        menus.gApplicationSpecificPreferencesSetMenu = {{kClipboardsTitle, QString(), false, true}};
        menus.titleBarSetsPopup = {{kClipboardsTitle, QString(), true, true}};
    }
    menus.statusCurrentSet = {currentName, currentName, currentIsLocked, currentName != SetsInfo::kMainSetName};
    return menus;
}

} // namespace quillbox
