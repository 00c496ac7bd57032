#pragma once

#include "platform/DiagnosticLogs.h"

namespace quillbox {

/// Log lines and crash reports set by the test.
class FakeDiagnosticLogs final : public DiagnosticLogs
{
public:
    [[nodiscard]] QStringList programLogLines() const override { return logLines; }
    [[nodiscard]] QStringList crashReports() const override { return crashes; }

    QStringList logLines;
    QStringList crashes;
};

} // namespace quillbox
