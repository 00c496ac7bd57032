#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QThread;

namespace quillbox {

/// The search's one thread. Tasks run one at a time: those of the highest
/// priority first, and within one priority in the order they were posted.
///
/// A one-thread QThreadPool does not keep that promise: a task handed to its
/// idle thread loses its priority, so a step could run before the corpus it
/// was meant to search had been put in place.
class SearchWorker final
{
public:
    using Task = std::function<void()>;

    explicit SearchWorker(const QString &threadName);
    /// Drops the tasks that wait and waits for the one that runs.
    ~SearchWorker();
    SearchWorker(const SearchWorker &) = delete;
    SearchWorker &operator=(const SearchWorker &) = delete;
    SearchWorker(SearchWorker &&) = delete;
    SearchWorker &operator=(SearchWorker &&) = delete;

    void post(int priority, Task task);
    /// Drops the tasks of \a priority that have not started.
    void drop(int priority);
    /// Blocks until no task waits or runs.
    void waitForDone();

private:
    void runTasks();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    /// Highest priority first; a priority with nothing waiting has no entry.
    std::map<int, std::deque<Task>, std::greater<>> m_waiting;
    bool m_running = false;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace quillbox
