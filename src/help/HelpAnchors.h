#pragma once

#include <QLatin1StringView>

namespace quillbox::HelpAnchors {

// The places of the help book that help buttons and menu entries open. Each
// is an anchor (an id) on exactly one page of the book; a test checks that
// every one of them exists.

inline constexpr QLatin1StringView Welcome {"welcome"};
inline constexpr QLatin1StringView Grid {"grid"};
inline constexpr QLatin1StringView GridKeys {"grid-keys"};
inline constexpr QLatin1StringView SetStrip {"set-strip"};
inline constexpr QLatin1StringView TrayMenu {"tray-menu"};
inline constexpr QLatin1StringView Functions {"functions"};
inline constexpr QLatin1StringView Search {"search"};
inline constexpr QLatin1StringView Notes {"notes"};
inline constexpr QLatin1StringView Sets {"sets"};
inline constexpr QLatin1StringView Rules {"rules"};
inline constexpr QLatin1StringView Encryption {"encryption"};
inline constexpr QLatin1StringView SharedFolders {"shared-folders"};
inline constexpr QLatin1StringView Preferences {"preferences"};
inline constexpr QLatin1StringView PreferencesBasic {"preferences-basic"};
inline constexpr QLatin1StringView Hotkeys {"hotkeys"};
inline constexpr QLatin1StringView KeyModifiers {"key-modifiers"};
inline constexpr QLatin1StringView StartAtLogin {"start-at-login"};
inline constexpr QLatin1StringView Troubleshooting {"troubleshooting"};
inline constexpr QLatin1StringView SynthesisedInput {"synthesised-input"};
inline constexpr QLatin1StringView DebuggingReport {"debugging-report"};

/// Every anchor above, for the test that finds each in the book.
inline constexpr QLatin1StringView All[] = {Welcome, Grid, GridKeys, SetStrip, TrayMenu, Functions, Search, Notes, Sets,
    Rules, Encryption, SharedFolders, Preferences, PreferencesBasic, Hotkeys, KeyModifiers, StartAtLogin,
    Troubleshooting, SynthesisedInput, DebuggingReport};

} // namespace quillbox::HelpAnchors
