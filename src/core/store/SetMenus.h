#pragma once

#include "core/store/SetMenuEntry.h"

#include <QList>
#include <QString>

namespace quillbox {

struct SetsInfo;

/// The menus that list the sets, as plain data. Fixed items that belong to
/// the interface (the tail of the grid's sets menu, the first item of the
/// note pop-up) are the widgets' to add around these entries.
struct SetMenus
{
    static const QString kClipboardsTitle; ///< "Clipboards"
    static const QString kNotSpecifiedTitle; ///< "Not Specified"

    /// One per set with two or more sets, the current one checked; empty
    /// with a single set (the grid then shows only its fixed item).
    QList<SetMenuEntry> gridClipboardSetsMenu;
    /// One per set; with a single set the one entry "Clipboards". The
    /// current set's entry is checked (the pop-up selects it).
    QList<SetMenuEntry> titleBarSetsPopup;
    /// One per set, after the pop-up's fixed first item.
    QList<SetMenuEntry> noteSetPopup;
    /// Every set except the current one.
    QList<SetMenuEntry> gMoveToSetMenu;
    QList<SetMenuEntry> gCopyToSetMenu;
    /// "Not Specified" then one per set; "Clipboards" alone with one set.
    QList<SetMenuEntry> gApplicationSpecificPreferencesSetMenu;
    /// The status menu's current-set item: the current set's name, checked
    /// when the set is locked, disabled for "Main" (which never locks).
    SetMenuEntry statusCurrentSet;

    [[nodiscard]] static SetMenus build(const SetsInfo &info, const QString &currentName, bool currentIsLocked);

    friend bool operator==(const SetMenus &, const SetMenus &) = default;
};

} // namespace quillbox
