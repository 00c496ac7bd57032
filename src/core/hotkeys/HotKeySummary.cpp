/*
 * Turns hotkey settings into text for the user. hotKeysOf() reads the settings from stored
 * preferences, and lines() makes one line of each usable hotkey by joining its key combination
 * with the words from action(). HotKeyController::registerHotKeys() asks isBuilt() too, so a
 * hotkey turned down there would be neither registered nor listed.
 */
#include "core/hotkeys/HotKeySummary.h"

#include "core/keys/KeyCombinationText.h"
#include "core/preferences/PreferenceDefaults.h"
#include "core/preferences/PreferenceReader.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "platform/KeyCodes.h"

namespace quillbox::HotKeySummary {

QString action(PreferenceKeys::HotKey hotKey)
{
    using H = PreferenceKeys::HotKey;
    switch (hotKey) {
    case H::Main:
        return QStringLiteral("show or hide the grid");
    case H::P:
        return QStringLiteral("paste the current clipboard and move it to the end of the set");
    case H::N:
        return QStringLiteral("open the note dialog");
    case H::C:
        return QStringLiteral("copy the selection and append it to the current clipboard");
    case H::D:
        return QStringLiteral("delete the unlocked clipboards");
    case H::U:
        return QStringLiteral("paste the current clipboard as unformatted text");
    case H::T:
        return QStringLiteral("switch the grid between its size and size 10");
    case H::S:
        return QStringLiteral("open the hotkey search dialog");
    case H::F:
        return QStringLiteral("toggle suspended saving");
    }
    // Reached only by a value outside the enumeration; with no default label, a compiler can warn
    // about a hotkey that lacks a case.
    return {};
}

bool isBuilt(PreferenceKeys::HotKey /*hotKey*/)
{
    return true;
}

QStringList lines(const PreferenceValues &values, const LayoutKeyName &layoutName)
{
    QStringList out;
    for (const PreferenceKeys::HotKey hotKey : PreferenceKeys::allHotKeys) {
        const auto members = PreferenceValues::hotKeyMembers(hotKey);
        const int code = values.*members.code;
        // These tests mirror those in registerHotKeys(); if they drift apart, the text names keys
        // that were not registered.
        if (!isBuilt(hotKey) || !(values.*members.enable) || code == KeyCodes::None)
            continue;
        // Calling an empty std::function throws, so the missing finder is tested first; an empty
        // name makes key() use its built-in one.
        const QString name = layoutName ? layoutName(code) : QString();
        const auto modifiers = static_cast<quint32>(values.*members.modifierFlags);
        out.append(KeyCombinationText::combination(modifiers, code, name) + QStringLiteral(": ") + action(hotKey));
    }
    return out;
}

PreferenceValues hotKeysOf(VXPrefs &prefs, bool firstRunDefaults, const KeyCodeForKey &keyCodeForKey)
{
    PreferenceValues values;
    PreferenceReader(prefs).readHotKeys(values);
    if (!firstRunDefaults)
        return values;
    for (const PreferenceDefaults::HotKeyDefault &hotKey : PreferenceDefaults::hotKeyDefaults()) {
        if (!PreferenceDefaults::takesDefaultKey(prefs, hotKey.hotKey))
            continue;
        const auto members = PreferenceValues::hotKeyMembers(hotKey.hotKey);
        // Without a finder the built-in key names decide. A name found in neither way gives
        // KeyCodes::None, and lines() then leaves the hotkey out. The enable flag stays as it was
        // read.
        values.*members.code =
            keyCodeForKey ? keyCodeForKey(QString(hotKey.key)) : KeyCombinationText::keyCode(QString(hotKey.key));
        values.*members.modifierFlags = hotKey.modifierFlags;
    }
    return values;
}

} // namespace quillbox::HotKeySummary
