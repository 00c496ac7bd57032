#include "platform/x11/SyslogSystemLog.h"

#include <syslog.h>

#include <cstdio>

namespace quillbox {

SyslogSystemLog::SyslogSystemLog()
{
    openlog("quillbox", LOG_PID, LOG_USER);
}

SyslogSystemLog::~SyslogSystemLog()
{
    closelog();
}

void SyslogSystemLog::write(Level level, const QString &message)
{
    const int priority = level == Level::Error ? LOG_ERR : level == Level::Warning ? LOG_WARNING : LOG_INFO;
    const QByteArray text = message.toUtf8();
    // A fixed format string: the message is data, never a format.
    syslog(priority, "%s", text.constData());
    std::fprintf(stderr, "quillbox: %s\n", text.constData());
}

} // namespace quillbox
