#pragma once

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <functional>

namespace quillbox {

/// Wall time and one-shot timers, behind an interface so that timer-driven
/// behaviour (automatic deletion after hours) is tested by moving a fake
/// clock rather than by waiting. Callbacks run on the thread that owns the
/// clock (the main thread).
class Clock
{
public:
    using TimerId = std::uint64_t;
    using Callback = std::function<void()>;

    virtual ~Clock() = default;

    [[nodiscard]] virtual QDateTime now() const = 0;
    /// Calls \a callback once, \a delay from now. A delay too long to ever
    /// elapse (years) is accepted and simply never fires. Never returns 0.
    virtual TimerId scheduleAfter(std::chrono::seconds delay, Callback callback) = 0;
    /// Forgets a pending timer; unknown or already fired ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

} // namespace quillbox
