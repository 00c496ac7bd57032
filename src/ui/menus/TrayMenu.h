#pragma once

#include "core/records/ClipboardEntry.h"
#include "ui/menus/FunctionMenu.h"
#include "ui/menus/MenuEntry.h"

#include <QList>
#include <QStringList>

namespace quillbox {

/// What the tray menu holds, rebuilt each time it opens: the fixed entries,
/// the current set's entry, then one entry per clipboard of the current set,
/// newest first, each with its function menu. Choosing a clipboard entry
/// pastes it; its submenu's entries run their function on it.
///
/// Plain data, so tests read the menu without showing it.
class TrayMenu
{
public:
    /// Commands of the owner, the entries that are no clipboard function.
    static const QString kShowGrid; ///< "Display Clipboard Grid"
    static const QString kOpenPreferences; ///< "Open Preferences"
    static const QString kSearch; ///< "Search Clipboards..."
    /// "Search Again In Another Set", with the grid search field's text.
    static const QString kSearchAgain;
    static const QString kNewNote; ///< "New Note...", the note window
    static const QString kQuit;
    static const QString kHelp; ///< opens the help book at the tray menu's page
    static const QString kEmailTheAuthor; ///< the debugging report
    static const QString kToggleDeleteMode;
    /// Followed by the size, 0 to 3.
    static const QString kMenuSizePrefix;
    /// Followed by the set's name.
    static const QString kSwitchSetPrefix;
    static const QString kSwitchToNextSet;
    static const QString kSwitchToPreviousSet;
    static const QString kToggleSetLock;
    static const QString kEditSets; ///< opens the sets editor
    /// A clipboard entry: choosing it pastes with the function its modifiers choose.
    static const QString kChooseClipboard;
    static const QString kUnknownClipboardType; ///< "<<Unknown Clipboard Type>>"

    struct Context
    {
        const QList<ClipboardEntry> *clipboards = nullptr;
        int menuCount = 99;
        /// 0 one line of at most 60 characters; 1 three lines; 2 six lines; 3 the whole text.
        int menuSize = 0;
        bool deleteMode = false;
        /// The grid's search field holds a text.
        bool searchText = false;
        bool saveClipboards = true;
        QStringList setNames;
        QString currentSetName;
        bool currentSetLocked = false;
        /// A window of ours runs modally: the menu opens empty.
        bool runningModal = false;
        /// The parts of every clipboard's function menu that do not depend on the clipboard.
        FunctionMenu::Context functions;
    };

    struct Model
    {
        QList<MenuEntry> entries;
        /// Position in entries of the first clipboard entry.
        int firstClipboardIndex = 0;
        /// Height in pixels of the tallest picture an entry may show.
        int itemHeight = 32;
    };

    [[nodiscard]] static Model build(const Context &context);
    /// The menu of an icon shown only for the suspend hotkey: the program's
    /// actions, no clipboards; empty while a window of ours runs modally.
    [[nodiscard]] static Model buildActions(bool runningModal);
    /// The picture height for a menu size: 48, 64 and 256 for 1 to 3, else 32.
    [[nodiscard]] static int itemHeightForMenuSize(int menuSize);
    /// The clipboard position of the entry at \a menuIndex (separators
    /// between clipboards count for sizes above 0); -1 before the clipboards.
    [[nodiscard]] static int clipboardsIndexForMenuIndex(const Model &model, int menuSize, int menuIndex);
    /// A clipboard's title as the menu shows it at \a menuSize.
    [[nodiscard]] static QString titleForText(const QString &text, int menuSize);
    /// What a picture's entry says beside it at \a menuSize: the text that
    /// came with it (the names of copied files), else "Picture" or "Files".
    [[nodiscard]] static QString pictureTitle(const ClipboardEntry &clipboard, int menuSize);
    /// The current set's entry title.
    [[nodiscard]] static QString currentSetTitle(const QString &name);
};

} // namespace quillbox
