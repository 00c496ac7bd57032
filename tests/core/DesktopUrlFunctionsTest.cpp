/*
 * Exercises DesktopUrlFunctions without a desktop or an outside service: a FakeWorkspace records
 * the URLs handed over, and a LoopbackHttpServer plays the shortening service. Settings travel
 * from VXPrefs through Settings::fromPreferences, so a preference has to be stored before that
 * call to have an effect. The last test covers host names that URLAvailable must turn down.
 */
#include "core/url/DesktopUrlFunctions.h"

#include "LoopbackHttpServer.h"
#include "TemporaryHome.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "core/recognition/MatchType.h"
#include "core/url/URLAvailable.h"
#include "platform/fake/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;

// The type is set by hand, not recognised from the text, so a test can pair any text with any
// type.
ClipboardEntry clipboard(const QString &text, MatchType type)
{
    ClipboardEntry entry(text);
    entry.setMatchType(toInt(type));
    return entry;
}

// Every row is marked as a URL, so a refusal can only come from looking at the text itself: its
// scheme, or a form that does not parse, such as a host with a space in it.
TEST(DesktopUrlFunctions, OpensTheTrimmedUrlOfWebMailAndStreamingSchemesOnly)
{
    const struct
    {
        const char *text;
        const char *opened; // nullptr: nothing is handed to the desktop
    } cases[] = {
        {"   https://example.com/a?b=1\n", "https://example.com/a?b=1"},
        {"\thttp://example.com\r\n", "http://example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"ftp://ftp.example.com/pub/", "ftp://ftp.example.com/pub/"},
        {"rtsp://cam.example.com/live", "rtsp://cam.example.com/live"},
        {"file:///etc/passwd", nullptr},
        {"smb://server/share", nullptr},
        {"javascript:alert(1)", nullptr},
        {"https://exa mple.com/", nullptr},
        {"no url here", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        FakeWorkspace workspace;
        DesktopUrlFunctions urls(workspace);
        const bool opened = urls.gotoURLInClipboard(clipboard(QString::fromUtf8(c.text), MatchType::Url));
        EXPECT_EQ(opened, c.opened != nullptr);
        if (c.opened) {
            // Stops here if nothing was opened, since first() needs a non-empty list.
            ASSERT_EQ(workspace.openedUrls().size(), 1);
            EXPECT_EQ(workspace.openedUrls().first().toString(), QString::fromUtf8(c.opened));
        } else {
            EXPECT_TRUE(workspace.openedUrls().isEmpty());
        }
    }
}

// The middle entry begins like a URL but is typed as plain text, and it is skipped: the type
// decides, not the text. The set is listed newest first and opened in that order, and the result
// counts the two opened.
TEST(DesktopUrlFunctions, GoToAllUrlsOpensTheUrlClipboardsNewestFirst)
{
    FakeWorkspace workspace;
    DesktopUrlFunctions urls(workspace);
    const QList<ClipboardEntry> set {
        clipboard(QStringLiteral("https://newest.example/"), MatchType::Url),
        clipboard(QStringLiteral("https://looks-like-a-url.example/ but is text"), MatchType::PlainText),
        clipboard(QStringLiteral("https://oldest.example/"), MatchType::Url),
    };
    EXPECT_EQ(urls.gotoAllURLs(set), 2);
    EXPECT_EQ(workspace.openedUrls(),
        (QList<QUrl> {
            QUrl(QStringLiteral("https://newest.example/")), QUrl(QStringLiteral("https://oldest.example/"))}));
}

TEST(DesktopUrlFunctions, AnyUrlInTheCurrentSet)
{
    EXPECT_FALSE(DesktopUrlFunctions::anyURLSInCurrentSet({}));
    EXPECT_FALSE(DesktopUrlFunctions::anyURLSInCurrentSet({clipboard(QStringLiteral("a"), MatchType::PlainText)}));
    EXPECT_TRUE(DesktopUrlFunctions::anyURLSInCurrentSet({clipboard(QStringLiteral("a"), MatchType::PlainText),
        clipboard(QStringLiteral("https://x.example/"), MatchType::Url)}));
}

TEST(DesktopUrlFunctions, ShortensThroughTheConfiguredService)
{
    test::TemporaryHome home;
    test::LoopbackHttpServer server;
    server.respondWith(200, "https://tinyurl.example/abc");
    VXPrefs prefs(home.paths());
    prefs.setObject(server.address().toString(), QString(PreferenceKeys::urlShortenerServiceAddress));
    FakeWorkspace workspace;
    DesktopUrlFunctions urls(workspace, DesktopUrlFunctions::Settings::fromPreferences(prefs));

    EXPECT_EQ(urls.shortenedURL(QStringLiteral(" https://example.com/a&b \n")),
        QStringLiteral("https://tinyurl.example/abc"));
    EXPECT_EQ(server.requestTargets(), (QList<QByteArray> {"/api-create.php?url=https%3A%2F%2Fexample.com%2Fa%26b"}));

    // The reply has a body, yet a status of 503 must give no URL, so "busy" is never taken for a
    // short address.
    server.respondWith(503, "busy");
    EXPECT_EQ(urls.shortenedURL(QStringLiteral("https://example.com/")), std::nullopt);
}

TEST(DesktopUrlFunctions, SettingsDefaultToThePublicServiceAndHost)
{
    test::TemporaryHome home;
    VXPrefs prefs(home.paths());
    // An empty string stored for the host counts as not set and yields the default, just as the
    // service address does, which is not stored at all.
    prefs.setObject(QString(), QString(PreferenceKeys::urlReachabilityProbeHost));
    const auto settings = DesktopUrlFunctions::Settings::fromPreferences(prefs);
    EXPECT_EQ(settings.serviceAddress, QUrl(QStringLiteral("https://tinyurl.com")));
    EXPECT_EQ(settings.probeHost, QStringLiteral("example.com"));

    prefs.setObject(QStringLiteral("probe.example.org"), QString(PreferenceKeys::urlReachabilityProbeHost));
    EXPECT_EQ(DesktopUrlFunctions::Settings::fromPreferences(prefs).probeHost, QStringLiteral("probe.example.org"));
}

// Three malformed names: an empty one, one with a space, and one with an empty label between its
// dots.
TEST(URLAvailable, AHostThatCannotBeNamedIsNeverAvailable)
{
    for (const char *host : {"", "two words.example", "bad..dots"}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(URLAvailable(QString::fromLatin1(host)));
    }
}

} // namespace
} // namespace quillbox
