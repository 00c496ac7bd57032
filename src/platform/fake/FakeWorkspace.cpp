/*
 * Records what is asked of the desktop and answers from switches that a test sets. A successful
 * activate() takes the same path as a simulated click, so both send the change signal.
 */
#include "platform/fake/FakeWorkspace.h"

namespace quillbox {

bool FakeWorkspace::activate(const ApplicationInfo &application)
{
    if (!application.isValid())
        return false;
    bringToFront(application);
    return true;
}

bool FakeWorkspace::activateOwnWindow(quint64 window, quint32 userTime)
{
    // Recorded even for window 0, which is then reported as a failure.
    m_ownActivations.append({window, userTime});
    return window != 0;
}

bool FakeWorkspace::openUrl(const QUrl &url)
{
    // A plain refusal comes before the missing opener and sends no signal.
    if (!url.isValid() || m_refuseUrls)
        return false;
    if (!m_openerMissing.isEmpty()) {
        Q_EMIT urlOpenerMissing(m_openerMissing);
        return false;
    }
    m_openedUrls.append(url);
    return true;
}

bool FakeWorkspace::launchApplication(const QString &path)
{
    m_launched.append(path);
    return true;
}

void FakeWorkspace::bringToFront(const ApplicationInfo &application)
{
    // Stored before the signal, so a slot that asks for the frontmost application gets the new
    // one.
    m_front = application;
    Q_EMIT frontmostApplicationChanged(application);
}

} // namespace quillbox
