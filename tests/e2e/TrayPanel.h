#pragma once

#include <QProcess>

namespace quillbox::test {

/// A tray on the test's display: trayer, an XEmbed system tray, and a session
/// bus of the tests' own with no StatusNotifierWatcher on it, so Qt embeds
/// the program's icon in trayer whatever bus the machine running the tests has.
/// The bus is exported to the environment, for the program started next.
class TrayPanel
{
public:
    TrayPanel() = default;
    ~TrayPanel();
    TrayPanel(const TrayPanel &) = delete;
    TrayPanel &operator=(const TrayPanel &) = delete;

    /// Starts the bus and trayer and waits for the panel; false with a
    /// reason in \a problem when either is missing.
    [[nodiscard]] bool start(QString *problem);

private:
    QProcess m_bus;
    QProcess m_tray;
};

} // namespace quillbox::test
