#pragma once

#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quillbox {

class VXPrefs;
struct PreferenceValues;

/// The hotkeys that are on, as the user presses them: what the first-run
/// message and `quillbox --help` tell.
namespace HotKeySummary {

/// Names the key of a virtual key code on the current layout, or answers an
/// empty string (the key-events port's nameForKeyCode).
using LayoutKeyName = std::function<QString(int keyCode)>;
/// Finds the virtual key code of a key by the character it types.
using KeyCodeForKey = std::function<int(const QString &key)>;

/// What a press of \a hotKey does.
[[nodiscard]] QString action(PreferenceKeys::HotKey hotKey);

/// Whether the program has what \a hotKey opens; a hotkey whose window is
/// not built keeps its stored settings but is neither grabbed nor named.
/// Every hotkey's window exists now.
[[nodiscard]] bool isBuilt(PreferenceKeys::HotKey hotKey);

/// One line per built hotkey that is on in \a values (enabled, with a key), in
/// table order: its combination, a colon and its action ("Ctrl+/: show or hide the grid"). Keys are named by
/// \a layoutName where it answers, else by their US names.
[[nodiscard]] QStringList lines(const PreferenceValues &values, const LayoutKeyName &layoutName = {});

/// The hotkeys of \a prefs, read as start-up reads them. With
/// \a firstRunDefaults, a hotkey whose stored code and modifiers are both 0
/// or absent takes its default key (found by \a keyCodeForKey) and
/// modifiers, as a first run stores them. Nothing is written.
[[nodiscard]] PreferenceValues hotKeysOf(
    VXPrefs &prefs, bool firstRunDefaults, const KeyCodeForKey &keyCodeForKey = {});

} // namespace HotKeySummary

} // namespace quillbox
