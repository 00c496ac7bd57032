#pragma once

#include "BenchFixtures.h"
#include "core/preferences/PreferenceValues.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/SetsInfo.h"
#include "core/store/StoreFiles.h"
#include "platform/Paths.h"

#include <QTemporaryDir>

#include <functional>
#include <tuple>
#include <utility>

namespace quillbox::bench {

/// Points XDG_DATA_HOME at \a home, a throw-away folder, for the rest of
/// the run; the program's paths under it.
inline Paths pathsUnder(const QTemporaryDir &home)
{
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    return Paths::fromEnvironment();
}

/// The store under \a paths as the program with saving on opens it, quiet
/// and with timers that never fire.
struct BenchStore
{
    explicit BenchStore(const Paths &paths)
        : manager(paths, files, preferences, log, clock)
    { }

    StoreFiles files;
    PreferenceValues preferences = [] {
        PreferenceValues values;
        values.saveClipboards = true;
        return values;
    }();
    NullLog log;
    StillClock clock;
    ClipboardSetManager manager;
};

/// A user's full set of 99 clipboards, each with its items and no preview
/// file: every fifth a picture, whose record and PNG \a picture gives for
/// its place, the others long texts.
inline ClipboardList fullSetWith(const std::function<std::pair<ClipboardEntry, QByteArray>(int)> &picture)
{
    ClipboardList list;
    for (int i = 0; i < 99; ++i) {
        PasteboardItem item;
        ClipboardEntry entry;
        if (i % 5 == 0) { // 20 pictures
            QByteArray png;
            std::tie(entry, png) = picture(i);
            item.setData(QStringLiteral("public.png"), png);
        } else {
            const QString text = QStringLiteral("clipboard text number %1 ").arg(i).repeated(20);
            entry = ClipboardEntry(text);
            item.setData(QStringLiteral("public.utf8-plain-text"), text.toUtf8());
        }
        entry.setItems(ClipboardItems(QList<ClipboardItem> {item}));
        entry.setToolTipImagePath(QString());
        list.append(entry);
    }
    return list;
}

/// Writes \a sets sets, "Main" then "Set1" onwards, the one at index i
/// holding \a setOf(i), and names \a current (when given) the current one.
inline void writeSets(
    BenchStore &store, int sets, const std::function<ClipboardList(int)> &setOf, const QString &current = {})
{
    SetsInfo info = SetsInfo::fresh();
    for (int i = 1; i < sets; ++i)
        info.sets.append(ClipboardSet::named(QStringLiteral("Set%1").arg(i)));
    if (!current.isEmpty())
        info.current = current;
    for (int i = 0; i < info.sets.size(); ++i) {
        ClipboardList list = setOf(i);
        store.manager.writeClipboards(list, store.manager.filePathForClipboardSet(info.sets.at(i).name));
    }
    store.files.archive(info.toCbor(), store.manager.setsInfoPath());
}

} // namespace quillbox::bench
