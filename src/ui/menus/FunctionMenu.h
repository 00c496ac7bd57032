#pragma once

#include "ui/menus/MenuEntry.h"

#include <QSet>
#include <QStringList>

namespace quillbox {

/// The menu of the functions that fit one clipboard: a grid cell's right
/// click and each clipboard's submenu in the tray menu. Every entry's
/// function is a name the dispatcher understands.
class FunctionMenu
{
public:
    struct Context
    {
        int matchType = 0;
        bool locked = false;
        /// The clipboard's position in the current set.
        int index = -1;
        /// The clipboard's identity and its set, which every entry carries.
        quint64 clipboard = 0;
        QString set;
        /// The menu of a grid cell: in select mode it only says that the
        /// grid's functions act on the selection.
        bool forGrid = false;
        bool forSearch = false;
        bool selectMode = false;
        /// Locked clipboards of the set, and the set's capacity ("saveCount").
        int lockedCount = 0;
        int capacity = 99;
        /// Whether the web and the shortening service look reachable.
        bool webAvailable = false;
        bool shortenerAvailable = false;
        /// The sets other than the current one, for the move and copy submenus.
        QStringList otherSets;
        /// Functions whose window the program does not have: left out, so no
        /// entry promises what nothing does.
        QSet<QString> unavailable;
    };

    static const QString kSelectModeNote;
    static const QString kMoveToSetTitle;
    static const QString kCopyToSetTitle;

    [[nodiscard]] static QList<MenuEntry> build(const Context &context);
};

} // namespace quillbox
