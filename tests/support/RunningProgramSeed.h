#pragma once

#include "StoreUnderTest.h"
#include "app/AppDelegate.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSet.h"
#include "core/store/SetsInfo.h"
#include "platform/KeyCodes.h"

#include <QCborArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace quillbox::test {

/// The main hotkey of a seeded program: Ctrl+/ as stored.
inline constexpr int kSlashKeyCode = 44;
inline constexpr quint32 kCommandHotKeyFlag = HotKeyModifiers::Command;

/// Writes the program's preferences file under \a paths as \a write leaves it.
inline void writePreferences(const Paths &paths, const std::function<void(VXPrefs &)> &write)
{
    VXPrefs prefs(paths, {}, QString(AppDelegate::applicationId));
    write(prefs);
    ASSERT_TRUE(prefs.synchronize());
}

/// Turns \a hotKey on at \a keyCode with the stored modifier \a flags.
inline void enableHotKey(VXPrefs &prefs, PreferenceKeys::HotKey hotKey, int keyCode, quint32 flags)
{
    namespace Keys = PreferenceKeys;
    prefs.setBool(true, QString(Keys::hotKeyEnableKey(hotKey)));
    prefs.setInteger(keyCode, QString(Keys::hotKeyCodeKey(hotKey)));
    prefs.setInteger(flags, QString(Keys::hotKeyModifierFlagsKey(hotKey)));
}

/// Saving on and the main hotkey on Ctrl+/.
inline void seedSavingWithGridHotKey(VXPrefs &prefs)
{
    prefs.setBool(true, QString(PreferenceKeys::saveClipboards));
    enableHotKey(prefs, PreferenceKeys::HotKey::Main, kSlashKeyCode, kCommandHotKeyFlag);
}

/// Preferences as a first run leaves them, with saving on and the main
/// hotkey on Ctrl+/.
inline void seedRunningProgramPreferences(VXPrefs &prefs)
{
    seedSavingWithGridHotKey(prefs);
    QCborArray shortcuts;
    for (const quint64 mask : FunctionShortcuts::defaults().toStored())
        shortcuts.append(static_cast<qint64>(mask));
    prefs.setObject(shortcuts, QString(PreferenceKeys::shortcuts));
}

/// Makes a fresh store, at \a root when given (else the local one), and
/// hands it to \a use while it is open; \a use may take its files too.
template<typename Use> void withNewStore(const Paths &paths, Use &&use, const QString &root = {})
{
    withStore(
        paths,
        [&](ClipboardSetManager &store, StoreFiles &files) {
            store.doSaveClipboardsOn();
            if constexpr (std::is_invocable_v<Use, ClipboardSetManager &, StoreFiles &>)
                use(store, files);
            else
                use(store);
        },
        root);
}

/// Saves \a texts, the first on top, as the current set's plain-text
/// clipboards, each in its items file; \a finish, when given, changes each
/// record before it is added.
inline void saveTextClipboards(
    ClipboardSetManager &store, const QStringList &texts, const std::function<void(ClipboardEntry &)> &finish = {})
{
    for (const QString &text : texts) {
        ClipboardEntry entry {text};
        PasteboardItem item;
        item.setData(QStringLiteral("public.utf8-plain-text"), text.toUtf8());
        entry.setItems(ClipboardItems(QList<ClipboardItem> {item}));
        if (finish)
            finish(entry);
        store.clipboards().append(entry);
    }
    store.markClipboardsChanged();
    store.saveCurrentClipboardSet();
    store.waitForSaves();
}

/// A fresh, empty store.
inline void seedNewStore(const Paths &paths)
{
    withNewStore(paths, [](ClipboardSetManager &) {});
}

/// A fresh store whose sets are "Main" and then \a more, all empty.
inline void seedSets(const Paths &paths, const QStringList &more)
{
    withNewStore(paths, [&](ClipboardSetManager &store, StoreFiles &files) {
        const SetsInfo *current = store.setsInfo();
        ASSERT_NE(current, nullptr);
        SetsInfo info = *current;
        for (const QString &name : more)
            info.sets.append(ClipboardSet::named(name));
        ASSERT_TRUE(files.archive(info.toCbor(), store.setsInfoPath()));
    });
}

} // namespace quillbox::test
