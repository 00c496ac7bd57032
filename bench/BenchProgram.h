#pragma once

#include "BenchFixtures.h"
#include "app/AppDelegate.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceValues.h"
#include "core/preferences/VXPrefs.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/Paths.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace quillbox::bench {

/// Whether there is an X display to run on; when there is none, \a name
/// says so on the standard error.
inline bool displayAvailable(const char *name)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    std::fprintf(stderr, "%s: needs an X display (bench/run.sh starts one)\n", name);
    return false;
}

/// The environment of the real program in the throw-away home \a home.
inline QProcessEnvironment programEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    return env;
}

/// Preferences that save up to 99 clipboards (plus what \a configure sets)
/// and a "Main" set of 99 clipboards, two texts to one picture: a user's
/// full set.
inline void seedProgramHome(const Paths &paths, const std::function<void(VXPrefs &)> &configure = {})
{
    namespace Keys = PreferenceKeys;
    VXPrefs prefs(paths, {}, QString(AppDelegate::applicationId));
    prefs.setBool(true, QString(Keys::saveClipboards));
    prefs.setInteger(99, QString(Keys::saveCount));
    if (configure)
        configure(prefs);
    prefs.synchronize();

    StoreFiles files;
    PreferenceValues values;
    values.saveClipboards = true;
    values.saveCount = 99;
    NullLog log;
    StillClock clock;
    ClipboardSetManager manager(paths, files, values, log, clock);
    manager.doSaveClipboardsOn();
    ClipboardList list;
    for (int i = 0; i < 99; ++i) {
        if (i % 3 == 2)
            list.append(ClipboardEntry(samplePicture(i)));
        else
            list.append(ClipboardEntry(QStringLiteral("Clipboard %1: the quick brown fox jumps over the lazy dog, "
                                                      "several times, so that the cell wraps its text.")
                                           .arg(i)));
    }
    manager.clipboards() = list;
    manager.markClipboardsChanged();
    manager.saveCurrentClipboardSet();
    manager.waitForSaves();
}

} // namespace quillbox::bench
