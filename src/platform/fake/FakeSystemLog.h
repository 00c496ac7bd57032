/*
 * Collects log messages in the order written, without their level, for a test to look at.
 */
#pragma once

#include "platform/SystemLog.h"

#include <QStringList>

namespace quillbox {

class FakeSystemLog : public SystemLog
{
public:
    void write(Level, const QString &message) override { m_lines.append(message); }
    [[nodiscard]] const QStringList &lines() const { return m_lines; }
    // Matches a whole message, not a part of one.
    [[nodiscard]] bool contains(const QString &message) const { return m_lines.contains(message); }

private:
    QStringList m_lines;
};

} // namespace quillbox
