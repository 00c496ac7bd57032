/*
 * Runs the URL shortener against a local HTTP server and checks both sides: the request target the
 * server received and the error or short URL that shorten() returned. The server's reply is set
 * before each call, and shorten() waits for it and answers in its return value. Errors are kept
 * apart by cause, from refusals before any request to replies that are no URL.
 */
#include "core/url/TinyUrlShortener.h"

#include "LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;
using Error = TinyUrlShortener::Error;
using test::LoopbackHttpServer;

const QByteArray kShortUrl = "https://tinyurl.example/y7k2pq";

TEST(TinyUrlShortener, SendsTheLongUrlWholeAsOneQueryValueAndAnswersTheReply)
{
    LoopbackHttpServer server;
    // The added newline must not reach the result, which is compared with the bare URL below.
    server.respondWith(200, kShortUrl + "\n");
    const TinyUrlShortener shortener(server.address(), 5s);

    // Each of these once broke a naive concatenation: "&" and "#" end the
    // value, "+" becomes a space at the service, "%41" is decoded to "A".
    const struct
    {
        const char *clipboardText;
        // The text without the white space around it; a space inside, as in the last case, belongs
        // to the URL.
        const char *longUrl;
    } cases[] = {
        {"https://example.com/plain", "https://example.com/plain"},
        {"  https://example.com/a?b=1&c=2#part\n", "https://example.com/a?b=1&c=2#part"},
        {"https://example.com/q?x=a+b&y=%41%20c", "https://example.com/q?x=a+b&y=%41%20c"},
        {"\thttps://example.com/caf\u00e9 menu\r\n", "https://example.com/caf\u00e9 menu"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clipboardText);
        const TinyUrlShortener::Result result = shortener.shorten(QString::fromUtf8(c.clipboardText));
        EXPECT_EQ(result.error, Error::None) << result.detail.toStdString();
        EXPECT_EQ(result.shortUrl, QString::fromLatin1(kShortUrl));

        const QByteArray target = server.requestTargets().last();
        const QByteArray prefix = "/api-create.php?url=";
        ASSERT_TRUE(target.startsWith(prefix)) << target.toStdString();
        const QByteArray value = target.mid(prefix.size());
        // These characters may appear only percent-encoded, or the service would cut or change the
        // value.
        EXPECT_FALSE(value.contains('&') || value.contains('#') || value.contains('+') || value.contains(' '));
        // Decoding once must give back the long URL. A "%41" in it has to travel as "%2541", which
        // decodes to "%41" and not to "A".
        EXPECT_EQ(QUrl::fromPercentEncoding(value), QString::fromUtf8(c.longUrl));
    }
    EXPECT_EQ(server.requestTargets().size(), std::size(cases));
}

TEST(TinyUrlShortener, KeepsAPathPrefixOfTheServiceAddress)
{
    // The prefix "/tools/" stays in front of the script name, and the colon and slashes of the
    // long URL are encoded.
    EXPECT_EQ(TinyUrlShortener::requestUrl(
                  QUrl(QStringLiteral("https://short.example/tools/")), QStringLiteral("http://a.example/"))
                  .toString(QUrl::FullyEncoded),
        QStringLiteral("https://short.example/tools/api-create.php?url=http%3A%2F%2Fa.example%2F"));
}

TEST(TinyUrlShortener, FailuresAnswerNoShortUrlAndSayWhy)
{
    LoopbackHttpServer server;
    const struct
    {
        const char *name;
        int status;
        QByteArray body;
        Error expected;
    } cases[] = {
        {"service error", 500, "Error", Error::HttpStatus},
        {"rejected URL", 400, "Error", Error::HttpStatus},
        {"empty reply", 200, "", Error::NotAUrl},
        {"portal page", 200, "<html><body>Sign in to the network</body></html>", Error::NotAUrl},
        {"two lines", 200, kShortUrl + "\nhttps://other.example/", Error::NotAUrl},
        {"not web", 200, "javascript:alert(1)", Error::NotAUrl},
    };
    const TinyUrlShortener shortener(server.address(), 5s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.respondWith(c.status, c.body);
        const TinyUrlShortener::Result result = shortener.shorten(QStringLiteral("https://example.com/long"));
        EXPECT_EQ(result.error, c.expected);
        EXPECT_TRUE(result.shortUrl.isEmpty());
    }
}

TEST(TinyUrlShortener, RefusesWithoutARequestWhenThereIsNothingToAskFor)
{
    LoopbackHttpServer server;
    server.respondWith(200, kShortUrl);
    // The service address is good here, so only the blank text can be the reason for refusing.
    EXPECT_EQ(TinyUrlShortener(server.address()).shorten(QStringLiteral(" \n\t")).error, Error::EmptyText);
    for (const char *address : {"file:///tmp/service", "not a url", ""}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(
            TinyUrlShortener(QUrl(QString::fromLatin1(address))).shorten(QStringLiteral("https://a.example/")).error,
            Error::BadServiceAddress);
    }
    EXPECT_TRUE(server.requestTargets().isEmpty());
}

TEST(TinyUrlShortener, NoServiceListeningIsANetworkFailure)
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the probe then leaves a port with no
    // listener, so the connection is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    const TinyUrlShortener shortener(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), 5s);
    EXPECT_EQ(shortener.shorten(QStringLiteral("https://example.com/")).error, Error::Network);
}

TEST(TinyUrlShortener, AServiceThatNeverAnswersTimesOutWithoutRunningTheCallersEvents)
{
    LoopbackHttpServer server;
    server.neverAnswer();
    const TinyUrlShortener shortener(server.address(), 300ms);

    // The paste engine relies on nothing else (a poll tick, a hotkey) running
    // in the middle of a paste: the wait must not spin the caller's event loop.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // Spinning this thread's event loop for the 300 ms of the timeout would let this 10 ms timer
    // fire many times.
    tick.start(10);

    const TinyUrlShortener::Result result = shortener.shorten(QStringLiteral("https://example.com/"));
    EXPECT_EQ(result.error, Error::TimedOut);
    EXPECT_TRUE(result.shortUrl.isEmpty());
    EXPECT_EQ(ticks, 0);
    // The request did arrive, so the time ran out while waiting for the answer and not before
    // anything was sent.
    EXPECT_EQ(server.requestTargets().size(), 1);
}

} // namespace
} // namespace quillbox
