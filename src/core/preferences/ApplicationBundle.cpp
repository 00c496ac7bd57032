/*
 * Turns a rule's application path into the names and flags that rules and application lists work
 * with. A path with the window class prefix is answered from the string alone, while another path
 * is read as a desktop entry file. Such a file is reduced to a table of the keys in its main
 * group, and the fields are then filled from that table, with fallbacks for the identifier, the
 * program and the localised name. Nothing is cached, so a later read sees the file as it is then.
 */
#include "core/preferences/ApplicationBundle.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace quillbox {

namespace {

// Never a file path: paths of desktop entries are absolute.
const QString kWindowClassScheme = QStringLiteral("window-class:");
// Real desktop entries are a few kilobytes.
constexpr qint64 kMaxDesktopEntrySize = 256 * 1024;

// Desktop entry string values escape \s \n \t \r and \\.
QString unescape(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end has nothing to escape and is kept as it stands.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        // Stepping over the escaped character here keeps it from being read again: two backslashes
        // followed by n give one backslash and an n, not a line break.
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            result.append(QLatin1Char(' '));
            break;
        case 'n':
            result.append(QLatin1Char('\n'));
            break;
        case 't':
            result.append(QLatin1Char('\t'));
            break;
        case 'r':
            result.append(QLatin1Char('\r'));
            break;
        // Covers the doubled backslash; with an unknown escape the backslash is dropped and the
        // character kept.
        default:
            result.append(next);
            break;
        }
    }
    return result;
}

// The program of an Exec line: its first argument, which may be quoted.
QString programName(const QString &exec)
{
    const QString line = exec.trimmed();
    QString program;
    if (line.startsWith(QLatin1Char('"'))) {
        // Starts after the opening quote; without a closing quote the rest of the line is taken.
        for (qsizetype i = 1; i < line.size() && line.at(i) != QLatin1Char('"'); ++i) {
            if (line.at(i) == QLatin1Char('\\') && i + 1 < line.size())
                ++i;
            program.append(line.at(i));
        }
    } else {
        program = line.section(QLatin1Char(' '), 0, 0);
    }
    return program.isEmpty() ? QString() : QFileInfo(program).fileName();
}

// Keys of other groups, such as those of desktop actions, are skipped, so their "Name" and "Exec"
// cannot stand in for the application's. The first value of a repeated key wins. Localised keys
// such as "Name[de]" are kept under their full spelling, which the display name lookup relies on.
QHash<QString, QString> readDesktopEntryGroup(QFile &file)
{
    QHash<QString, QString> entries;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1StringView("[Desktop Entry]");
            continue;
        }
        // A position of 0 would mean an empty key, and -1 a line without "=".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!entries.contains(key))
            entries.insert(key, unescape(line.mid(equals + 1).trimmed()));
    }
    return entries;
}

} // namespace

std::optional<ApplicationBundle> ApplicationBundle::read(const QString &appPath)
{
    // The bare prefix with no class after it also gives an empty string; it then fails the
    // ".desktop" test and ends as std::nullopt.
    const QString windowClass = windowClassOf(appPath);
    if (windowClass.isEmpty())
        return fromDesktopEntry(appPath);
    ApplicationBundle bundle;
    bundle.bundleIdentifier = windowClass;
    // Paste rules match on names rather than on the identifier, so the class has to serve as the
    // name too.
    bundle.bundleName = windowClass;
    return bundle;
}

QStringList ApplicationBundle::identifiers() const
{
    QStringList names;
    for (const QString &name : {bundleIdentifier, desktopEntryId}) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

QString ApplicationBundle::windowClassPath(const QString &windowClass)
{
    return kWindowClassScheme + windowClass;
}

QString ApplicationBundle::windowClassOf(const QString &appPath)
{
    return appPath.startsWith(kWindowClassScheme) ? appPath.mid(kWindowClassScheme.size()) : QString();
}

std::optional<ApplicationBundle> ApplicationBundle::fromDesktopEntry(const QString &path)
{
    QFile file(path);
    // The suffix is tested first, so a path of another kind is never opened.
    if (!path.endsWith(QLatin1StringView(".desktop")) || !file.open(QIODevice::ReadOnly) ||
        file.size() > kMaxDesktopEntrySize)
        return std::nullopt;
    const QHash<QString, QString> entries = readDesktopEntryGroup(file);
    if (entries.isEmpty())
        return std::nullopt;

    ApplicationBundle bundle;
    // Only the last suffix is removed: "org.xfce.mousepad.desktop" gives "org.xfce.mousepad".
    bundle.desktopEntryId = QFileInfo(path).completeBaseName();
    bundle.bundleIdentifier = entries.value(QStringLiteral("StartupWMClass"));
    if (bundle.bundleIdentifier.isEmpty())
        bundle.bundleIdentifier = bundle.desktopEntryId;
    bundle.bundleName = entries.value(QStringLiteral("Name"));
    bundle.iconName = entries.value(QStringLiteral("Icon"));
    bundle.hidden = entries.value(QStringLiteral("NoDisplay")) == QLatin1StringView("true") ||
        entries.value(QStringLiteral("Hidden")) == QLatin1StringView("true");
    bundle.executableName = programName(entries.value(QStringLiteral("TryExec")));
    if (bundle.executableName.isEmpty())
        bundle.executableName = programName(entries.value(QStringLiteral("Exec")));
    const QLocale locale;
    // For the locale "de_AT" this is "de", so "Name[de_AT]" is tried before "Name[de]". If neither
    // exists the display name stays empty; the plain "Name" is already in bundleName.
    const QString language = locale.name().section(QLatin1Char('_'), 0, 0);
    bundle.displayName = entries.value(QStringLiteral("Name[") + locale.name() + QLatin1Char(']'));
    if (bundle.displayName.isEmpty())
        bundle.displayName = entries.value(QStringLiteral("Name[") + language + QLatin1Char(']'));
    return bundle;
}

} // namespace quillbox
