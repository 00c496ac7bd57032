#pragma once

#include "core/search/SearchMatch.h"
#include "core/search/SearchOptions.h"
#include "core/search/SearchWorker.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

namespace quillbox {

class SearchCorpus;

/// The search dialog's searching, kept off the main thread: every step runs
/// on one worker of its own, in the order asked, and its answer comes back
/// through found() or notFound() on the main thread. Sets not in memory are
/// read ahead on a few threads beside it, in the order a forward walk meets
/// them, or by the walk as it enters them; the interface never waits for the
/// disk or for a long scan.
///
/// A search as the user types replaces any typed search still running (that
/// one stops within a few clipboards and answers nothing). When the new text
/// extends the last typed text, the walk starts where that one found its
/// first match: nothing before it can match the longer text either.
class ClipboardSearch final : public QObject
{
    Q_OBJECT
public:
    explicit ClipboardSearch(QObject *parent = nullptr);
    /// Stops the step in progress and waits for it.
    ~ClipboardSearch() override;

    /// Searches \a corpus from now on; the next step starts a new search.
    /// Its sets are read from disk in the background meanwhile.
    void begin(SearchCorpus corpus);
    /// The dialog has closed: steps not yet run are dropped, answers still
    /// to come are not delivered, and the sets read are let go. A search in
    /// another set asked for from the grid still answers.
    void end();
    /// A new forward search for \a options (the text as typed so far).
    void searchAsTyped(const SearchOptions &options);
    /// One step toward older clipboards (\a forward) or newer ones. A search
    /// with other options than the last step's starts anew.
    void step(const SearchOptions &options, bool forward);

    /// "Search Again In Another Set": looks through the sets of \a corpus
    /// after its current one for \a searchFor; answers through
    /// nextSetFound() or nextSetNotFound().
    void searchNextSet(SearchCorpus corpus, const QString &searchFor);

    /// Whether a step asked for has not answered yet.
    [[nodiscard]] bool busy() const { return m_pending > 0; }
    /// Blocks until every step asked for has run; their answers are still
    /// delivered by the event loop. For tests and the benchmark.
    void waitForWorker();

Q_SIGNALS:
    void found(const quillbox::SearchMatch &match);
    /// Nothing matches anywhere.
    void notFound();
    void nextSetFound(const QString &setName);
    void nextSetNotFound();

private:
    struct Session;
    void run(const std::function<int(Session &)> &task, bool replacesTyped);

    std::shared_ptr<Session> m_session;
    /// Steps asked for and not answered (main thread).
    int m_pending = 0;
    /// Last, so that they stop before anything their tasks use goes.
    SearchWorker m_worker {QStringLiteral("quillbox-search")};
    /// Reads the sets ahead of the walk: each set read costs milliseconds,
    /// and the first key of a search walks them all.
    QThreadPool m_readers;
};

} // namespace quillbox
