#pragma once

#include "platform/Workspace.h"
#include "platform/x11/DesktopEntryLookup.h"

#include <QAbstractNativeEventFilter>

struct xcb_connection_t;

namespace quillbox {

/// The desktop seen through the EWMH window manager: the active window
/// (_NET_ACTIVE_WINDOW) names the frontmost application, a request to the
/// window manager hands focus back, and logind's PrepareForSleep on the
/// system bus tells of a wake.
///
/// Works on the X connection of the running QGuiApplication; destroy it
/// before the application object.
class X11Workspace : public Workspace, private QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit X11Workspace(QObject *parent = nullptr);
    ~X11Workspace() override;

    [[nodiscard]] bool isAvailable() const { return m_connection != nullptr; }

    [[nodiscard]] ApplicationInfo frontmostApplication() const override;
    /// The classes of the windows of _NET_CLIENT_LIST.
    [[nodiscard]] QList<ApplicationInfo> openApplications() const override;
    /// Asks the window manager to activate the application's window, or
    /// focuses and raises it directly when no window manager takes requests.
    bool activate(const ApplicationInfo &application) override;
    /// Sends the window manager an application's activation request carrying
    /// \a userTime, or focuses the window directly when no window manager
    /// takes requests. Nothing is sent without a time: Qt's own request
    /// stands then.
    bool activateOwnWindow(quint64 window, quint32 userTime) override;
    /// Opens \a url with xdg-open, the URL passed as one argument. xdg-open
    /// missing from the PATH, or ending with "no program for it" (status 3),
    /// is told by urlOpenerMissing().
    bool openUrl(const QUrl &url) override;
    /// Starts the executable at \a path, without arguments and without a shell.
    bool launchApplication(const QString &path) override;

    /// The application owning \a window, whether or not it is active.
    [[nodiscard]] ApplicationInfo applicationForWindow(quint32 window) const;

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void activeWindowChanged();
    [[nodiscard]] quint32 activeWindow() const;
    [[nodiscard]] quint32 windowPid(quint32 window) const;
    [[nodiscard]] bool windowManagerSupportsActivation() const;
    /// Asks the window manager (_NET_ACTIVE_WINDOW) to activate \a window,
    /// as \a source (pager or application) at \a userTime.
    void requestActivation(quint32 window, quint32 source, quint32 userTime);
    [[nodiscard]] quint32 atom(const char *name) const;

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_netActiveWindow = 0;
    /// What GTK and Qt name a window's application (or desktop file) by.
    quint32 m_applicationIdAtoms[2] = {};
    quint32 m_lastActiveWindow = 0;
    mutable DesktopEntryLookup m_desktopEntries;
};

} // namespace quillbox
