/*
 * Turns an environment into the folders the program uses. fromEnvironment() settles the home
 * first, because the defaults of other folders are built on it, and the config folder before the
 * documents folder, which is looked up in a file there. The instance methods then only append
 * names to those fields, while applicationFolders() works from the environment alone. No folder is
 * created or checked for existence here.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace quillbox {

namespace {

// An accepted value is cleaned, so "/data//x/" gives "/data/x"; the fallback is returned exactly
// as passed.
QString absoluteOr(const QString &value, const QString &fallback)
{
    // XDG base directories must be absolute; a relative value is ignored.
    return (!value.isEmpty() && QDir::isAbsolutePath(value)) ? QDir::cleanPath(value) : fallback;
}

// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs without a shell: the file is
// lines of the form XDG_DOCUMENTS_DIR="$HOME/Documents".
QString documentsFromUserDirs(const QString &configHome, const QString &home)
{
    QFile file(configHome + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Anchored at the start of the line, so an entry commented out with # does not match.
    static const QRegularExpression line(QStringLiteral(R"re(^\s*XDG_DOCUMENTS_DIR\s*=\s*"([^"]*)")re"));
    while (!file.atEnd()) {
        const auto match = line.match(QString::fromUtf8(file.readLine()));
        if (!match.hasMatch())
            continue;
        QString value = match.captured(1);
        // Cutting the five characters of $HOME keeps the slash after it: with home /home/u,
        // "$HOME/Docs" becomes "/home/u/Docs".
        if (value.startsWith(QStringLiteral("$HOME")))
            value = home + value.mid(5);
        // The first matching line decides. If its value is relative the result is empty, later
        // lines are not read, and the caller uses its default.
        return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
    }
    return {};
}

} // namespace

Paths Paths::fromEnvironment(const QProcessEnvironment &env)
{
    Paths paths;
    paths.home = QDir::cleanPath(env.value(QStringLiteral("HOME"), QDir::homePath()));
    paths.dataHome =
        absoluteOr(env.value(QStringLiteral("XDG_DATA_HOME")), paths.home + QStringLiteral("/.local/share"));
    paths.configHome =
        absoluteOr(env.value(QStringLiteral("XDG_CONFIG_HOME")), paths.home + QStringLiteral("/.config"));
    // This folder has no default: when the variable is unset or relative the field stays empty,
    // and users of it must allow for that.
    paths.runtimeDir = absoluteOr(env.value(QStringLiteral("XDG_RUNTIME_DIR")), QString());
    paths.stateHome =
        absoluteOr(env.value(QStringLiteral("XDG_STATE_HOME")), paths.home + QStringLiteral("/.local/state"));
    paths.documents = documentsFromUserDirs(paths.configHome, paths.home);
    if (paths.documents.isEmpty())
        paths.documents = paths.home + QStringLiteral("/Documents");
    return paths;
}

QString Paths::applicationSupport() const
{
    return dataHome + QStringLiteral("/Quillbox");
}

QString Paths::applicationState() const
{
    // Paths built by hand may leave the state folder out: it follows the home.
    const QString state = !stateHome.isEmpty() ? stateHome
        : !home.isEmpty()                      ? home + QStringLiteral("/.local/state")
                                               : QString();
    return state.isEmpty() ? QString() : state + QStringLiteral("/Quillbox");
}

QString Paths::preferencesFile(const QString &applicationId) const
{
    return configHome + QLatin1Char('/') + applicationId + QStringLiteral(".prefs");
}

QStringList Paths::applicationFolders(const QProcessEnvironment &env)
{
    const QString home = QDir::cleanPath(env.value(QStringLiteral("HOME"), QDir::homePath()));
    QStringList dataFolders {
        absoluteOr(env.value(QStringLiteral("XDG_DATA_HOME")), home + QStringLiteral("/.local/share"))};
    QString dataDirs = env.value(QStringLiteral("XDG_DATA_DIRS"));
    // An empty variable counts as unset here, so both get the standard folders.
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &folder : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            dataFolders.append(QDir::cleanPath(folder));
    }
    QStringList folders;
    for (const QString &folder : std::as_const(dataFolders))
        folders.append(folder + QStringLiteral("/applications"));
    // Runs after the paths were cleaned, so "/usr/share/" and "/usr/share" count as one folder.
    // The first occurrence stays, which keeps the order of precedence.
    folders.removeDuplicates();
    return folders;
}

} // namespace quillbox
