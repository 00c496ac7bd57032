#pragma once

#include <QString>
#include <QStringList>

namespace quillbox {

/// An application as the rest of the program sees it. On X11 the
/// identifier is the WM_CLASS class of its window and the name comes from
/// its desktop entry; the window is what focus is handed back to.
///
/// Rules name an application by its window class or by its desktop entry;
/// identities() lists every name its window answers to.
struct ApplicationInfo
{
    QString bundleIdentifier;
    QString localizedName;
    QString executablePath;
    quint64 window = 0;
    /// The WM_CLASS instance of its window on X11 ("xterm" for a UXTerm).
    QString windowInstance {};
    /// The id of its desktop entry ("org.xfce.mousepad" for
    /// org.xfce.mousepad.desktop), found as the desktop finds it; empty when
    /// no entry is known.
    QString desktopEntryId {};
    /// The application id its window carries (_GTK_APPLICATION_ID, or the
    /// desktop file Qt names in _KDE_NET_WM_DESKTOP_FILE), by convention the
    /// id of its desktop entry.
    QString applicationId {};

    /// The window class, the desktop entry's id and the application id, each once.
    [[nodiscard]] QStringList identities() const
    {
        QStringList names;
        for (const QString &name : {bundleIdentifier, desktopEntryId, applicationId}) {
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
        return names;
    }
    /// Whether \a identifiers names this application by any of its identities.
    [[nodiscard]] bool isNamedIn(const QStringList &identifiers) const
    {
        for (const QString &name : {bundleIdentifier, desktopEntryId, applicationId}) {
            if (!name.isEmpty() && identifiers.contains(name))
                return true;
        }
        return false;
    }

    [[nodiscard]] bool isValid() const { return !bundleIdentifier.isEmpty() || window != 0; }
    friend bool operator==(const ApplicationInfo &, const ApplicationInfo &) = default;
};

} // namespace quillbox
