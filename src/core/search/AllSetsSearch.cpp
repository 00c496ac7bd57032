/*
 * Collects the matches of a whole corpus by walking its sets and their clipboards in index order
 * with one matcher. The overload that takes the sets builds a corpus and hands it to the other. A
 * clipboard adds at most one match, since the matcher reports a single hit.
 */
#include "core/search/AllSetsSearch.h"

#include "core/search/ClipboardMatcher.h"
#include "core/search/SearchCorpus.h"

namespace quillbox::AllSetsSearch {

QList<SearchMatch> matches(ClipboardSetManager &sets, const SearchOptions &options)
{
    SearchCorpus corpus = SearchCorpus::fromSets(sets);
    return matches(corpus, options);
}

QList<SearchMatch> matches(SearchCorpus &corpus, const SearchOptions &options)
{
    QList<SearchMatch> out;
    // Returns before any set's clipboards are asked for.
    if (options.searchFor.isEmpty())
        return out;
    const ClipboardMatcher matcher(options);
    for (int s = 0; s < corpus.setCount(); ++s) {
        const QList<ClipboardEntry> &clipboards = corpus.clipboards(s);
        for (int c = 0; c < clipboards.size(); ++c) {
            if (const std::optional<ClipboardMatcher::Hit> hit = matcher.match(clipboards.at(c))) {
                const SearchCorpus::Set &set = corpus.set(s);
                out.append(
                    SearchMatch {set.name, set.folder, s, c, hit->inText, hit->start, hit->length, clipboards.at(c)});
            }
        }
    }
    return out;
}

} // namespace quillbox::AllSetsSearch
