#pragma once

#include "core/preferences/ApplicationBundle.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quillbox {

/// The applications installed on the desktop, from their desktop entries in
/// the XDG application folders. The entries are read as untrusted text:
/// only their names, icon and window class are taken, nothing is run.
class InstalledApplications
{
public:
    struct Application
    {
        QString path; ///< the desktop entry: a rule's "appPath"
        ApplicationBundle bundle;
    };

    /// Every entry of \a folders that is an application shown in menus,
    /// sorted by name; an entry id found in an earlier folder hides later
    /// ones, as the desktop does. At most kMaxEntries are read.
    [[nodiscard]] static QList<Application> list(const QStringList &folders);

    static constexpr int kMaxEntries = 5000;
};

} // namespace quillbox
