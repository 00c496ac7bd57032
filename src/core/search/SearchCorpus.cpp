#include "core/search/SearchCorpus.h"

#include "core/store/ClipboardSetManager.h"
#include "core/store/StoreFiles.h"

#include <algorithm>

namespace quillbox {

SearchCorpus::SearchCorpus(StoreFiles *files, QList<Set> sets, int currentSetIndex)
    : m_files(files)
    , m_sets(std::move(sets))
    , m_currentSetIndex(std::clamp(currentSetIndex, 0, std::max(0, static_cast<int>(m_sets.size()) - 1)))
{ }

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
    Set &set = m_sets[index];
    if (!set.clipboards) {
        // Searching only looks: a set it cannot read stays as it is on disk.
        set.clipboards = m_files
            ? ClipboardSetManager::savedClipboardsInFolder(*m_files, set.folder, set.name, 0, false)
            : QList<ClipboardEntry> {};
    }
    return *set.clipboards;
}

int SearchCorpus::loadedSetCount() const
{
    return static_cast<int>(
        std::count_if(m_sets.cbegin(), m_sets.cend(), [](const Set &set) { return set.clipboards.has_value(); }));
}

} // namespace quillbox
