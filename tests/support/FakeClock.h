/*
 * Keeps simulated time in m_now and pending callbacks in a map keyed by timer id. Scheduling
 * stores an absolute deadline reckoned from m_now, and moving the clock forward runs the due
 * callbacks synchronously on the caller's thread.
 */
#pragma once

#include "platform/Clock.h"

#include <QTimeZone>

#include <limits>
#include <map>

namespace quillbox::test {

/// A clock that only moves when told to: advance() runs, in deadline order,
/// every timer that falls due.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC))
        : m_now(std::move(start))
    { }

    [[nodiscard]] QDateTime now() const override { return m_now; }

    TimerId scheduleAfter(std::chrono::seconds delay, Callback callback) override
    {
        const TimerId id = m_nextId++;
        // Overlong delays (the "never" option) saturate instead of overflowing.
        const qint64 maxSeconds = std::numeric_limits<qint64>::max() / 2000;
        // addSecs() works in milliseconds, so the limit keeps delay times 1000 within half the
        // qint64 range. An overlong timer gets an invalid deadline, which advanceTo() skips, yet
        // it still counts as pending until cancelled.
        const QDateTime due = delay.count() >= maxSeconds ? QDateTime() : m_now.addSecs(delay.count());
        m_timers.emplace(id, Timer {due, std::move(callback)});
        return id;
    }

    void cancel(TimerId id) override { m_timers.erase(id); }

    void advanceTo(const QDateTime &when)
    {
        // The search restarts after every callback because a callback may schedule or cancel
        // timers: one that rearms itself every 3 s runs at 3, 6 and 9 when advancing by 10 s.
        // Equal deadlines run lowest id first.
        for (;;) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                if (it->second.due.isValid() && it->second.due <= when &&
                    (next == m_timers.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == m_timers.end())
                break;
            // Callbacks see their own deadline as now(), so delays they schedule count from there.
            m_now = next->second.due;
            Callback callback = std::move(next->second.callback);
            m_timers.erase(next);
            callback();
        }
        m_now = when;
    }
    void advance(std::chrono::seconds by) { advanceTo(m_now.addSecs(by.count())); }
    [[nodiscard]] size_t pendingTimers() const { return m_timers.size(); }

private:
    struct Timer
    {
        QDateTime due; ///< invalid: never
        Callback callback;
    };
    QDateTime m_now;
    std::map<TimerId, Timer> m_timers;
    TimerId m_nextId = 1;
};

} // namespace quillbox::test
