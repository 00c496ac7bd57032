#pragma once

#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <functional>

namespace quillbox {

/// The store's one background writer. Jobs run one at a time, in the order
/// they were queued, on a thread of their own; each hands back a completion
/// that runs on the queue's (main) thread, so that the writer never touches
/// what the main thread owns. waitForSaves() is the barrier other operations
/// take before they write sets themselves.
class SaveQueue final : public QObject
{
    Q_OBJECT
public:
    /// The main-thread half of a job's result; may be empty.
    using Completion = std::function<void()>;
    using Job = std::function<Completion()>;

    explicit SaveQueue(QObject *parent = nullptr);
    /// Waits for running jobs; completions not yet applied are dropped, as
    /// their owner is going away.
    ~SaveQueue() override;

    void enqueue(Job job);
    /// Blocks until every queued job has finished, then applies their
    /// completions before returning.
    void waitForSaves();
    /// Jobs queued or running (main thread view).
    [[nodiscard]] int pendingJobs() const;

private:
    void applyCompletions();

    QThreadPool m_pool;
    mutable QMutex m_mutex;
    QList<Completion> m_completions;
    int m_pending = 0;
};

} // namespace quillbox
