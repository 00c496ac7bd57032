#pragma once

#include <QStringList>

namespace quillbox {

/// What the system recorded about this program, for the debugging report:
/// its lines in the system log and its crash reports. Reading may take a
/// moment (it may ask other programs) but is bounded in time and size.
class DiagnosticLogs
{
public:
    virtual ~DiagnosticLogs() = default;
    /// The program's recent lines in the system log, oldest first.
    [[nodiscard]] virtual QStringList programLogLines() const = 0;
    /// The program's recent crash reports, newest first.
    [[nodiscard]] virtual QStringList crashReports() const = 0;
};

} // namespace quillbox
