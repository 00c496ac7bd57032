/*
 * Points the process's home and XDG variables at directories under m_dir for the object's
 * lifetime, then puts the earlier values back. The environment is process-wide, so other code in
 * the process sees the change too.
 */
#include "TemporaryHome.h"

#include <QDir>

namespace quillbox::test {

namespace {
const QByteArrayList kVariables = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};
}

TemporaryHome::TemporaryHome()
{
    for (const auto &name : kVariables) {
        m_savedNames.append(name);
        // An unset variable is saved as a null array, a variable set to nothing as an empty one;
        // the destructor relies on the difference to unset the former.
        m_savedValues.append(qgetenv(name.constData()));
    }
    const QString home = m_dir.path();
    QDir(home).mkpath(QStringLiteral(".local/share"));
    QDir(home).mkpath(QStringLiteral(".config"));
    QDir(home).mkpath(QStringLiteral(".cache"));
    QDir(home).mkpath(QStringLiteral(".local/state"));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_STATE_HOME", (home + QStringLiteral("/.local/state")).toUtf8());
    // Must come after the variables are set, so that the paths come from the temporary home.
    m_paths = Paths::fromEnvironment();
}

TemporaryHome::~TemporaryHome()
{
    for (qsizetype i = 0; i < m_savedNames.size(); ++i) {
        if (m_savedValues[i].isNull())
            qunsetenv(m_savedNames[i].constData());
        else
            qputenv(m_savedNames[i].constData(), m_savedValues[i]);
    }
}

} // namespace quillbox::test
