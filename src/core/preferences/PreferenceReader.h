#pragma once

#include "core/preferences/ApplicationBundle.h"

#include <QString>

namespace quillbox {

class VXPrefs;
struct PreferenceValues;

/// Turns the stored settings into the working values at start-up and each
/// time the preferences window closes. Absent keys take the start-up
/// defaults, which differ from the window's for a few keys. Reading repairs
/// what the file should never hold ("pasteMultipleShow" out of range, a
/// stale grid frame) and writes the file when it did; it never fails.
class PreferenceReader
{
public:
    /// \a readBundle looks up the applications of the application rules;
    /// by default they are desktop entries.
    explicit PreferenceReader(VXPrefs &prefs, ApplicationBundleReader readBundle = &ApplicationBundle::read);

    /// The stored value's boolean value, or \a defaultValue when absent.
    [[nodiscard]] bool readBooleanPreference(const QString &key, bool defaultValue) const;
    /// The stored value as a 32-bit integer, or \a defaultValue when absent.
    /// A numeric string is parsed, any other string reads as 0, and values
    /// beyond 32 bits are clamped rather than wrapped.
    [[nodiscard]] int readIntegerPreference(const QString &key, int defaultValue) const;
    /// The stored whole number (an integer, or a number written as text)
    /// when it lies in [\a minimum, \a maximum]; anything else reads as
    /// \a defaultValue, so a damaged file cannot make a count that deletes.
    [[nodiscard]] int readCountPreference(const QString &key, int minimum, int maximum, int defaultValue) const;

    /// Fills the members of the nine hotkeys from the store; writes nothing.
    void readHotKeys(PreferenceValues &values) const;
    /// A hotkey's stored key code; KeyCodes::None when absent, stored as
    /// "no key" (4294967295) or out of any key code's range.
    [[nodiscard]] int readKeyCode(const QString &key) const;
    /// Fills every member of \a values from the store.
    void readPreferences(PreferenceValues &values);
    /// Rebuilds only the look-up lists of the application rules, after the
    /// rules were edited.
    void readApplicationRules(PreferenceValues &values);

private:
    /// A stored table equal to the former defaults, which put Alt and Super
    /// on clicks window managers take, becomes today's defaults; only the
    /// first time a table is read.
    void replaceFormerDefaultShortcuts(PreferenceValues &values);

    VXPrefs &m_prefs;
    ApplicationBundleReader m_readBundle;
};

} // namespace quillbox
