#include "platform/SystemClock.h"

#include <QTimer>

#include <algorithm>

namespace quillbox {

namespace {
// A QTimer interval is an int of milliseconds; longer waits are taken in steps.
constexpr std::chrono::milliseconds kLongestStep {std::chrono::hours(24)};
// Anything further away than this is treated as "never by time".
constexpr std::chrono::seconds kNever {std::chrono::hours(24 * 365 * 100)};
} // namespace

struct SystemClock::Pending
{
    Callback callback;
    QDateTime deadline;
    // Deleted later, never inside its own timeout.
    QTimer *timer = nullptr;
    ~Pending()
    {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }
};

SystemClock::SystemClock(QObject *parent)
    : QObject(parent)
{ }

SystemClock::~SystemClock() = default;

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

Clock::TimerId SystemClock::scheduleAfter(std::chrono::seconds delay, Callback callback)
{
    const TimerId id = m_nextId++;
    auto pending = std::make_unique<Pending>();
    pending->callback = std::move(callback);
    pending->timer = new QTimer(this);
    pending->timer->setSingleShot(true);
    const bool never = delay >= kNever;
    if (!never)
        pending->deadline = now().addSecs(std::max<qint64>(0, delay.count()));
    connect(pending->timer, &QTimer::timeout, this, [this, id] { arm(id); });
    m_pending.emplace(id, std::move(pending));
    if (!never)
        arm(id);
    return id;
}

void SystemClock::cancel(TimerId id)
{
    m_pending.erase(id);
}

// Starts the next step towards the deadline, or runs the callback once it
// has passed.
void SystemClock::arm(TimerId id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    const qint64 leftMs = now().msecsTo(it->second->deadline);
    if (leftMs > 0) {
        it->second->timer->start(std::chrono::milliseconds(std::min<qint64>(leftMs, kLongestStep.count())));
        return;
    }
    Callback callback = std::move(it->second->callback);
    m_pending.erase(it);
    if (callback)
        callback();
}

} // namespace quillbox
