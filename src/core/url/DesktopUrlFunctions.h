#pragma once

#include "core/records/ClipboardEntry.h"
#include "core/url/TinyUrlShortener.h"
#include "core/url/UrlFunctions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace quillbox {

class VXPrefs;
class Workspace;

/// The URL functions of clipboards recognised as URLs: open one ("Go To
/// URL"), open all of the current set ("Go To All URLs"), shorten one
/// ("Paste As TinyURL", pasted by the caller), and the reachability checks
/// the function menus make before offering them.
///
/// Only web, mail and streaming URLs are handed to the desktop: a copied
/// "file://" text or a custom scheme would otherwise start whatever program
/// the desktop associates with it. Failures are logged and the results say
/// what happened; a desktop that cannot open URLs at all tells the user
/// through Workspace::urlOpenerMissing().
class DesktopUrlFunctions final : public UrlFunctions
{
public:
    struct Settings
    {
        /// Scheme, host and port of the URL-shortening service.
        QUrl serviceAddress {QString(TinyUrlShortener::DefaultServiceAddress)};
        /// The well-known web host probed before "Go To URL" is offered.
        QString probeHost {QStringLiteral("example.com")};
        std::chrono::milliseconds timeout = TinyUrlShortener::DefaultTimeout;

        /// The settings stored in \a prefs, defaults for absent or empty keys.
        [[nodiscard]] static Settings fromPreferences(const VXPrefs &prefs);
    };

    /// With the default settings.
    explicit DesktopUrlFunctions(Workspace &workspace);
    DesktopUrlFunctions(Workspace &workspace, Settings settings);

    /// Applies new settings (the preferences were applied again).
    void setSettings(Settings settings);
    [[nodiscard]] const Settings &settings() const { return m_settings; }

    /// The schemes opened: http, https, ftp, mailto and rtsp.
    [[nodiscard]] static const QStringList &openableSchemes();
    /// \a text trimmed of white space and line ends as a URL, or std::nullopt
    /// when it is not a valid URL of an openable scheme.
    [[nodiscard]] static std::optional<QUrl> openableUrl(const QString &text);

    bool gotoURLInClipboard(const ClipboardEntry &entry) override;
    /// Opens the URL of every clipboard of \a clipboards recognised as a URL,
    /// in list order (newest first); answers how many were opened.
    int gotoAllURLs(const QList<ClipboardEntry> &clipboards);
    /// Whether some clipboard of \a clipboards is recognised as a URL.
    [[nodiscard]] static bool anyURLSInCurrentSet(const QList<ClipboardEntry> &clipboards);

    [[nodiscard]] std::optional<QString> shortenedURL(const QString &plainText) override;
    /// The same with the reason of a failure.
    [[nodiscard]] TinyUrlShortener::Result shorten(const QString &plainText) const;

    /// Whether "Go To URL" and "Paste As TinyURL" are worth offering now.
    [[nodiscard]] bool webAvailable() const;
    [[nodiscard]] bool shortenerAvailable() const;

private:
    Workspace &m_workspace;
    Settings m_settings;
};

} // namespace quillbox
