#pragma once

#include "platform/Workspace.h"

#include <QList>

namespace quillbox {

class FakeWorkspace : public Workspace
{
    Q_OBJECT
public:
    using Workspace::Workspace;

    [[nodiscard]] ApplicationInfo frontmostApplication() const override { return m_front; }
    [[nodiscard]] QList<ApplicationInfo> openApplications() const override { return m_open; }
    bool activate(const ApplicationInfo &application) override;
    bool activateOwnWindow(quint64 window, quint32 userTime) override;
    bool openUrl(const QUrl &url) override;
    bool launchApplication(const QString &path) override;

    // Test hooks.
    /// \a application comes to the front, as when the user clicks its window.
    void bringToFront(const ApplicationInfo &application);
    void simulateWake() { Q_EMIT didWake(); }
    /// What openApplications() answers.
    void setOpenApplications(const QList<ApplicationInfo> &open) { m_open = open; }
    [[nodiscard]] const QList<QUrl> &openedUrls() const { return m_openedUrls; }
    /// openUrl() fails from now on, as on a desktop with no program for the URL.
    void refuseUrls(bool refuse) { m_refuseUrls = refuse; }
    /// openUrl() fails from now on and says \a missing, as on a desktop
    /// without xdg-open; empty: URLs open again.
    void setUrlOpenerMissing(const QString &missing) { m_openerMissing = missing; }
    [[nodiscard]] const QList<QString> &launchedApplications() const { return m_launched; }
    struct OwnActivation
    {
        quint64 window;
        quint32 userTime;
        friend bool operator==(const OwnActivation &, const OwnActivation &) = default;
    };
    /// Every activateOwnWindow() call, in order.
    [[nodiscard]] const QList<OwnActivation> &ownActivations() const { return m_ownActivations; }

private:
    ApplicationInfo m_front;
    QList<ApplicationInfo> m_open;
    QList<QUrl> m_openedUrls;
    bool m_refuseUrls = false;
    QString m_openerMissing;
    QList<QString> m_launched;
    QList<OwnActivation> m_ownActivations;
};

} // namespace quillbox
