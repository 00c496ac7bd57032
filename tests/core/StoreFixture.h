#pragma once

#include "FakeClock.h"
#include "TemporaryHome.h"
#include "core/preferences/PreferenceValues.h"
#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"
#include "platform/fake/FakeSystemLog.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quillbox::test {

/// A text record with one pasteboard item, as capture would build it.
inline ClipboardEntry textRecord(const QString &text, bool locked = false)
{
    ClipboardEntry entry {text};
    PasteboardItem item;
    item.setData(QStringLiteral("public.utf8-plain-text"), text.toUtf8());
    entry.setItems(ClipboardItems(QList<ClipboardItem> {item}));
    entry.setToolTipImagePath(QString());
    entry.setLocked(locked);
    return entry;
}

inline QStringList texts(const ClipboardList &list)
{
    QStringList out;
    for (const ClipboardEntry &e : list)
        out.append(e.displayText());
    return out;
}

/// One store instance (files, preferences, manager) on a given home; two of
/// them on the same home behave like two programs sharing one store.
struct StoreInstance
{
    explicit StoreInstance(const Paths &paths, bool saving = true)
    {
        preferences.saveClipboards = saving;
        manager = std::make_unique<ClipboardSetManager>(paths, files, preferences, log, clock);
    }
    ~StoreInstance() { manager.reset(); }

    /// A fresh store with "Main" current, as switching saving on makes it.
    void createAndOpen()
    {
        manager->doSaveClipboardsOn();
        ASSERT_EQ(manager->openStore(), ClipboardSetManager::OpenResult::Opened);
    }
    void capture(const QString &text)
    {
        manager->clipboards().insert(manager->currentClipboardIndex(), textRecord(text));
        manager->removeExtraClipboardFrom(manager->clipboards());
        manager->markClipboardsChanged();
    }
    void addSet(const QString &name, int autoDeleteOption = 0)
    {
        const SetsInfo *current = manager->setsInfo();
        ASSERT_NE(current, nullptr);
        SetsInfo info = *current;
        ClipboardSet set = ClipboardSet::named(name);
        set.autoDeleteOption = autoDeleteOption;
        info.sets.append(set);
        ASSERT_TRUE(files.archive(info.toCbor(), manager->setsInfoPath()));
        files.resetLastReadTimes();
        ASSERT_EQ(manager->openStore(), ClipboardSetManager::OpenResult::Opened);
    }
    void saveNow()
    {
        manager->saveCurrentClipboardSet();
        manager->waitForSaves();
    }

    FakeSystemLog log;
    StoreFiles files;
    PreferenceValues preferences;
    FakeClock clock;
    std::unique_ptr<ClipboardSetManager> manager;
};

} // namespace quillbox::test
