/*
 * Tests searching from the inside out: matching one clipboard, finding a text, stepping through
 * sets, running tasks by priority on a worker thread, and the search object that answers by
 * signals. The stepping tests use sets built in memory and mostly write each landing place as a
 * short string such as "B1". The later tests use a store with sets on disk and a current set in
 * memory, since a search has to cover both. Where the search object answers by signal, a test
 * waits for the worker or the signal and runs the event loop before it counts answers.
 */
#include "core/search/ClipboardSearch.h"

#include "PasteFixture.h"
#include "core/search/AllSetsSearch.h"
#include "core/search/ClipboardMatcher.h"
#include "core/search/FoundClipboardFunctions.h"
#include "core/search/NextSetSearch.h"
#include "core/search/SearchCorpus.h"
#include "core/search/SearchStepper.h"
#include "core/search/SearchWorker.h"
#include "core/search/TextFinder.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace quillbox::test {
namespace {

ClipboardEntry labelled(const QString &text, const QString &label)
{
    ClipboardEntry entry = textRecord(text);
    entry.setLabel(label);
    return entry;
}

// The three switches are, in order, search the labels, search the text, and heed case; so this
// looks everywhere and ignores case.
SearchOptions lookFor(const QString &text)
{
    return SearchOptions {text, true, true, false};
}

/// Sets in memory, named by letter; \a current is the current one.
SearchCorpus corpusOf(const QList<QStringList> &sets, int current = 0)
{
    QList<SearchCorpus::Set> out;
    for (const QStringList &texts : sets) {
        QList<ClipboardEntry> clipboards;
        for (const QString &text : texts)
            clipboards.append(textRecord(text));
        // The name comes from the number of sets already added, so the first is "A" and the second
        // "B". The clipboards are handed over ready made, which is why the corpus below gets no
        // store to read from.
        out.append(SearchCorpus::Set {QString(QChar(static_cast<char16_t>(u'A' + out.size()))), QString(), clipboards});
    }
    return SearchCorpus(nullptr, out, current);
}

/// Where each step lands ("B1": set B, clipboard 1), "-" for not found.
QStringList walk(SearchCorpus &corpus, const SearchOptions &options, const QList<bool> &forward)
{
    // One stepper serves the whole walk, so each step goes on from the match before it. A new
    // stepper per step would find the first match over and over.
    SearchStepper stepper;
    QStringList out;
    for (const bool f : forward) {
        if (stepper.step(corpus, options, f) != SearchStepper::Outcome::Found) {
            out.append(QStringLiteral("-"));
            continue;
        }
        out.append(stepper.match()->setName + QString::number(stepper.match()->clipboardIndex));
    }
    return out;
}

} // namespace

TEST(ClipboardMatcherTest, MatchesTextThenLabelAsTheSwitchesSay)
{
    ClipboardEntry attributed(AttributedString::fromHtml(QStringLiteral("Bold Move"), "<b>Bold Move</b>"));
    ClipboardEntry image(QByteArray("png"));
    image.setLabel(QStringLiteral("holiday move"));
    struct Row
    {
        const char *name;
        ClipboardEntry clipboard;
        SearchOptions options;
        std::optional<qsizetype> textAt; ///< where the text matched; -1 for a label match
    };
    const Row rows[] = {
        {"any case", textRecord(QStringLiteral("a Quick fox")), lookFor(QStringLiteral("quICK")), 2},
        {"case matters", textRecord(QStringLiteral("a Quick fox")), {QStringLiteral("quick"), true, true, true},
            std::nullopt},
        {"label after a miss in the text", labelled(QStringLiteral("abc"), QStringLiteral("Invoice")),
            lookFor(QStringLiteral("voice")), -1},
        {"labels off", labelled(QStringLiteral("abc"), QStringLiteral("Invoice")),
            {QStringLiteral("voice"), false, true, false}, std::nullopt},
        {"text off", textRecord(QStringLiteral("voice")), {QStringLiteral("voice"), true, false, false}, std::nullopt},
        {"formatted text by its words", attributed, lookFor(QStringLiteral("move")), 5},
        {"an image by its label only", image, lookFor(QStringLiteral("move")), -1},
        {"an image's data is no text", image, {QStringLiteral("png"), false, true, false}, std::nullopt},
        {"empty text", textRecord(QStringLiteral("abc")), lookFor(QString()), std::nullopt},
    };
    for (const Row &row : rows) {
        const std::optional<ClipboardMatcher::Hit> hit = ClipboardMatcher(row.options).match(row.clipboard);
        // Both sides must agree on whether there is a hit before either is dereferenced below.
        ASSERT_EQ(hit.has_value(), row.textAt.has_value()) << row.name;
        if (!hit)
            continue;
        // A label hit is marked by -1 in the table and has no position to compare. A text hit
        // counts from 0: "move" in "Bold Move" starts at 5.
        EXPECT_EQ(hit->inText, *row.textAt >= 0) << row.name;
        if (hit->inText) {
            EXPECT_EQ(hit->start, *row.textAt) << row.name;
            EXPECT_EQ(hit->length, row.options.searchFor.size()) << row.name;
        }
    }
}

// Compares the finder with QString's own indexOf on 3000 random texts, each searched with and
// without case. The underscore in the alphabet stands in for a space, which could not survive the
// split at spaces.
TEST(TextFinderTest, FindsWhatIndexOfFindsWithAndWithoutCase)
{
    // Letters in both cases, the two non-ASCII characters that equal ASCII
    // ones without case, other letters with case, and a character beyond the BMP.
    const QStringList alphabet = QStringLiteral("a b k K s S x X _ \u212A \u017F \u00E9 \u00C9 \u00DF 1 - \U0001F600")
                                     .split(u' ')
                                     .replaceInStrings(QStringLiteral("_"), QStringLiteral(" "));
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    quint32 seed = 7;
    // Returns a number from 0 to bound - 1, taken from the upper half of the seed because the low
    // bits of such a generator repeat quickly. The bound must not be 0, as it is a divisor.
    const auto next = [&seed](qsizetype bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<qsizetype>((seed >> 16) % static_cast<quint32>(bound));
    };
    for (int round = 0; round < 3000; ++round) {
        QStringList characters;
        for (qsizetype i = next(60); i > 0; --i)
            characters.append(alphabet.at(next(alphabet.size())));
        QStringList sought;
        // More than one character is needed because size - 1 is the bound passed to next() below.
        // Odd rounds, and texts too short for this, get random characters instead, which often
        // miss and so test the not-found answer.
        if (round % 2 == 0 && characters.size() > 1) {
            // A piece of the text, its case changed here and there.
            sought = characters.mid(next(characters.size() - 1), 1 + next(5));
            for (QString &c : sought) {
                // A character that is its own upper case is lowered, any other is raised. The
                // Kelvin sign (U+212A) thus becomes a plain k, which must still be found when case
                // is ignored.
                if (next(2) == 0)
                    c = c.toUpper() == c ? c.toLower() : c.toUpper();
            }
        } else {
            for (qsizetype i = 1 + next(4); i > 0; --i)
                sought.append(alphabet.at(next(alphabet.size())));
        }
        const QString haystack = characters.join(QString());
        const QString needle = sought.join(QString());
        for (const Qt::CaseSensitivity cs : {Qt::CaseInsensitive, Qt::CaseSensitive}) {
            ASSERT_EQ(TextFinder(needle, cs).indexIn(haystack), QStringView(haystack).indexOf(needle, 0, cs))
                << qPrintable(needle) << " in " << qPrintable(haystack) << " case " << cs;
        }
    }
    // Checked apart from the rounds, whose needles have at least one character: here the finder
    // differs on purpose from indexOf, which finds an empty text at 0.
    EXPECT_EQ(TextFinder(QString(), Qt::CaseInsensitive).indexIn(QStringLiteral("abc")), -1);
}

TEST(SearchStepperTest, StepsThroughAllSetsBothWaysAndWraps)
{
    const QStringList a {QStringLiteral("cat 1"), QStringLiteral("dog"), QStringLiteral("cat 2")};
    const QStringList b {QStringLiteral("bird"), QStringLiteral("cat 3")};
    const QStringList c {QStringLiteral("cat 4")};
    {
        // From B: its newest first, on into C, round to A, and back to B.
        SearchCorpus corpus = corpusOf({a, b, c}, 1);
        // B0 is "bird" and A1 is "dog", so both are passed over. After A2 the round is complete
        // and the fifth step lands on B1 again.
        EXPECT_EQ(walk(corpus, lookFor(QStringLiteral("cat")), {true, true, true, true, true, true}),
            list({"B1", "C0", "A0", "A2", "B1", "C0"}));
    }
    {
        // Backward starts at B's oldest and goes the other way round.
        SearchCorpus corpus = corpusOf({a, b, c}, 1);
        // The last step turns round at A0 and lands on A2: a change of direction goes on from the
        // current match, not from the start.
        EXPECT_EQ(
            walk(corpus, lookFor(QStringLiteral("cat")), {false, false, false, true}), list({"B1", "A2", "A0", "A2"}));
    }
    {
        // The match in the current set's newest clipboard comes at once.
        SearchCorpus corpus = corpusOf({a, b, c}, 0);
        // A lone match is found again by the second step, after a full round through the other
        // sets.
        EXPECT_EQ(walk(corpus, lookFor(QStringLiteral("cat 1")), {true, true}), list({"A0", "A0"}));
    }
}

TEST(SearchStepperTest, ReportsNotFoundAfterOneRoundEvenThroughEmptySets)
{
    for (const int current : {0, 1, 2}) {
        for (const bool forward : {true, false}) {
            SearchCorpus corpus =
                corpusOf({{QStringLiteral("x")}, {}, {QStringLiteral("y"), QStringLiteral("z")}}, current);
            SearchStepper stepper;
            int examined = 0;
            // Turns true only after 1000 calls, far more than three clipboards need, so a round
            // that ends as it should is not cut short by it.
            const auto counting = [&examined] { return ++examined > 1000; };
            // With labels and text both switched off not even the clipboard "x" may match.
            EXPECT_EQ(stepper.step(corpus, {QStringLiteral("x"), false, false, false}, forward, counting),
                SearchStepper::Outcome::NotFound)
                << current << forward;
            // The same stepper is used after a miss, so it has no match to go on from and must
            // still end after one round.
            EXPECT_EQ(stepper.step(corpus, lookFor(QStringLiteral("none")), forward), SearchStepper::Outcome::NotFound);
        }
    }
    // A corpus without sets has no current set to start in; the step must still return.
    SearchCorpus empty;
    EXPECT_EQ(SearchStepper().step(empty, lookFor(QStringLiteral("x")), true), SearchStepper::Outcome::NotFound);
}

// While the user types, a longer text can only match where the shorter one did, so nothing before
// the first match of "al" needs another look. The shortcut is compared with a stepper that
// searches from the start.
TEST(SearchStepperTest, StartingFromTheLastFirstMatchFindsWhatAFullSearchFinds)
{
    SearchCorpus corpus = corpusOf({{QStringLiteral("alpha"), QStringLiteral("beta")},
        {QStringLiteral("alpine"), QStringLiteral("alphabet")}, {QStringLiteral("alp")}});
    // "alp" and "alph" stay on "alpha" in the first set, "alphab" moves on to "alphabet" in the
    // second, and "alpx" matches nothing.
    for (const char *longer : {"alp", "alph", "alphab", "alpx"}) {
        SearchStepper full;
        const SearchStepper::Outcome expected = full.step(corpus, lookFor(QString::fromLatin1(longer)), true);
        SearchStepper shortcut;
        ASSERT_EQ(shortcut.step(corpus, lookFor(QStringLiteral("al")), true), SearchStepper::Outcome::Found);
        const SearchStepper::Outcome got =
            shortcut.restartForwardFrom(corpus, lookFor(QString::fromLatin1(longer)), shortcut.current());
        ASSERT_EQ(got, expected) << longer;
        if (got == SearchStepper::Outcome::Found) {
            EXPECT_EQ(shortcut.current(), full.current()) << longer;
        }
        // The search goes on from there as a full one would.
        EXPECT_EQ(shortcut.step(corpus, lookFor(QString::fromLatin1(longer)), true),
            full.step(corpus, lookFor(QString::fromLatin1(longer)), true));
        // Compared after a miss as well: for "alpx" both steppers must be left in the same state.
        EXPECT_EQ(shortcut.current(), full.current()) << longer;
    }
}

TEST(SearchWorkerTest, RunsTheHighestPriorityFirstInTheOrderPostedAndDropsWhatIsAsked)
{
    // Tasks add to the list on the worker's thread while this thread owns it, hence the lock. The
    // test reads the list only after waitForDone() or once the worker is gone.
    std::mutex mutex;
    QStringList ran;
    const auto note = [&](const char *name) {
        return [&, name] {
            const std::lock_guard lock(mutex);
            ran.append(QString::fromLatin1(name));
        };
    };
    // The promises and futures are declared outside the worker's block, so they outlive the tasks
    // that wait on them.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> holdAgain;
    std::shared_future<void> heldAgain = holdAgain.get_future().share();
    std::thread releaser;
    {
        SearchWorker worker(QStringLiteral("test-search"));
        // The first task reaches an idle thread: it keeps its place all the same.
        worker.post(3, note("corpus"));
        worker.post(2, note("step 1"));
        worker.waitForDone();
        std::promise<void> blocking;
        worker.post(0, [&blocking, released] {
            blocking.set_value();
            released.wait();
        });
        // Once this returns the blocking task holds the thread, so everything posted next has to
        // queue. Without it some tasks could run before the rest were posted, and the order would
        // be chance.
        blocking.get_future().wait();
        worker.post(0, note("read ahead"));
        worker.post(2, note("step 2"));
        worker.post(1, note("next set"));
        worker.post(3, note("end"));
        worker.post(2, note("step 3"));
        worker.post(1, note("dropped"));
        worker.drop(1);
        // No task has priority 5, so this must change nothing.
        worker.drop(5);
        // Has to come before waitForDone(), which would otherwise wait for a task that is itself
        // waiting.
        release.set_value();
        worker.waitForDone();
        // Of the queued tasks, "end" (3) goes first, then "step 2" and "step 3" (both 2) as
        // posted, then "read ahead" (0), though that was posted first. Both tasks of priority 1
        // were dropped.
        EXPECT_EQ(ran, list({"corpus", "step 1", "end", "step 2", "step 3", "read ahead"}));

        // Going away drops what waits and lets the one running end.
        worker.post(0, [heldAgain] { heldAgain.wait(); });
        worker.post(0, note("never"));
        // The worker is destroyed at the end of this block while its task still waits, so another
        // thread has to let that task go. The delay gives the destructor time to start first.
        releaser = std::thread([&holdAgain] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            holdAgain.set_value();
        });
    }
    // A std::thread still joinable when destroyed ends the program.
    releaser.join();
    EXPECT_FALSE(ran.contains(QStringLiteral("never")));
}

// Sets up "Work" on disk, with "Quarterly plan" at index 1, and the current set "Main" in memory,
// with "plan B, unsaved" at index 0. Searching for "plan" thus has one answer from each source.
class SearchAcrossSetsTest : public PasteFixture
{
public:
    void SetUp() override
    {
        PasteFixture::SetUp();
        store.addSet(QStringLiteral("Home"));
        ClipboardList work {textRecord(QStringLiteral("meeting notes")), richRecord(QStringLiteral("Quarterly plan"))};
        store.manager->writeClipboards(work, store.manager->filePathForClipboardSet(QStringLiteral("Work")));
        // The tests read the set's folder, so the write has to be finished before they start.
        store.manager->waitForSaves();
        // The current set's newest clipboard is not on disk yet.
        setClipboards({textRecord(QStringLiteral("plan B, unsaved")), textRecord(QStringLiteral("shopping"))});
    }
};

TEST_F(SearchAcrossSetsTest, ReadsOtherSetsFromTheirFoldersAndTheCurrentOneFromMemory)
{
    const QList<SearchMatch> found = AllSetsSearch::matches(*store.manager, lookFor(QStringLiteral("PLAN")));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).setName, QStringLiteral("Main"));
    EXPECT_EQ(found.at(0).clipboardIndex, 0);
    EXPECT_EQ(found.at(1).setName, QStringLiteral("Work"));
    EXPECT_EQ(found.at(1).clipboardIndex, 1);
    // "Quarterly" takes 0 to 8 and the space 9, so "plan" starts at 10.
    EXPECT_EQ(found.at(1).start, 10);

    SearchCorpus corpus = SearchCorpus::fromSets(*store.manager);
    // Only the current set is there from the start; the others are read when a search enters them
    // or a reader runs.
    EXPECT_EQ(corpus.loadedSetCount(), 1);
    EXPECT_EQ(corpus.set(corpus.currentSetIndex()).name, QStringLiteral("Main"));

    // "Search Again In Another Set" goes past the current set, wrapping round.
    ASSERT_EQ(NextSetSearch::find(corpus, QStringLiteral("quarterly")), 1);
    // "shopping" is only in the current set, which this search leaves out.
    EXPECT_EQ(NextSetSearch::find(corpus, QStringLiteral("shopping")), std::nullopt);
    SearchCorpus single(&store.files, {SearchCorpus::Set {QStringLiteral("Main"), QString(), ClipboardList()}}, 0);
    EXPECT_EQ(NextSetSearch::find(single, QStringLiteral("plan")), std::nullopt);
}

// Sets are read ahead on other threads while the walk may enter them: each
// is read once, the walk takes what the readers read, and a reader left
// over when the dialog has closed reads into nothing of the corpus gone.
TEST_F(SearchAcrossSetsTest, ReadersOnOtherThreadsFillTheCorpusTheWalkSearches)
{
    for (int round = 0; round < 20; ++round) {
        SearchCorpus corpus = SearchCorpus::fromSets(*store.manager);
        std::vector<std::thread> readers;
        // Two readers for each set compete for the same slot, and the search below enters the sets
        // while they run. The rounds repeat this to vary the timing.
        for (int i = 0; i < corpus.setCount(); ++i) {
            readers.emplace_back(corpus.reader(i));
            readers.emplace_back(corpus.reader(i));
        }
        ASSERT_EQ(NextSetSearch::find(corpus, QStringLiteral("quarterly")), 1);
        // Joined before the counts, which are fixed only when all readers are done, and before the
        // corpus goes at the end of the round.
        for (std::thread &reader : readers)
            reader.join();
        EXPECT_EQ(corpus.loadedSetCount(), corpus.setCount());
        EXPECT_EQ(corpus.clipboards(1).size(), 2);
    }
    std::function<void()> leftOver;
    {
        SearchCorpus corpus = SearchCorpus::fromSets(*store.manager);
        // The reader is run after its corpus is destroyed, so it must not depend on the corpus
        // object itself.
        leftOver = corpus.reader(1);
    }
    leftOver();
}

TEST_F(SearchAcrossSetsTest, LeavesASetItCannotReadAsItIsOnDisk)
{
    const QString metadata =
        store.manager->filePathForClipboardSet(QStringLiteral("Work")) + QStringLiteral("/metadata");
    QFile damaged(metadata);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a set");
    damaged.close();
    // Only the match in "Main" is left; the damaged set is skipped and does not fail the whole
    // search.
    EXPECT_EQ(AllSetsSearch::matches(*store.manager, lookFor(QStringLiteral("plan"))).size(), 1);
    // No copy is kept aside: that would keep the writer from tidying the folder.
    EXPECT_TRUE(QFileInfo::exists(metadata));
    EXPECT_FALSE(QFileInfo::exists(metadata + QStringLiteral(".corrupt")));
}

TEST_F(SearchAcrossSetsTest, PastesAFoundClipboardOfAnotherSetFromItsOwnFolder)
{
    FoundClipboardFunctions functions(*engine, store.files);
    functions.setUrlFunctions(&urls);
    const QList<SearchMatch> found = AllSetsSearch::matches(*store.manager, lookFor(QStringLiteral("quarterly")));
    ASSERT_EQ(found.size(), 1);
    // Makes sure the paste below has to fetch the items from the folder of "Work", not from that
    // of the current set.
    ASSERT_FALSE(found.first().clipboard.items().has_value()) << "read from disk without its items";

    EXPECT_TRUE(functions.perform(found.first(), QStringLiteral("Paste")));
    EXPECT_EQ(keys.received, list({"items:public.html+public.utf8-plain-text"}));

    // A text paste leaves the clipboard's own items on the pasteboard.
    keys.received.clear();
    EXPECT_TRUE(functions.perform(found.first(), QStringLiteral("Paste As Unformatted Text")));
    EXPECT_EQ(keys.received, list({"paste:Quarterly plan"}));
    EXPECT_EQ(pasteboardContents(), QStringLiteral("items:public.html+public.utf8-plain-text"));

    // The URL service gives nothing: nothing is pasted, the items go back.
    keys.received.clear();
    urls.shortUrl.reset();
    // True means the function was taken on, not that something was pasted: it is returned here
    // with no keys sent, while "Delete" below gives false.
    EXPECT_TRUE(functions.perform(found.first(), QStringLiteral("Paste As TinyURL")));
    EXPECT_TRUE(keys.received.isEmpty());
    EXPECT_EQ(pasteboardContents(), QStringLiteral("items:public.html+public.utf8-plain-text"));
    EXPECT_FALSE(functions.perform(found.first(), QStringLiteral("Delete")));
}

TEST_F(SearchAcrossSetsTest, ATypedSearchReplacesTheOneBeforeAndStepsGoOnFromIt)
{
    ClipboardSearch search;
    QSignalSpy found(&search, &ClipboardSearch::found);
    QSignalSpy notFound(&search, &ClipboardSearch::notFound);
    search.begin(SearchCorpus::fromSets(*store.manager));
    // All four are asked before the event loop runs again, so the first three are outdated before
    // an answer can be delivered.
    for (const char *typed : {"p", "pl", "pla", "plan"})
        search.searchAsTyped(lookFor(QString::fromLatin1(typed)));
    ASSERT_TRUE(found.wait(5000));
    search.waitForWorker();
    QCoreApplication::processEvents();
    // Only the last text's answer arrives: the others are stale.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().first().value<SearchMatch>().clipboardIndex, 0);

    // Steps do not replace each other as typed searches do: both are answered, first with "Work"
    // and then, wrapping round, with "Main". That makes three answers with the typed one.
    search.step(lookFor(QStringLiteral("plan")), true);
    search.step(lookFor(QStringLiteral("plan")), true);
    search.waitForWorker();
    QCoreApplication::processEvents();
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.at(1).first().value<SearchMatch>().setName, QStringLiteral("Work"));
    EXPECT_EQ(found.at(2).first().value<SearchMatch>().setName, QStringLiteral("Main"));

    // Typing again outdates a step not yet answered.
    search.step(lookFor(QStringLiteral("plan")), true);
    search.searchAsTyped(lookFor(QStringLiteral("planx")));
    ASSERT_TRUE(notFound.wait(5000));
    search.waitForWorker();
    QCoreApplication::processEvents();
    // The step asked just before "planx" would have been the fourth; its answer must not show up.
    EXPECT_EQ(found.size(), 3);
    EXPECT_FALSE(search.busy());

    // Closing the dialog drops what was asked and not answered.
    search.step(lookFor(QStringLiteral("plan")), true);
    search.end();
    EXPECT_FALSE(search.busy());
    search.waitForWorker();
    QCoreApplication::processEvents();
    // Three found and one not found, as before the last step: end() left that step without an
    // answer.
    EXPECT_EQ(found.size() + notFound.size(), 4);
}

// The dialog opened again after a close searches the new corpus, however the
// worker's tasks and the typing interleave; a search in another set asked
// for from the grid answers though the dialog closed meanwhile.
TEST_F(SearchAcrossSetsTest, EveryOpeningSearchesItsOwnCorpusAndASearchInAnotherSetOutlivesTheDialog)
{
    ClipboardSearch search;
    QSignalSpy found(&search, &ClipboardSearch::found);
    QSignalSpy notFound(&search, &ClipboardSearch::notFound);
    for (int opening = 0; opening < 200; ++opening) {
        search.begin(SearchCorpus::fromSets(*store.manager));
        for (const char *typed : {"q", "qu", "qua", "quar"})
            search.searchAsTyped(lookFor(QString::fromLatin1(typed)));
        search.waitForWorker();
        QCoreApplication::processEvents();
        // Four texts are typed but one answer is due for each opening. A larger count would mean
        // that a stale answer, or one from an earlier opening, got through.
        ASSERT_EQ(found.size(), opening + 1) << "opening " << opening;
        ASSERT_EQ(found.last().first().value<SearchMatch>().setName, QStringLiteral("Work"));
        search.end();
    }
    EXPECT_EQ(notFound.size(), 0);

    QSignalSpy nextSet(&search, &ClipboardSearch::nextSetFound);
    search.begin(SearchCorpus::fromSets(*store.manager));
    // This search is given a corpus of its own, so end() can discard the dialog's without taking
    // away what it reads.
    search.searchNextSet(SearchCorpus::fromSets(*store.manager), QStringLiteral("meeting"));
    search.end();
    ASSERT_TRUE(nextSet.wait(5000));
    EXPECT_EQ(nextSet.first().first().toString(), QStringLiteral("Work"));
}

} // namespace quillbox::test
