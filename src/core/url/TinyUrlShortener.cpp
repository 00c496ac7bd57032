#include "core/url/TinyUrlShortener.h"

#include "core/url/UrlLog.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace quillbox {

namespace {

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1StringView("https") || scheme == QLatin1StringView("http"));
}

// The reply is pasted into the user's document, so only a reply that is one
// URL counts: an error page served with status 200 (a captive portal) is not
// a short URL.
bool looksLikeShortUrl(const QString &reply)
{
    if (reply.isEmpty())
        return false;
    for (const QChar c : reply) {
        if (c.isSpace())
            return false;
    }
    return isWebUrl(QUrl(reply, QUrl::StrictMode));
}

// Runs on the transfer thread: Qt Network needs an event loop there.
TinyUrlShortener::Result fetch(const QUrl &request, std::chrono::milliseconds timeout)
{
    using Error = TinyUrlShortener::Error;
    QNetworkAccessManager network;
    QNetworkRequest get(request);
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    get.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quillbox"));
    const std::unique_ptr<QNetworkReply> reply(network.get(get));

    // One deadline for the whole exchange: a transfer timeout alone restarts
    // with every byte, so a server trickling data would hold the paste forever.
    bool timedOut = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeout);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    if (timedOut)
        return {{}, Error::TimedOut, QStringLiteral("no reply within %1 ms").arg(timeout.count())};
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError) {
        if (status.isValid())
            return {{}, Error::HttpStatus, QStringLiteral("HTTP status %1").arg(status.toInt())};
        return {{}, Error::Network, reply->errorString()};
    }
    const int code = status.toInt();
    if (code < 200 || code > 299)
        return {{}, Error::HttpStatus, QStringLiteral("HTTP status %1").arg(code)};
    // The service answers in UTF-8; a short URL is ASCII anyway.
    const QString text = QString::fromUtf8(reply->readAll()).trimmed();
    if (!looksLikeShortUrl(text))
        return {{}, Error::NotAUrl, QStringLiteral("reply of %1 characters is not a URL").arg(text.size())};
    return {text, Error::None, {}};
}

} // namespace

TinyUrlShortener::TinyUrlShortener(QUrl serviceAddress, std::chrono::milliseconds timeout)
    : m_serviceAddress(std::move(serviceAddress))
    , m_timeout(timeout)
{ }

QUrl TinyUrlShortener::requestUrl(const QUrl &serviceAddress, const QString &longUrl)
{
    QUrl url = serviceAddress;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + RequestPath);
    // QUrlQuery takes values as already encoded: a raw "%41" would be decoded
    // and a "+" would reach the service as a space. Encoding everything but
    // the unreserved characters first keeps the long URL exactly as it was.
    QUrlQuery query;
    query.addQueryItem(QString(QueryKey), QString::fromLatin1(QUrl::toPercentEncoding(longUrl)));
    url.setQuery(query);
    url.setFragment({});
    return url;
}

TinyUrlShortener::Result TinyUrlShortener::shorten(const QString &longUrl) const
{
    const QString text = longUrl.trimmed();
    if (text.isEmpty())
        return {{}, Error::EmptyText, {}};
    if (!isWebUrl(m_serviceAddress)) {
        qCWarning(lcUrl) << "the URL-shortening service's address is not an http(s) URL:" << m_serviceAddress;
        return {{}, Error::BadServiceAddress, m_serviceAddress.toString()};
    }
    const QUrl request = requestUrl(m_serviceAddress, text);
    Result result;
    const std::unique_ptr<QThread> transfer(QThread::create([&] { result = fetch(request, m_timeout); }));
    transfer->start();
    transfer->wait();
    if (!result.ok())
        qCInfo(lcUrl) << "shortening failed:" << result.detail;
    return result;
}

} // namespace quillbox
