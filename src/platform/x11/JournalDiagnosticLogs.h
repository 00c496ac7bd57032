#pragma once

#include "platform/DiagnosticLogs.h"

#include <QString>

namespace quillbox {

/// The program's lines in the systemd journal (journalctl), else in the
/// syslog file, and its core dumps known to systemd-coredump (coredumpctl).
/// Each helper runs without a shell, with a deadline, and its output is
/// bounded; a helper that is missing or fails gives nothing.
class JournalDiagnosticLogs final : public DiagnosticLogs
{
public:
    /// \a identifier is the name the program logs under (its syslog ident),
    /// \a executable the name of its program file.
    JournalDiagnosticLogs(QString identifier, QString executable);

    [[nodiscard]] QStringList programLogLines() const override;
    [[nodiscard]] QStringList crashReports() const override;

    static constexpr int MaxLogLines = 300;
    static constexpr int MaxCrashReports = 3;

private:
    QString m_identifier;
    QString m_executable;
};

} // namespace quillbox
