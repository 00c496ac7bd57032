#pragma once

#include "platform/SystemLog.h"

namespace quillbox {

/// Writes to syslog (the journal on systemd desktops) and to stderr.
class SyslogSystemLog : public SystemLog
{
public:
    SyslogSystemLog();
    ~SyslogSystemLog() override;
    SyslogSystemLog(const SyslogSystemLog &) = delete;
    SyslogSystemLog &operator=(const SyslogSystemLog &) = delete;

    void write(Level level, const QString &message) override;
};

} // namespace quillbox
