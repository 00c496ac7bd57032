/*
 * Supplies what the application-rules table shows and how it changes. Each rule is a CBOR map
 * keyed by "appPath"; names and icons come from the ApplicationBundle read for that path, which is
 * kept in m_bundles. New rules come from chooseApplications, edits pass through editedEntry, and
 * the whole list goes out through store. setTitles must be the same list that was given to
 * columns, because a rule's "set" number is a position in it.
 */
#include "ui/rules/ApplicationRulesDelegate.h"

#include "core/preferences/ApplicationRules.h"
#include "ui/lists/ListTableModel.h"

#include <QCborMap>
#include <QFileInfo>

namespace quillbox {

const QString ApplicationRulesDelegate::kAlreadyListed =
    QStringLiteral("Error: \"%1\" is already in the application list.");
const QString ApplicationRulesDelegate::kSeveralAlreadyListed =
    QStringLiteral("Error: Multiple applications you chose are already in the application list.");

namespace {

namespace Key = ApplicationRules::Key;

// An icon named by a desktop entry is read only as a small regular file.
constexpr qint64 kMaxIconFileSize = 1 << 20;

// A row out of range, or an entry without the key, gives an empty string.
QString appPathAt(const ListTableModel &table, int row)
{
    return table.entries().value(row).toMap().value(Key::AppPath).toString();
}

} // namespace

QList<ListTableColumn> ApplicationRulesDelegate::columns(const QStringList &setTitles)
{
    using Kind = ListTableColumn::Kind;
    // ApplicationRulesTable sets the widths of columns 0 and 1 by position, so the icon and the
    // name must stay first.
    return {
        {QString(), Key::AppIcon, Key::AppIcon, Kind::Icon, {}},
        {QStringLiteral("Application"), Key::AppPath, Key::AppPath, Kind::Label, {}},
        {QStringLiteral("Clipboards"), Key::Ignore, Key::Ignore, Kind::Choice,
            {QStringLiteral("Not Specified"), QStringLiteral("Do Not Save"), QStringLiteral("Ignore"),
                QStringLiteral("Always")}},
        {QStringLiteral("Paste"), Key::Paste, Key::Paste, Kind::Choice,
            {QStringLiteral("Not Specified"), QStringLiteral("Formatted"), QStringLiteral("Unformatted")}},
        {QStringLiteral("Set"), Key::Set, Key::Set, Kind::Choice, setTitles},
    };
}

// Reads each bundle once and keeps failed reads too, so a path without a bundle is not read again
// at every repaint. The reference points into the hash: use it before the next call, whose insert
// may move the entries.
const std::optional<ApplicationBundle> &ApplicationRulesDelegate::bundleFor(const QString &appPath)
{
    auto it = m_bundles.find(appPath);
    if (it == m_bundles.end())
        it = m_bundles.insert(appPath, ApplicationBundle::read(appPath));
    return *it;
}

QString ApplicationRulesDelegate::applicationName(const QString &appPath)
{
    const std::optional<ApplicationBundle> &bundle = bundleFor(appPath);
    if (bundle && !bundle->displayName.isEmpty())
        return bundle->displayName;
    if (bundle && !bundle->bundleName.isEmpty())
        return bundle->bundleName;
    // Without a usable bundle name, "/usr/share/applications/editor.desktop" shows as "editor".
    return QFileInfo(appPath).completeBaseName();
}

void ApplicationRulesDelegate::addEntry(ListTableModel &table)
{
    const QStringList chosen = chooseApplications ? chooseApplications() : QStringList();
    QString error;
    bool appended = false;
    for (const QString &path : chosen) {
        // Tested against the live table, so a path that occurs twice in the choice is caught the
        // second time.
        const bool listed = std::any_of(table.entries().cbegin(), table.entries().cend(),
            [&](const QCborValue &entry) { return entry.toMap().value(Key::AppPath).toString() == path; });
        if (listed) {
            // If A, B and C are chosen while A and C are listed, B is added; the error first names
            // A, then C replaces it with the general message.
            error = error.isEmpty() ? kAlreadyListed.arg(applicationName(path)) : kSeveralAlreadyListed;
            continue;
        }
        table.insertEntry(table.rowCount(),
            QCborMap {{Key::AppIcon, QStringLiteral("appIcon")}, {Key::AppPath, path}, {Key::Ignore, 0},
                {Key::Paste, 0}, {Key::Set, 0}});
        appended = true;
    }
    // One store for the whole batch, and none when nothing was added.
    if (appended && store)
        store(table.entries());
    if (!error.isEmpty())
        table.showError(error);
}

void ApplicationRulesDelegate::editedEntry(ListTableModel &table, const QCborValue &, int row)
{
    QCborMap entry = table.entries().at(row).toMap();
    const qint64 set = entry.value(Key::Set).toInteger();
    // With the titles "Not Specified", "Work" and "Home", a set of 2 stores "Home" as the name; 0,
    // or 3 and above, removes a name left from an earlier choice.
    if (set >= 1 && set < setTitles.size())
        entry.insert(Key::SetName, setTitles.at(set));
    else
        entry.remove(Key::SetName);
    table.replaceEntry(row, entry);
}

void ApplicationRulesDelegate::changed(ListTableModel &table)
{
    if (store)
        store(table.entries());
}

std::optional<QVariant> ApplicationRulesDelegate::displayValue(const ListTableModel &table, int column, int row)
{
    if (table.columns().at(column).key == Key::AppPath)
        return applicationName(appPathAt(table, row));
    return std::nullopt;
}

QIcon ApplicationRulesDelegate::icon(const ListTableModel &table, int column, int row)
{
    Q_UNUSED(column)
    const std::optional<ApplicationBundle> &bundle = bundleFor(appPathAt(table, row));
    const QString name = bundle ? bundle->iconName : QString();
    QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (name.isEmpty())
        return fallback;
    // A name without a slash is looked up in the icon theme; one with a slash must be an absolute
    // path to an existing file.
    if (!name.contains(QLatin1Char('/')))
        return QIcon::fromTheme(name, fallback);
    const QFileInfo file(name);
    if (file.isAbsolute() && file.isFile() && file.size() <= kMaxIconFileSize)
        return QIcon(name);
    return fallback;
}

QString ApplicationRulesDelegate::toolTip(const ListTableModel &table, int column, int row)
{
    Q_UNUSED(column)
    const QString path = appPathAt(table, row);
    const QString windowClass = ApplicationBundle::windowClassOf(path);
    return windowClass.isEmpty() ? path : QStringLiteral("Windows of class %1").arg(windowClass);
}

} // namespace quillbox
