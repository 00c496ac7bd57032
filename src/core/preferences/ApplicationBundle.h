#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quillbox {

/// What the application rules need to know about an installed application:
/// the identifier capture rules match (the WM_CLASS class of its windows)
/// and the names paste rules match. A missing value is a null string.
struct ApplicationBundle
{
    QString bundleIdentifier;
    QString bundleName;
    QString executableName;
    QString displayName;

    /// Reads a desktop entry: "StartupWMClass" (else the desktop file id)
    /// is the identifier, "Name" the bundle name, the program of "TryExec"
    /// or "Exec" the executable name and the "Name" of the current locale
    /// the display name. std::nullopt when \a path is not a readable
    /// desktop entry (the application was removed, or never was one).
    [[nodiscard]] static std::optional<ApplicationBundle> fromDesktopEntry(const QString &path);
};

/// Looks up the application at a rule's "appPath"; injected so tests need no
/// installed applications.
using ApplicationBundleReader = std::function<std::optional<ApplicationBundle>(const QString &appPath)>;

} // namespace quillbox
