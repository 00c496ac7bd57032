/*
 * Walks the other sets in list order and stops at the first with a matching clipboard, so sets
 * beyond it are not loaded by this search.
 */
#include "core/search/NextSetSearch.h"

#include "core/search/ClipboardMatcher.h"
#include "core/search/SearchCorpus.h"

#include <algorithm>

namespace quillbox::NextSetSearch {

std::optional<int> find(SearchCorpus &corpus, const QString &searchFor)
{
    const int sets = corpus.setCount();
    if (searchFor.isEmpty() || sets < 2)
        return std::nullopt;
    const ClipboardMatcher matcher(SearchOptions {searchFor, true, true, false});
    const int current = corpus.currentSetIndex();
    // Steps 1 to sets - 1 leave out the current set: with 4 sets and current set 2, the order is
    // 3, 0, 1.
    for (int step = 1; step < sets; ++step) {
        const int index = (current + step) % sets;
        const QList<ClipboardEntry> &clipboards = corpus.clipboards(index);
        if (std::any_of(clipboards.cbegin(), clipboards.cend(),
                [&matcher](const ClipboardEntry &clipboard) { return matcher.match(clipboard).has_value(); }))
            return index;
    }
    return std::nullopt;
}

} // namespace quillbox::NextSetSearch
