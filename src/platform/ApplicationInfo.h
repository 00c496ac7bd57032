#pragma once

#include <QString>

namespace quillbox {

/// An application as the rest of the program sees it. On X11 the
/// identifier is the WM_CLASS class of its window and the name comes from
/// its desktop entry; the window is what focus is handed back to.
struct ApplicationInfo
{
    QString bundleIdentifier;
    QString localizedName;
    QString executablePath;
    quint64 window = 0;
    /// The WM_CLASS instance of its window on X11 ("xterm" for a UXTerm).
    QString windowInstance {};

    [[nodiscard]] bool isValid() const { return !bundleIdentifier.isEmpty() || window != 0; }
    friend bool operator==(const ApplicationInfo &, const ApplicationInfo &) = default;
};

} // namespace quillbox
