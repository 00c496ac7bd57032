#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

/// Finds the desktop entry of a window as desktops do, through the entries
/// of $XDG_DATA_HOME/applications and of every $XDG_DATA_DIRS/applications,
/// an id found in an earlier folder hiding the same id in later ones.
///
/// An entry matches when its StartupWMClass is the window's class or
/// instance; else when its id (the file name without ".desktop") is the
/// instance or the class, ignoring case; else when its id is the
/// application id the window carries. Answers are kept for the life of
/// the object.
class DesktopEntryLookup
{
public:
    struct Entry
    {
        QString name;
        QString startupWMClass;
        bool hidden = false;
    };

    /// The entry a window belongs to.
    struct Match
    {
        QString id;
        QString name; ///< localized
    };

    /// The entry of a window of WM_CLASS \a windowClass and \a instance
    /// that carries \a applicationId; an empty match when none is known.
    [[nodiscard]] Match entryForWindow(
        const QString &windowClass, const QString &instance, const QString &applicationId = {});
    /// The localized Name of the matching entry, or an empty string.
    [[nodiscard]] QString nameForWindowClass(const QString &windowClass, const QString &instance = {})
    {
        return entryForWindow(windowClass, instance).name;
    }

    /// The [Desktop Entry] group of \a contents, with Name localized for
    /// \a locale ("de_CH" tries Name[de_CH], then Name[de], then Name).
    [[nodiscard]] static std::optional<Entry> parse(const QByteArray &contents, const QString &locale);

private:
    QHash<QString, Match> m_matches;
};

} // namespace quillbox
