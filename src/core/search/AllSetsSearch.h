#pragma once

#include "core/search/SearchMatch.h"
#include "core/search/SearchOptions.h"

#include <QList>

namespace quillbox {

class ClipboardSetManager;
class SearchCorpus;

/// Every clipboard of every set that matches, for callers that want them all
/// at once (the command line). Blocks while it reads the sets from disk.
namespace AllSetsSearch {

/// The matches of \a options in all sets of \a sets (the current set as it
/// is in memory), in the order of the list of sets and, within a set, newest
/// first. Text then label, as the search dialog matches.
[[nodiscard]] QList<SearchMatch> matches(ClipboardSetManager &sets, const SearchOptions &options);
/// The same over \a corpus.
[[nodiscard]] QList<SearchMatch> matches(SearchCorpus &corpus, const SearchOptions &options);

} // namespace AllSetsSearch

} // namespace quillbox
