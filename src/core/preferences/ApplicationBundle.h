#pragma once

#include <QString>
#include <QStringList>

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
    /// The desktop file id ("org.xfce.mousepad"): what a window is known by
    /// when the desktop finds its entry by that id or by the window's
    /// application id. Empty for a rule on a window class.
    QString desktopEntryId {};
    /// "Icon": a theme icon name or a file, as the entry says.
    QString iconName {};
    /// "NoDisplay" or "Hidden": not offered in lists of applications.
    bool hidden {false};

    /// The names capture rules know this application by: the identifier
    /// and the desktop entry id, each once.
    [[nodiscard]] QStringList identifiers() const;

    /// What a rule's "appPath" names: a desktop entry, or a window class
    /// written by windowClassPath() for an application without one.
    [[nodiscard]] static std::optional<ApplicationBundle> read(const QString &appPath);
    /// The "appPath" of a rule for the windows of class \a windowClass.
    [[nodiscard]] static QString windowClassPath(const QString &windowClass);
    /// The window class a windowClassPath() names; empty for any other path.
    [[nodiscard]] static QString windowClassOf(const QString &appPath);

    /// Reads a desktop entry: "StartupWMClass" (else the desktop file id)
    /// is the identifier, the file's name without ".desktop" the entry id, "Name" the bundle name, the program of
    /// "TryExec" or "Exec" the executable name and the "Name" of the current locale the display name. std::nullopt when
    /// \a path is not a readable desktop entry (the application was removed, or never was one, or the file is larger
    /// than any desktop entry).
    [[nodiscard]] static std::optional<ApplicationBundle> fromDesktopEntry(const QString &path);
};

/// Looks up the application at a rule's "appPath"; injected so tests need no
/// installed applications.
using ApplicationBundleReader = std::function<std::optional<ApplicationBundle>(const QString &appPath)>;

} // namespace quillbox
