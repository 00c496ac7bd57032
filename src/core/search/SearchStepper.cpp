/*
 * Moves a cursor of set and clipboard index through the corpus until the matcher accepts a
 * clipboard. step() and restartForwardFrom() place the cursor and hand over to walk(), which
 * alternates advance() with a match test. A hit leaves the cursor on the clipboard found, so the
 * next step continues from there.
 */
#include "core/search/SearchStepper.h"

#include "core/search/ClipboardMatcher.h"
#include "core/search/SearchCorpus.h"

namespace quillbox {

namespace {

// How many clipboards are examined between two looks at the stop check.
constexpr int kStopCheckEvery = 64;

} // namespace

void SearchStepper::begin(SearchCorpus &corpus, bool forward)
{
    m_searchCurrentSetIndex = corpus.currentSetIndex();
    m_searchStartingSetIndex = m_searchCurrentSetIndex;
    const auto count = static_cast<int>(corpus.clipboards(m_searchCurrentSetIndex).size());
    // Backward in an empty set this gives -1, which walk() treats as outside the set and passes
    // over.
    m_searchCurrentClipboardIndex = forward ? 0 : count - 1;
    m_searchStartingClipboadIndex = m_searchCurrentClipboardIndex;
    m_searchFound = false;
    m_searchRestartSearch = false;
}

void SearchStepper::advance(SearchCorpus &corpus, bool forward)
{
    const int sets = corpus.setCount();
    if (forward) {
        ++m_searchCurrentClipboardIndex;
        if (m_searchCurrentClipboardIndex >= corpus.clipboards(m_searchCurrentSetIndex).size()) {
            m_searchCurrentSetIndex = (m_searchCurrentSetIndex + 1) % sets;
            m_searchCurrentClipboardIndex = 0;
        }
    } else {
        --m_searchCurrentClipboardIndex;
        if (m_searchCurrentClipboardIndex < 0) {
            // Adding sets before the modulo keeps the index from going negative: from set 0 of 3,
            // (0 + 2) % 3 gives 2.
            m_searchCurrentSetIndex = (m_searchCurrentSetIndex + sets - 1) % sets;
            m_searchCurrentClipboardIndex = static_cast<int>(corpus.clipboards(m_searchCurrentSetIndex).size()) - 1;
        }
    }
}

SearchStepper::Outcome SearchStepper::step(
    SearchCorpus &corpus, const SearchOptions &options, bool forward, const StopCheck &stop)
{
    if (corpus.setCount() == 0)
        return Outcome::NotFound;
    // Read before begin() clears the flag. A fresh start must examine the clipboard under the
    // cursor, while a continued one must first move off the last match.
    const bool restarting = m_searchRestartSearch;
    if (restarting)
        begin(corpus, forward);
    return walk(corpus, options, forward, restarting, stop);
}

SearchStepper::Outcome SearchStepper::restartForwardFrom(
    SearchCorpus &corpus, const SearchOptions &options, Position from, const StopCheck &stop)
{
    if (corpus.setCount() == 0)
        return Outcome::NotFound;
    begin(corpus, true);
    // Only the cursor moves; the starting position stays at the current set's first clipboard, so
    // a walk without a match still ends there after wrapping round.
    if (from.set >= 0 && from.set < corpus.setCount()) {
        m_searchCurrentSetIndex = from.set;
        m_searchCurrentClipboardIndex = from.clipboard;
    }
    return walk(corpus, options, true, true, stop);
}

SearchStepper::Outcome SearchStepper::walk(
    SearchCorpus &corpus, const SearchOptions &options, bool forward, bool examineFirst, const StopCheck &stop)
{
    const ClipboardMatcher matcher(options);
    m_match.reset();
    // A walk that comes round to where it began has seen every clipboard.
    const Position walkStart = current();
    int sinceStopCheck = 0;
    bool examine = examineFirst;
    bool lastLap = false;
    for (;;) {
        if (!examine) {
            // The clipboard the walk began at has been examined again and did not match, as can
            // happen after a change of options. Once something was found, the check of the
            // starting position no longer ends the loop, so this one must.
            if (lastLap)
                return Outcome::NotFound;
            advance(corpus, forward);
            if (!m_searchFound && current() == starting())
                return Outcome::NotFound;
            // Back at the last match: it is the only one left.
            lastLap = current() == walkStart;
        }
        if (++sinceStopCheck >= kStopCheckEvery) {
            sinceStopCheck = 0;
            if (stop && stop()) {
                // The cursor is left partway through the walk, so the next step has to begin
                // afresh.
                m_searchRestartSearch = true;
                return Outcome::Stopped;
            }
        }
        const QList<ClipboardEntry> &clipboards = corpus.clipboards(m_searchCurrentSetIndex);
        const bool inSet = m_searchCurrentClipboardIndex >= 0 && m_searchCurrentClipboardIndex < clipboards.size();
        if (!inSet) {
            // An empty set: the walk passes through it.
            examine = false;
            continue;
        }
        examine = false;
        const ClipboardEntry &clipboard = clipboards.at(m_searchCurrentClipboardIndex);
        if (const std::optional<ClipboardMatcher::Hit> hit = matcher.match(clipboard)) {
            const SearchCorpus::Set &set = corpus.set(m_searchCurrentSetIndex);
            m_match = SearchMatch {set.name, set.folder, m_searchCurrentSetIndex, m_searchCurrentClipboardIndex,
                hit->inText, hit->start, hit->length, clipboard};
            m_searchFound = true;
            return Outcome::Found;
        }
    }
}

} // namespace quillbox
