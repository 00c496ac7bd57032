#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <map>
#include <memory>

namespace quillbox {

/// The real clock: the system time and QTimer one-shots on the owning
/// thread's event loop. Delays beyond what a QTimer can hold are re-armed in
/// steps until their deadline.
class SystemClock final : public QObject, public Clock
{
    Q_OBJECT
public:
    explicit SystemClock(QObject *parent = nullptr);
    ~SystemClock() override;

    [[nodiscard]] QDateTime now() const override;
    TimerId scheduleAfter(std::chrono::seconds delay, Callback callback) override;
    void cancel(TimerId id) override;

private:
    struct Pending;
    void arm(TimerId id);

    std::map<TimerId, std::unique_ptr<Pending>> m_pending;
    TimerId m_nextId = 1;
};

} // namespace quillbox
