#include "SaveQueue.h"

#include <QMutexLocker>

namespace quillbox {

SaveQueue::SaveQueue(QObject *parent)
    : QObject(parent)
{
    // One thread makes the pool a serial queue: writes never overlap and
    // run in the order they were scheduled.
    m_pool.setMaxThreadCount(1);
}

SaveQueue::~SaveQueue()
{
    m_pool.waitForDone();
}

void SaveQueue::enqueue(Job job)
{
    if (!job)
        return;
    {
        QMutexLocker lock(&m_mutex);
        ++m_pending;
    }
    m_pool.start([this, job = std::move(job)] {
        Completion completion = job();
        {
            QMutexLocker lock(&m_mutex);
            // The analyzer loses track of the captured this across the pool.
            m_completions.append(std::move(completion)); // NOLINT(clang-analyzer-core.CallAndMessage)
        }
        QMetaObject::invokeMethod(this, &SaveQueue::applyCompletions, Qt::QueuedConnection);
    });
}

void SaveQueue::waitForSaves()
{
    m_pool.waitForDone();
    applyCompletions();
}

int SaveQueue::pendingJobs() const
{
    QMutexLocker lock(&m_mutex);
    return m_pending;
}

void SaveQueue::applyCompletions()
{
    QList<Completion> ready;
    {
        QMutexLocker lock(&m_mutex);
        ready.swap(m_completions);
        m_pending -= static_cast<int>(ready.size());
    }
    for (const Completion &completion : ready) {
        if (completion)
            completion();
    }
}

} // namespace quillbox
