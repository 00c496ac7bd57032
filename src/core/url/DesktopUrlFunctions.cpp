/*
 * Opens the URLs held by clipboards, passes URLs on for shortening and answers whether the network
 * looks usable for either. Opening runs from the entry's display text through openableUrl(), which
 * filters by scheme, to the workspace. Shortening and the availability checks read the current
 * settings at each call, so setSettings() takes effect from the next one.
 */
#include "core/url/DesktopUrlFunctions.h"

#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/MatchType.h"
#include "core/url/URLAvailable.h"
#include "core/url/UrlLog.h"
#include "platform/Workspace.h"

#include <QNetworkInformation>

#include <algorithm>

namespace quillbox {

DesktopUrlFunctions::Settings DesktopUrlFunctions::Settings::fromPreferences(const VXPrefs &prefs)
{
    // Starts from the defaults and overwrites just what is stored and not empty; the timeout is
    // not read from the preferences.
    Settings settings;
    const QString address = prefs.objectForKey(QString(PreferenceKeys::urlShortenerServiceAddress)).toString();
    if (!address.isEmpty())
        settings.serviceAddress = QUrl(address);
    const QString host = prefs.objectForKey(QString(PreferenceKeys::urlReachabilityProbeHost)).toString();
    if (!host.isEmpty())
        settings.probeHost = host;
    return settings;
}

DesktopUrlFunctions::DesktopUrlFunctions(Workspace &workspace)
    : DesktopUrlFunctions(workspace, Settings())
{ }

DesktopUrlFunctions::DesktopUrlFunctions(Workspace &workspace, Settings settings)
    : m_workspace(workspace)
    , m_settings(std::move(settings))
{
    // Start following the system's network state once, so the reachability
    // checks of every menu build only read it.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
}

void DesktopUrlFunctions::setSettings(Settings settings)
{
    m_settings = std::move(settings);
}

const QStringList &DesktopUrlFunctions::openableSchemes()
{
    static const QStringList schemes {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
        QStringLiteral("mailto"), QStringLiteral("rtsp")};
    return schemes;
}

std::optional<QUrl> DesktopUrlFunctions::openableUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // A text without a scheme, such as "example.com/page", parses as a relative URL and is refused
    // here instead of being completed to a web address.
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    if (!openableSchemes().contains(url.scheme(), Qt::CaseInsensitive))
        return std::nullopt;
    return url;
}

bool DesktopUrlFunctions::gotoURLInClipboard(const ClipboardEntry &entry)
{
    const std::optional<QUrl> url = openableUrl(entry.displayText());
    if (!url) {
        qCInfo(lcUrl) << "not opening a clipboard: its text is not a web, mail or streaming URL";
        return false;
    }
    if (!m_workspace.openUrl(*url)) {
        // The log line names the scheme alone, so the copied address stays out of the log.
        qCInfo(lcUrl) << "the desktop could not open" << url->scheme() << "URL";
        return false;
    }
    return true;
}

int DesktopUrlFunctions::gotoAllURLs(const QList<ClipboardEntry> &clipboards)
{
    int opened = 0;
    for (const ClipboardEntry &entry : clipboards) {
        // The recognised type is tested first, so a clipboard not recognised as a URL is skipped
        // even if its text would parse as one. Failures do not stop the loop: of three URL
        // clipboards with one that cannot be opened, the answer is 2.
        if (entry.matchType() == toInt(MatchType::Url) && gotoURLInClipboard(entry))
            ++opened;
    }
    return opened;
}

bool DesktopUrlFunctions::anyURLSInCurrentSet(const QList<ClipboardEntry> &clipboards)
{
    // Looks at the recognised type alone, without parsing the text; an empty list answers false.
    return std::any_of(clipboards.cbegin(), clipboards.cend(),
        [](const ClipboardEntry &entry) { return entry.matchType() == toInt(MatchType::Url); });
}

std::optional<QString> DesktopUrlFunctions::shortenedURL(const QString &plainText)
{
    // Blocks until the transfer ends; the reason for a failure is dropped here, and callers who
    // need it use shorten().
    TinyUrlShortener::Result result = shorten(plainText);
    if (!result.ok())
        return std::nullopt;
    return std::move(result.shortUrl);
}

TinyUrlShortener::Result DesktopUrlFunctions::shorten(const QString &plainText) const
{
    return TinyUrlShortener(m_settings.serviceAddress, m_settings.timeout).shorten(plainText);
}

bool DesktopUrlFunctions::webAvailable() const
{
    return URLAvailable(m_settings.probeHost);
}

bool DesktopUrlFunctions::shortenerAvailable() const
{
    // An address without a host gives an empty name, which URLAvailable() answers with false.
    return URLAvailable(m_settings.serviceAddress.host());
}

} // namespace quillbox
