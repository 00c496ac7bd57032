/*
 * Runs zenity and works it through xdotool as a user would. The constructor starts it and keeps
 * the id of its window, focus() activates that window, accept() sends the keys and result()
 * collects what was printed. If zenity does not start, the window id stays empty and focus()
 * returns false.
 */
#include "ZenityDialog.h"

#include "EndToEndSupport.h"

#include <QThread>

namespace quillbox::test {

ZenityDialog::ZenityDialog(const QStringList &arguments)
{
    m_process.start(QStringLiteral("zenity"), arguments);
    if (!m_process.waitForStarted(10000))
        return;
    // --sync makes xdotool wait for a match; of several ids, one to a line, the first is kept.
    m_window = output(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(m_process.processId())})
                   .value_or(QString())
                   .section(QLatin1Char('\n'), 0, 0);
}

ZenityDialog::~ZenityDialog()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ZenityDialog::focus() const
{
    return !m_window.isEmpty() && xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
}

QString ZenityDialog::accept(bool fromLastFieldOfAForm)
{
    // Through XTest to the focused window: GTK ignores keys sent to a window directly.
    static_cast<void>(focus());
    if (fromLastFieldOfAForm) {
        for (int i = 0; i < 2; ++i) {
            xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
            QThread::msleep(200);
        }
    }
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    return result();
}

QString ZenityDialog::result()
{
    // The marker text keeps a dialog that hangs apart from one that printed nothing.
    if (!m_process.waitForFinished(10000))
        return QStringLiteral("<zenity did not finish>");
    QString out = QString::fromUtf8(m_process.readAllStandardOutput());
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

} // namespace quillbox::test
