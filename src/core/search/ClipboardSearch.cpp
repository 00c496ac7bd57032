#include "core/search/ClipboardSearch.h"

#include "core/search/NextSetSearch.h"
#include "core/search/SearchCorpus.h"
#include "core/search/SearchLog.h"
#include "core/search/SearchStepper.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>

namespace quillbox {

/// Everything but the generation belongs to the worker.
struct ClipboardSearch::Session
{
    std::atomic<quint64> typedGeneration {0};
    SearchCorpus corpus;
    SearchStepper stepper;
    std::optional<SearchOptions> lastOptions;
    /// The last typed search that ran to the end, and where it found its first match.
    struct Typed
    {
        SearchOptions options;
        std::optional<SearchStepper::Position> firstMatch;
    };
    std::optional<Typed> typed;
};

namespace {

// Among the tasks waiting for the worker: a new corpus first, then the
// steps the user waits for, then a search in another set asked for from
// the grid.
constexpr int kBeginPriority = 2;
constexpr int kStepPriority = 1;
constexpr int kNextSetPriority = 0;
// Enough to read a store of 100 sets before a typist's first key; more
// would only contend for the disk.
constexpr int kMaxReaders = 4;

enum Answer { Found, NotFound, Stopped };

Answer answerOf(SearchStepper::Outcome outcome)
{
    switch (outcome) {
    case SearchStepper::Outcome::Found:
        return Found;
    case SearchStepper::Outcome::NotFound:
        return NotFound;
    case SearchStepper::Outcome::Stopped:
        break;
    }
    return Stopped;
}

bool sameSwitches(const SearchOptions &a, const SearchOptions &b)
{
    return a.searchLabel == b.searchLabel && a.searchText == b.searchText &&
        a.searchCaseSensitive == b.searchCaseSensitive;
}

} // namespace

ClipboardSearch::ClipboardSearch(QObject *parent)
    : QObject(parent)
    , m_session(std::make_shared<Session>())
{
    m_readers.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kMaxReaders));
    m_readers.setObjectName(QStringLiteral("quillbox-search-readers"));
}

ClipboardSearch::~ClipboardSearch()
{
    // The step running stops at its next look; the worker then stops too.
    ++m_session->typedGeneration;
    // Sets not being read yet are not needed any more.
    m_readers.clear();
}

void ClipboardSearch::waitForWorker()
{
    m_worker.waitForDone();
}

void ClipboardSearch::begin(SearchCorpus corpus)
{
    // The sets are read one task each while the user types, in the order a
    // forward search meets them; a walk that gets ahead of them reads the
    // set it enters itself.
    m_readers.clear();
    const int sets = corpus.setCount();
    for (int step = 0; step < sets; ++step)
        m_readers.start(corpus.reader((corpus.currentSetIndex() + step) % sets));
    ++m_session->typedGeneration;
    m_worker.post(kBeginPriority, [session = m_session, shared = std::make_shared<SearchCorpus>(std::move(corpus))] {
        session->corpus = std::move(*shared);
        session->stepper.restart();
        session->lastOptions.reset();
        session->typed.reset();
    });
}

void ClipboardSearch::end()
{
    ++m_session->typedGeneration;
    m_worker.drop(kStepPriority);
    m_readers.clear();
    m_pending = 0;
    m_worker.post(kBeginPriority, [session = m_session] {
        session->corpus = SearchCorpus();
        session->stepper.restart();
        session->lastOptions.reset();
        session->typed.reset();
    });
}

void ClipboardSearch::searchNextSet(SearchCorpus corpus, const QString &searchFor)
{
    auto shared = std::make_shared<SearchCorpus>(std::move(corpus));
    m_worker.post(kNextSetPriority, [this, shared, searchFor] {
        const std::optional<int> index = NextSetSearch::find(*shared, searchFor);
        const QString name = index ? shared->set(*index).name : QString();
        QMetaObject::invokeMethod(
            this,
            [this, index, name] {
                if (index)
                    Q_EMIT nextSetFound(name);
                else
                    Q_EMIT nextSetNotFound();
            },
            Qt::QueuedConnection);
    });
}

void ClipboardSearch::run(const std::function<int(Session &)> &task, bool replacesTyped)
{
    const quint64 generation = replacesTyped ? ++m_session->typedGeneration : m_session->typedGeneration.load();
    ++m_pending;
    m_worker.post(kStepPriority, [this, session = m_session, task, generation] {
        const int answer = session->typedGeneration == generation ? task(*session) : Stopped;
        std::optional<SearchMatch> match;
        if (answer == Found)
            match = session->stepper.match();
        QMetaObject::invokeMethod(
            this,
            [this, answer, match = std::move(match), generation] {
                m_pending = std::max(0, m_pending - 1);
                // A newer typed search makes this answer stale.
                if (answer == Stopped || generation != m_session->typedGeneration)
                    return;
                if (answer == Found && match)
                    Q_EMIT found(*match);
                else
                    Q_EMIT notFound();
            },
            Qt::QueuedConnection);
    });
}

void ClipboardSearch::searchAsTyped(const SearchOptions &options)
{
    run(
        [options](Session &s) {
            const auto stop = [&s, generation = s.typedGeneration.load()] { return s.typedGeneration != generation; };
            const std::optional<Session::Typed> &last = s.typed;
            const bool extends = last && sameSwitches(last->options, options) && !last->options.searchFor.isEmpty() &&
                options.searchFor.startsWith(last->options.searchFor, Qt::CaseSensitive);
            SearchStepper::Outcome outcome = SearchStepper::Outcome::NotFound;
            s.lastOptions = options;
            if (extends && !last->firstMatch) {
                // Nothing held the shorter text, so nothing holds this one.
                s.stepper.restart();
                return static_cast<int>(NotFound);
            }
            if (extends) {
                outcome = s.stepper.restartForwardFrom(s.corpus, options, *last->firstMatch, stop);
            } else {
                s.stepper.restart();
                outcome = s.stepper.step(s.corpus, options, true, stop);
            }
            if (outcome == SearchStepper::Outcome::Found)
                s.typed = Session::Typed {options, s.stepper.current()};
            else if (outcome == SearchStepper::Outcome::NotFound)
                s.typed = Session::Typed {options, std::nullopt};
            return static_cast<int>(answerOf(outcome));
        },
        true);
}

void ClipboardSearch::step(const SearchOptions &options, bool forward)
{
    run(
        [options, forward](Session &s) {
            if (s.lastOptions != options) {
                qCDebug(lcSearch) << "the search text or a switch changed: the search starts anew";
                s.stepper.restart();
                s.lastOptions = options;
            }
            return static_cast<int>(answerOf(s.stepper.step(s.corpus, options, forward)));
        },
        false);
}

} // namespace quillbox
