#pragma once

#include "StoreUnderTest.h"
#include "core/functions/FunctionShortcuts.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"

#include <QCborArray>

namespace quillbox::test {

/// The main hotkey of a seeded program: Ctrl+/ as stored.
inline constexpr int kSlashKeyCode = 44;
inline constexpr quint32 kCommandHotKeyFlag = 256;

/// Preferences as a first run leaves them, with saving on and the main
/// hotkey on Ctrl+/.
inline void seedRunningProgramPreferences(VXPrefs &prefs)
{
    namespace Keys = PreferenceKeys;
    prefs.setBool(true, QString(Keys::saveClipboards));
    prefs.setBool(true, QString(Keys::hotKeyEnableKey(Keys::HotKey::Main)));
    prefs.setInteger(kSlashKeyCode, QString(Keys::hotKeyCodeKey(Keys::HotKey::Main)));
    prefs.setInteger(kCommandHotKeyFlag, QString(Keys::hotKeyModifierFlagsKey(Keys::HotKey::Main)));
    QCborArray shortcuts;
    for (const quint64 mask : FunctionShortcuts::defaults().toStored())
        shortcuts.append(static_cast<qint64>(mask));
    prefs.setObject(shortcuts, QString(Keys::shortcuts));
}

/// Makes a fresh store, at \a root when given (else the local one), and
/// hands it to \a use while it is open.
template<typename Use> void withNewStore(const Paths &paths, Use &&use, const QString &root = {})
{
    withStore(
        paths,
        [&](ClipboardSetManager &store, StoreFiles &) {
            store.doSaveClipboardsOn();
            use(store);
        },
        root);
}

} // namespace quillbox::test
