#pragma once

#include "core/search/SearchMatch.h"
#include "core/search/SearchOptions.h"

#include <functional>
#include <optional>

namespace quillbox {

class SearchCorpus;

/// One search through all sets, one match at a time. Forward goes toward
/// older clipboards (higher positions) and on to the next set; backward the
/// other way; both wrap around the list of sets. A new search starts in the
/// current set, at its first clipboard forward or its last backward; when it
/// comes back there without having found anything, it reports not found.
/// Once something was found, each step goes on to the next match.
///
/// No threads of its own: the caller runs steps one at a time.
class SearchStepper
{
public:
    enum class Outcome { Found, NotFound, Stopped };

    struct Position
    {
        int set = 0;
        int clipboard = 0;
        friend bool operator==(const Position &, const Position &) = default;
    };

    /// Answers true when the step is to give up (a newer search replaced it).
    using StopCheck = std::function<bool()>;

    /// The next step starts a new search.
    void restart() { m_searchRestartSearch = true; }

    /// One step over \a corpus with \a options. On Found, match() holds the
    /// clipboard. A step that gave up leaves the search to be restarted.
    Outcome step(SearchCorpus &corpus, const SearchOptions &options, bool forward, const StopCheck &stop = {});

    /// A new forward search that may skip everything before \a from: right
    /// when no clipboard before it matches (the last search found its first
    /// match there, and the new text contains the old one).
    Outcome restartForwardFrom(
        SearchCorpus &corpus, const SearchOptions &options, Position from, const StopCheck &stop = {});

    [[nodiscard]] const std::optional<SearchMatch> &match() const { return m_match; }
    [[nodiscard]] Position current() const { return {m_searchCurrentSetIndex, m_searchCurrentClipboardIndex}; }
    [[nodiscard]] Position starting() const { return {m_searchStartingSetIndex, m_searchStartingClipboadIndex}; }

private:
    void begin(SearchCorpus &corpus, bool forward);
    void advance(SearchCorpus &corpus, bool forward);
    Outcome walk(
        SearchCorpus &corpus, const SearchOptions &options, bool forward, bool examineFirst, const StopCheck &stop);

    bool m_searchRestartSearch = true;
    bool m_searchFound = false;
    int m_searchCurrentSetIndex = 0;
    int m_searchStartingSetIndex = 0;
    int m_searchCurrentClipboardIndex = 0;
    int m_searchStartingClipboadIndex = 0;
    std::optional<SearchMatch> m_match;
};

} // namespace quillbox
