#pragma once

#include "core/records/ClipboardEntry.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillbox {

class ClipboardSetManager;
class StoreFiles;

/// The clipboard sets one search walks through, in the order of the list of
/// sets: the current set as it is in memory, the others read from their
/// folders the first time the search enters them.
///
/// Made on the main thread; after that only one thread at a time may use it
/// (the search's worker). Each set is read once: reader() tasks may read sets
/// ahead on other threads meanwhile, and a walk that enters a set being read
/// waits for that read instead of starting another.
class SearchCorpus
{
public:
    struct Set
    {
        QString name;
        QString folder;
        std::optional<QList<ClipboardEntry>> clipboards;
    };

    SearchCorpus() = default;
    /// Sets without clipboards are read through \a files (none: they read as empty).
    SearchCorpus(StoreFiles *files, QList<Set> sets, int currentSetIndex);

    /// The sets of \a manager, its current set taken from memory. Without
    /// sets (saving off) the current list is the one set.
    [[nodiscard]] static SearchCorpus fromSets(ClipboardSetManager &manager);

    [[nodiscard]] int setCount() const { return static_cast<int>(m_sets.size()); }
    /// Where the current set is in the list (the last set of its name); 0 when absent.
    [[nodiscard]] int currentSetIndex() const { return m_currentSetIndex; }
    /// Set \a index's name and folder; its clipboards come from clipboards()
    /// alone.
    [[nodiscard]] const Set &set(int index) const { return m_sets.at(index); }
    /// The clipboards of set \a index, read from disk at the first call.
    [[nodiscard]] const QList<ClipboardEntry> &clipboards(int index);
    /// A task that reads set \a index, on any thread, unless it is read or
    /// being read already. It holds what it needs, so it may outlive this
    /// corpus, but not the store files the corpus reads through.
    [[nodiscard]] std::function<void()> reader(int index) const;
    /// How many sets have been read or were in memory.
    [[nodiscard]] int loadedSetCount() const;

private:
    struct Load;

    StoreFiles *m_files = nullptr;
    QList<Set> m_sets;
    /// One per set, shared with the reader() tasks.
    std::vector<std::shared_ptr<Load>> m_loads;
    int m_currentSetIndex = 0;
};

} // namespace quillbox
