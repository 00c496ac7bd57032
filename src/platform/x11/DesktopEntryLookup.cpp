/*
 * Maps a window to the id and display name of its desktop entry. entryForWindow() walks the
 * application folders in order, parses each entry file with parse() and keeps the best candidate
 * of three kinds, of which only the strongest ends the walk early. The result goes into m_matches,
 * so a repeated question does not touch the disk.
 */
#include "platform/x11/DesktopEntryLookup.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

namespace quillbox {

namespace {

// Entries are small; anything larger is not one and is not read whole.
constexpr qint64 kMaxEntrySize = 256 * 1024;

// Turns \s, \n, \t and \r into the characters they stand for. Before another character the
// backslash is dropped, and one at the very end is kept: a\sb\\c gives "a b\c".
QString unescape(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            result.append(value[i]);
            continue;
        }
        switch (value[++i].unicode()) {
        case u's':
            result.append(u' ');
            break;
        case u'n':
            result.append(u'\n');
            break;
        case u't':
            result.append(u'\t');
            break;
        case u'r':
            result.append(u'\r');
            break;
        default:
            result.append(value[i]);
            break;
        }
    }
    return result;
}

std::optional<DesktopEntryLookup::Entry> readEntry(const QString &path, const QString &locale)
{
    QFile file(path);
    if (file.size() > kMaxEntrySize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DesktopEntryLookup::parse(file.readAll(), locale);
}

} // namespace

std::optional<DesktopEntryLookup::Entry> DesktopEntryLookup::parse(const QByteArray &contents, const QString &locale)
{
    // "de_CH" gives "de"; a locale without an underscore is its own language, and both keys are
    // then the same.
    const QString language = locale.section(u'_', 0, 0);
    const QString localizedKey = QStringLiteral("Name[%1]").arg(locale);
    const QString languageKey = QStringLiteral("Name[%1]").arg(language);
    bool inGroup = false;
    bool seenGroup = false;
    Entry entry;
    QString localizedName;
    QString languageName;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Groups before [Desktop Entry] are passed over; the first header after it ends the
            // parse.
            if (inGroup)
                break; // only the first group describes the application
            inGroup = line == u"[Desktop Entry]";
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Drops lines without "=" and lines with nothing before it.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Trimmed before unescaping, so a space written as \s at either end of the value survives.
        const QString value = unescape(QStringView(line).mid(equals + 1).trimmed());
        if (key == u"Name")
            entry.name = value;
        else if (key == localizedKey)
            localizedName = value;
        else if (key == languageKey)
            languageName = value;
        else if (key == u"StartupWMClass")
            entry.startupWMClass = value;
        else if (key == u"Hidden")
            entry.hidden = value == u"true";
    }
    // Tells a file without the group apart from an entry that merely has no name.
    if (!seenGroup)
        return std::nullopt;
    // Chosen after the loop because the Name keys may come in any order in the file.
    if (!localizedName.isEmpty())
        entry.name = localizedName;
    else if (!languageName.isEmpty())
        entry.name = languageName;
    return entry;
}

DesktopEntryLookup::Match DesktopEntryLookup::entryForWindow(
    const QString &windowClass, const QString &instance, const QString &applicationId)
{
    if (windowClass.isEmpty() && instance.isEmpty() && applicationId.isEmpty())
        return {};
    // The line breaks keep the three parts apart, so that "ab" and "c" do not share an answer with
    // "a" and "bc".
    const QString cacheKey = windowClass + u'\n' + instance + u'\n' + applicationId;
    // An empty match is stored too, so an unknown window costs one walk through the folders, not
    // one per call.
    if (const auto it = m_matches.constFind(cacheKey); it != m_matches.cend())
        return it.value();

    // Qt names its desktop file with or without the extension.
    QString appId = applicationId;
    if (appId.endsWith(u".desktop"))
        appId.chop(8);
    const auto sameName = [](const QString &id, const QString &name) {
        return !name.isEmpty() && id.compare(name, Qt::CaseInsensitive) == 0;
    };

    const QString locale = QLocale().name();
    QSet<QString> seen;
    Match byWindowClass;
    Match byFileName;
    Match byApplicationId;
    for (const QString &dir : Paths::applicationFolders()) {
        // Sorted by name, which makes the choice between equally good entries in one folder
        // predictable.
        const QFileInfoList files =
            QDir(dir).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &info : files) {
            const QString id = info.completeBaseName();
            if (seen.contains(id))
                continue;
            // Noted before the entry is read: a hidden or unreadable one still masks the same id
            // in later folders.
            seen.insert(id);
            const auto entry = readEntry(info.filePath(), locale);
            if (!entry || entry->hidden || entry->name.isEmpty())
                continue;
            // The strongest match, and case-sensitive unlike the file name test below. It leaves
            // this loop, and the check after it leaves the outer one.
            if (!entry->startupWMClass.isEmpty() &&
                (entry->startupWMClass == windowClass || entry->startupWMClass == instance)) {
                byWindowClass = {id, entry->name};
                break;
            }
            // Only the first hit is kept, so earlier folders win, but the walk goes on because a
            // later entry may still match by StartupWMClass.
            if (byFileName.id.isEmpty() && (sameName(id, instance) || sameName(id, windowClass)))
                byFileName = {id, entry->name};
            if (byApplicationId.id.isEmpty() && !appId.isEmpty() && id == appId)
                byApplicationId = {id, entry->name};
        }
        if (!byWindowClass.id.isEmpty())
            break;
    }
    const Match found = !byWindowClass.id.isEmpty() ? byWindowClass
        : !byFileName.id.isEmpty()                  ? byFileName
                                                    : byApplicationId;
    m_matches.insert(cacheKey, found);
    return found;
}

} // namespace quillbox
