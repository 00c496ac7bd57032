#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

/// Finds the display name of an application from its window class, through
/// the desktop entries of $XDG_DATA_HOME/applications and of every
/// $XDG_DATA_DIRS/applications, earlier folders first.
///
/// An entry matches when its StartupWMClass is the window's class or
/// instance, or else when its file name is (ignoring case). Answers are
/// kept for the life of the object.
class DesktopEntryLookup
{
public:
    struct Entry
    {
        QString name;
        QString startupWMClass;
        bool hidden = false;
    };

    /// The localized Name of the matching entry, or an empty string.
    [[nodiscard]] QString nameForWindowClass(const QString &windowClass, const QString &instance = {});

    /// The [Desktop Entry] group of \a contents, with Name localized for
    /// \a locale ("de_CH" tries Name[de_CH], then Name[de], then Name).
    [[nodiscard]] static std::optional<Entry> parse(const QByteArray &contents, const QString &locale);

private:
    QHash<QString, QString> m_names;
};

} // namespace quillbox
