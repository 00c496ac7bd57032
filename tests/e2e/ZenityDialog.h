#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace quillbox::test {

/// A GTK dialog of zenity on the test's display; what it prints when OK is
/// pressed is what it received. Killed when it goes out of scope.
class ZenityDialog
{
public:
    /// Starts zenity with \a arguments and waits for its window to show.
    explicit ZenityDialog(const QStringList &arguments);
    ~ZenityDialog();
    ZenityDialog(const ZenityDialog &) = delete;
    ZenityDialog &operator=(const ZenityDialog &) = delete;

    /// The dialog's X window id as xdotool prints it; empty when it never showed.
    [[nodiscard]] const QString &window() const { return m_window; }
    /// Activates the dialog; false when it has no window or the window manager refused.
    [[nodiscard]] bool focus() const;
    /// Focuses the dialog, presses OK and returns result(). In a form, Return
    /// does not press OK: from the last field, Tab passes Cancel and reaches it.
    QString accept(bool fromLastFieldOfAForm = false);
    /// Waits for the dialog to end and returns its output without the line end.
    QString result();

private:
    QProcess m_process;
    QString m_window;
};

} // namespace quillbox::test
