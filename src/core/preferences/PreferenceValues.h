#pragma once

#include "core/preferences/PasteKeystrokeTable.h"
#include "core/preferences/PreferenceKeys.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace quillbox {

/// The working values of the settings, filled from the store at start-up
/// and each time the preferences window closes. Code that changes a setting
/// from a menu changes the value here; the controller's save operation
/// stores it. Members carry the names the rest of the program knows them by
/// (the start-up values are the member initialisers only where a reader has
/// not run yet).
struct PreferenceValues
{
    // Grid and modes.
    bool gridShowHelp = true;
    bool pasteMultiple = false;
    bool gDragMode = false;
    bool deleteMode = false;
    bool useFewestRows = false;
    bool useFewestColumns = false;
    bool pasteMultipleTab = false;
    int pasteMultipleShowTag = 6;
    int gridSize = 3;
    bool useClassicGridDisplay = false;
    bool allowMeToPositionGrid = false;
    bool displayGridNearCursor = false;
    bool gDisplayLargeHoverImages = false;
    /// The stored frame of the grid in normal mode (text form of a
    /// rectangle), empty when none is kept; placing the grid reads it.
    QString gridFrame;

    // Menu bar.
    int menuSize = 0;
    bool menuBarIcon = true;
    bool useGrayscaleIcon = false;
    bool useBlackIcon = true;
    bool useYellowIcon = false;
    int menuCount = 99;

    // Hotkeys: code -1 means no key; flags are classic modifier flags.
    bool hotKeyEnable = true;
    int hotKeyCode = -1;
    int hotKeyModifierFlags = 0;
    bool pHotKeyEnable = true;
    int pHotKeyCode = -1;
    int pHotKeyModifierFlags = 0;
    bool nHotKeyEnable = true;
    int nHotKeyCode = -1;
    int nHotKeyModifierFlags = 0;
    bool cHotKeyEnable = false;
    int cHotKeyCode = -1;
    int cHotKeyModifierFlags = 0;
    bool dHotKeyEnable = false;
    int dHotKeyCode = -1;
    int dHotKeyModifierFlags = 0;
    bool uHotKeyEnable = false;
    int uHotKeyCode = -1;
    int uHotKeyModifierFlags = 0;
    bool tHotKeyEnable = false;
    int tHotKeyCode = -1;
    int tHotKeyModifierFlags = 0;
    bool sHotKeyEnable = false;
    int sHotKeyCode = -1;
    int sHotKeyModifierFlags = 0;
    bool fHotKeyEnable = false;
    int fHotKeyCode = -1;
    int fHotKeyModifierFlags = 0;
    /// What the copy-and-append hotkey puts between the texts: 0 "\n",
    /// 1 "\n\n", 2 a space, anything else nothing.
    int cHotKeyInsert = 0;

    // Saving and capture.
    bool saveClipboards = false;
    int saveCount = 99;
    bool lockedOnly = false;
    bool dropbox = false;
    bool dontSaveLargerThan = false;
    /// The size limit in bytes (the store keeps kilobytes).
    qint64 largerThanSize = qint64(2048) * 1024;
    bool doNotEliminateDuplicatesOnCreateMultiple = false;
    /// Serve the clipboard again when the application that copied it quits.
    bool keepClipboardWhenApplicationQuits = true;

    // Pasting and clipboard order.
    bool pasteTextClipboardsAsUnformattedByDefault = false;
    bool typeTextClipboardsByDefault = false;
    bool goToURLClipboardsByDefault = false;
    double theTypeSpeed = 0.0;
    bool moveSelected = true;
    bool groupLockedEnd = true;
    bool groupLockedStart = false;
    bool confirmDeleteAll = false;
    bool confirmDeleteUnlocked = false;
    bool displayTextClipboardsAsUnformatted = false;
    /// The paste and copy keystrokes of the application in front.
    PasteKeystrokeTable pasteKeystrokes;

    /// Modifier masks choosing each paste function, 13 entries once
    /// upgraded; empty when the store has none.
    QList<qint64> gShortcuts;

    // Application rules, derived from "exclusionApplicationArray".
    QStringList exclusionArray; ///< identifiers whose clipboards are not saved
    QStringList ignoreArray; ///< identifiers whose clipboards are not captured
    QStringList alwaysArray; ///< identifiers captured even with transient types
    QStringList pasteUnformattedArray; ///< application names that get plain text
    QStringList pasteFormattedArray; ///< application names that keep formatting
    QHash<QString, QString> applicationSetDictionary; ///< identifier -> set name
    QString debugInfo; ///< one block per rule, for the debugging report

    /// The members of one hotkey, so readers can walk the nine in order.
    struct HotKeyMembers
    {
        bool PreferenceValues::*enable;
        int PreferenceValues::*code;
        int PreferenceValues::*modifierFlags;
    };
    [[nodiscard]] static HotKeyMembers hotKeyMembers(PreferenceKeys::HotKey hotKey);
};

} // namespace quillbox
