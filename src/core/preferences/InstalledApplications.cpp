/*
 * Gathers desktop entries from folders given in order of precedence, keeps those fit for display
 * and sorts them by name. Files are counted against one limit across the folders, including files
 * that are later left out.
 */
#include "core/preferences/InstalledApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

#include <algorithm>

namespace quillbox {

QList<InstalledApplications::Application> InstalledApplications::list(const QStringList &folders)
{
    QList<Application> applications;
    QSet<QString> ids;
    int read = 0;
    for (const QString &folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext() && read < kMaxEntries) {
            const QString path = it.next();
            ++read;
            // The id is the path below the folder with "/" as "-".
            const QString id = QDir(folder).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (ids.contains(id))
                continue;
            // The id is claimed before the entry is read, so a hidden or unreadable entry in an
            // earlier folder still suppresses a visible one with the same id in a later folder.
            ids.insert(id);
            const std::optional<ApplicationBundle> bundle = ApplicationBundle::fromDesktopEntry(path);
            if (!bundle || bundle->hidden || bundle->bundleName.trimmed().isEmpty())
                continue;
            applications.append({path, *bundle});
        }
    }
    // Names that differ only in case compare equal, and their relative order is unspecified.
    std::sort(applications.begin(), applications.end(), [](const Application &a, const Application &b) {
        return a.bundle.bundleName.compare(b.bundle.bundleName, Qt::CaseInsensitive) < 0;
    });
    return applications;
}

} // namespace quillbox
