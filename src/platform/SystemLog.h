#pragma once

#include <QString>

namespace quillbox {

/// The system log: short fixed texts that tell an administrator or a
/// support request what went wrong ("missing clipboards"). Never secrets.
class SystemLog
{
public:
    enum class Level { Info, Warning, Error };
    virtual ~SystemLog() = default;
    virtual void write(Level level, const QString &message) = 0;
};

} // namespace quillbox
