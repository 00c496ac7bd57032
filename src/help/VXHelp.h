#pragma once

#include "help/VXHelpExport.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quillbox {

/// Hands help requests to the help viewer, a separate program: the request
/// goes into the viewer's settings file (HelpViewerHandOver), then the viewer
/// is started without arguments. At quit it closes the viewer again, but
/// only while the viewer shows this program's help book.
///
/// Nothing is reported: a missing book or viewer leaves nothing shown.
/// Main thread only.
class VXHELP_EXPORT VXHelp
{
public:
    struct Setup
    {
        /// The folder the help book folder lives in (the program's resources).
        QString resourcesFolder;
        /// The help book folder's name inside it.
        QString helpBookFolder;
        /// The viewer's settings file and the socket a running viewer listens on.
        QString viewerSettingsFile;
        QString viewerSocket;
        /// The viewer program.
        QString viewerProgram;
        /// The program's icon as image data, for the viewer's window.
        QByteArray icon;
        /// Starts \a program without arguments; false when it could not.
        std::function<bool(const QString &program)> launch;
    };

    explicit VXHelp(Setup setup);
    ~VXHelp();
    VXHelp(const VXHelp &) = delete;
    VXHelp &operator=(const VXHelp &) = delete;

    /// Shows the book at \a path (a page of the book, or empty) and
    /// \a anchor (or empty); an empty value removes the one handed over before.
    void showHelp(const QString &path, const QString &anchor);
    /// Asks the running viewer to quit when it shows our book.
    void terminate();

    /// The book folder remembered by the last showHelp(); empty before.
    [[nodiscard]] const QString &ourHelpBookFolder() const { return m_ourHelpBookFolder; }

private:
    Setup m_setup;
    QString m_ourHelpBookFolder;
};

} // namespace quillbox
