#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QUrl>

#include <chrono>

namespace quillbox {

/// Asks a URL-shortening service for the short form of a URL: one GET of
/// "/api-create.php" at the service's address with the long URL as the
/// query value of "url"; the reply's text is the short URL.
///
/// shorten() blocks its caller until the service answers, fails or the
/// timeout passes. The transfer runs on a thread of its own, so the calling
/// thread runs no events meanwhile (no poll tick or hotkey can slip into the
/// middle of a paste).
class TinyUrlShortener
{
public:
    static constexpr QLatin1StringView DefaultServiceAddress {"https://tinyurl.com"};
    static constexpr QLatin1StringView RequestPath {"/api-create.php"};
    static constexpr QLatin1StringView QueryKey {"url"};
    static constexpr std::chrono::milliseconds DefaultTimeout {10000};

    enum class Error {
        None,
        EmptyText, ///< nothing to shorten
        BadServiceAddress, ///< the configured address is not an http(s) URL
        Network, ///< no connection, refused, TLS or protocol failure
        HttpStatus, ///< the service answered with an error status
        NotAUrl, ///< the reply is not one absolute http(s) URL
        TimedOut, ///< no complete reply within the timeout
    };

    struct Result
    {
        QString shortUrl; ///< empty unless error is None
        Error error = Error::None;
        QString detail; ///< for the log: the status or the network error text
        [[nodiscard]] bool ok() const { return error == Error::None; }
    };

    explicit TinyUrlShortener(
        QUrl serviceAddress = QUrl(QString(DefaultServiceAddress)), std::chrono::milliseconds timeout = DefaultTimeout);

    /// The request for \a longUrl (used as given: the caller trims). The value
    /// is percent-encoded whole, so "&", "#", "+" and "%" in the long URL stay
    /// part of the one query value.
    [[nodiscard]] static QUrl requestUrl(const QUrl &serviceAddress, const QString &longUrl);

    /// The short form of \a longUrl, trimmed of white space and line ends first.
    [[nodiscard]] Result shorten(const QString &longUrl) const;

    [[nodiscard]] const QUrl &serviceAddress() const { return m_serviceAddress; }
    [[nodiscard]] std::chrono::milliseconds timeout() const { return m_timeout; }

private:
    QUrl m_serviceAddress;
    std::chrono::milliseconds m_timeout;
};

} // namespace quillbox
