#include "core/search/SearchCorpus.h"

#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace quillbox {

struct SearchCorpus::Load
{
    std::once_flag once;
    std::atomic<bool> done {false};
    QList<ClipboardEntry> clipboards;

    /// Reads the set unless it is read; waits for a read in progress.
    void read(StoreFiles *files, const QString &folder, const QString &name)
    {
        std::call_once(once, [&] {
            // Searching only looks: a set it cannot read stays as it is on disk.
            if (files)
                clipboards = ClipboardSetManager::savedClipboardsInFolder(*files, folder, name, 0, false);
            done = true;
        });
    }

    void fill(QList<ClipboardEntry> list)
    {
        std::call_once(once, [&] {
            clipboards = std::move(list);
            done = true;
        });
    }
};

SearchCorpus::SearchCorpus(StoreFiles *files, QList<Set> sets, int currentSetIndex)
    : m_files(files)
    , m_sets(std::move(sets))
    , m_currentSetIndex(std::clamp(currentSetIndex, 0, std::max(0, static_cast<int>(m_sets.size()) - 1)))
{
    m_loads.reserve(static_cast<std::size_t>(m_sets.size()));
    // The clipboards given move into the set's load, the one place they are kept.
    for (Set &set : m_sets) {
        auto load = std::make_shared<Load>();
        if (set.clipboards)
            load->fill(*std::exchange(set.clipboards, std::nullopt));
        m_loads.push_back(std::move(load));
    }
}

SearchCorpus SearchCorpus::fromSets(ClipboardSetManager &manager)
{
    QList<Set> sets;
    int current = -1;
    const QString &currentName = manager.clipboardSetsCurrentName();
    for (const ClipboardSet &set : manager.gClipboardSets()) {
        Set entry {set.name, manager.filePathForClipboardSet(set.name), std::nullopt};
        sets.append(std::move(entry));
    }
    // Searched from the last set backwards, as a set is found by name elsewhere.
    for (qsizetype i = sets.size() - 1; i >= 0; --i) {
        if (sets.at(i).name == currentName) {
            current = static_cast<int>(i);
            break;
        }
    }
    if (current < 0) {
        sets.append(Set {currentName, manager.gCurrentClipboardSetPath(), std::nullopt});
        current = static_cast<int>(sets.size()) - 1;
    }
    // What is in memory is newer than what the writer has put on disk.
    sets[current].clipboards = manager.clipboards();
    return SearchCorpus(&manager.files(), std::move(sets), current);
}

const QList<ClipboardEntry> &SearchCorpus::clipboards(int index)
{
    const Set &set = m_sets.at(index);
    Load &load = *m_loads.at(static_cast<std::size_t>(index));
    load.read(m_files, set.folder, set.name);
    return load.clipboards;
}

std::function<void()> SearchCorpus::reader(int index) const
{
    const Set &set = m_sets.at(index);
    return [files = m_files, folder = set.folder, name = set.name, load = m_loads.at(static_cast<std::size_t>(index))] {
        load->read(files, folder, name);
    };
}

int SearchCorpus::loadedSetCount() const
{
    return static_cast<int>(std::count_if(
        m_loads.cbegin(), m_loads.cend(), [](const std::shared_ptr<Load> &load) { return load->done.load(); }));
}

} // namespace quillbox
