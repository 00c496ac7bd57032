/*
 * Switches starting at login on and off by writing and removing one desktop entry file. No state
 * is kept in memory: isRegistered() parses the file each time, and registerItem() ends with that
 * same check. Both sides use execValue(), so the Exec line is compared in its quoted form and
 * never has to be unquoted.
 */
#include "platform/x11/AutostartLoginItem.h"

#include "platform/x11/X11Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace quillbox {

namespace {
// Larger files count as not registered, which bounds what isRegistered() reads into memory.
constexpr qint64 MaxEntrySize = 64 * 1024;
} // namespace

AutostartLoginItem::AutostartLoginItem(QString autostartFolder, QString entryName, QString program)
    : m_folder(std::move(autostartFolder))
    , m_entryName(std::move(entryName))
    , m_program(std::move(program))
{ }

QString AutostartLoginItem::entryPath() const
{
    return m_folder + QLatin1Char('/') + m_entryName;
}

// For example, the path /opt/a$b first becomes /opt/a\$b, then /opt/a\\$b, and is returned inside
// double quotes. A single backslash in the path ends up as four.
QString AutostartLoginItem::execValue(const QString &program)
{
    // Quoted as the desktop entry specification asks: inside double quotes
    // a backslash, quote, backquote and dollar are escaped; then, as a string
    // value, every backslash is doubled again, and a "%" becomes "%%".
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Has to follow the loop, since the backslashes added there must be doubled as well.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool AutostartLoginItem::isRegistered() const
{
    const QFileInfo info(entryPath());
    // isFile() follows links, so a link to a regular file has to be ruled out separately.
    if (info.isSymLink() || !info.isFile() || info.size() > MaxEntrySize)
        return false;
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ours = false;
    bool inEntry = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys of other groups are skipped, so an Exec line in an action group does not count.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // A later Exec line replaces the verdict of an earlier one, while a Hidden or disabled key
        // ends the search wherever it stands.
        if (key == QLatin1String("Exec"))
            ours = value == execValue(m_program);
        else if ((key == QLatin1String("Hidden") && value == QLatin1String("true")) ||
            (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false")))
            return false;
    }
    return ours;
}

bool AutostartLoginItem::registerItem()
{
    // A line break in the path would add keys of its own to the entry.
    const bool control = std::any_of(m_program.cbegin(), m_program.cend(), [](QChar c) { return c.unicode() < 0x20; });
    // The folder is made last, so a program path that is turned down leaves nothing behind on
    // disk.
    if (control || !QFileInfo(m_program).isAbsolute() || !QDir().mkpath(m_folder)) {
        qCWarning(lcX11) << "cannot register" << m_program << "to start at login in" << m_folder;
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // keeps the earlier entry.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcX11) << "cannot write" << entryPath();
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quillbox\n"
                                         "Comment=Clipboard history\n"
                                         "Exec=%1\n"
                                         "Icon=edit-paste\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(m_program));
    // The result is not looked at here because QSaveFile remembers a write error and commit() then
    // fails.
    file.write(entry.toUtf8());
    if (!file.commit()) {
        qCWarning(lcX11) << "cannot write" << entryPath();
        return false;
    }
    return isRegistered();
}

bool AutostartLoginItem::unregisterItem()
{
    const QFileInfo info(entryPath());
    // exists() follows links and is false for a dangling one, which still has to be removed; with
    // nothing there at all, the item already counts as unregistered.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!QFile::remove(entryPath())) {
        qCWarning(lcX11) << "cannot remove" << entryPath();
        return false;
    }
    return true;
}

} // namespace quillbox
