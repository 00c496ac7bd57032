#pragma once

#include "platform/ApplicationInfo.h"

#include <QList>
#include <QObject>
#include <QUrl>

namespace quillbox {

/// The desktop around the program: which application is in front, handing
/// focus back to it, opening URLs and launching applications.
class Workspace : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Workspace() override = default;

    /// The application whose window is active now; invalid when none is.
    [[nodiscard]] virtual ApplicationInfo frontmostApplication() const = 0;
    /// One entry per application with a window open now, in the window
    /// manager's order, each application once; empty where that is unknown.
    [[nodiscard]] virtual QList<ApplicationInfo> openApplications() const = 0;
    /// Gives the focus back to \a application's window.
    virtual bool activate(const ApplicationInfo &application) = 0;
    /// Asks for the keyboard for our own \a window, shown for the user's
    /// action at \a userTime (HotKeys::lastPressTime()).
    virtual bool activateOwnWindow(quint64 window, quint32 userTime) = 0;
    /// Hands \a url to the desktop's opener; false when it could not be
    /// started. An opener that is missing, or finds no program for the URL,
    /// is told by urlOpenerMissing(), possibly after this returned.
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool launchApplication(const QString &path) = 0;

Q_SIGNALS:
    /// The active window changed to an application's.
    void frontmostApplicationChanged(const quillbox::ApplicationInfo &application);
    /// The session resumed from sleep.
    void didWake();
    /// URLs cannot be opened: \a missing says what is missing, in words
    /// for the user (a program to install or to choose).
    void urlOpenerMissing(const QString &missing);
};

} // namespace quillbox
