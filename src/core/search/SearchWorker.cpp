/*
 * Runs posted tasks on one owned thread, which takes them from queues guarded by m_mutex. post()
 * wakes the loop in runTasks() through m_wake; the loop and drop() signal m_idle once nothing
 * waits or runs, which is what waitForDone() waits for.
 */
#include "core/search/SearchWorker.h"

#include <QThread>

namespace quillbox {

// m_thread is declared last, so the mutex, queues and flags exist before the thread starts using
// them.
SearchWorker::SearchWorker(const QString &threadName)
    : m_thread(QThread::create([this] { runTasks(); }))
{
    m_thread->setObjectName(threadName);
    m_thread->start();
}

SearchWorker::~SearchWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    m_thread->wait();
}

void SearchWorker::post(int priority, Task task)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting[priority].push_back(std::move(task));
    }
    m_wake.notify_one();
}

void SearchWorker::drop(int priority)
{
    std::deque<Task> dropped;
    {
        const std::lock_guard lock(m_mutex);
        const auto waiting = m_waiting.find(priority);
        if (waiting == m_waiting.end())
            return;
        dropped.swap(waiting->second);
        m_waiting.erase(waiting);
        // The loop signals only after running a task, so dropping the last waiting ones while none
        // runs must signal here.
        if (m_waiting.empty() && !m_running)
            m_idle.notify_all();
    }
    // What the tasks hold is let go outside the lock.
}

void SearchWorker::waitForDone()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_waiting.empty() && !m_running; });
}

void SearchWorker::runTasks()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            return;
        const auto first = m_waiting.begin();
        Task task = std::move(first->second.front());
        first->second.pop_front();
        if (first->second.empty())
            m_waiting.erase(first);
        m_running = true;
        lock.unlock();
        task();
        // Lets go of what the task captured while still unlocked and before m_running is cleared,
        // so waitForDone() cannot return ahead of it.
        task = nullptr;
        lock.lock();
        m_running = false;
        if (m_waiting.empty())
            m_idle.notify_all();
    }
}

} // namespace quillbox
