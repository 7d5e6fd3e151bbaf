/*
 * Pulls the host out of a URL by plain byte searches and judges redirects by it under a policy.
 */
#include "net/Redirects.h"

QByteArray UrlHostName(const QByteArray &url)
{
    const qsizetype slashes = url.indexOf("//");
    QByteArray host = slashes < 0 ? url : url.mid(slashes + 2);
    for (const char stop : { '/', '?', '#' }) {
        const qsizetype at = host.indexOf(stop);
        if (at >= 0)
            host.truncate(at);
    }
    const qsizetype at = host.lastIndexOf('@');
    if (at >= 0)
        host = host.mid(at + 1);
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        return (close < 0 ? host : host.left(close + 1)).toLower();
    }
    const qsizetype colon = host.indexOf(':');
    if (colon >= 0)
        host.truncate(colon);
    return host.toLower();
}

QByteArray SecondLevelDomain(const QByteArray &host)
{
    const qsizetype last = host.lastIndexOf('.');
    if (last < 0)
        return host;
    const qsizetype previous = host.lastIndexOf('.', last - 1);
    // "a.b.example.com" gives "example.com"; a name with at most one dot comes back whole.
    return previous < 0 ? host : host.mid(previous + 1);
}

QByteArray ForceHTTPScheme(const QByteArray &url)
{
    QByteArray result;
    qsizetype from = 0;
    const QByteArray lower = url.toLower();
    for (qsizetype at = lower.indexOf("https://"); at >= 0; at = lower.indexOf("https://", from)) {
        // Positions found in the lower-case copy index the original text, which keeps its own case
        // outside the replaced schemes.
        result += url.mid(from, at - from) + "http://";
        from = at + 8;
    }
    return result + url.mid(from);
}

QByteArray RedirectRefusal(quint8 policy, const QByteArray &oldURL, const QByteArray &newURL)
{
    // A redirect to the same URL is refused under every policy. Otherwise only rpSameDomain and
    // rpSameHost compare hosts.
    if (newURL == oldURL)
        return "3xx: cyclic or https with ForceHTTP redirect";
    const QByteArray oldHost = UrlHostName(oldURL), newHost = UrlHostName(newURL);
    if (policy == rpSameDomain && SecondLevelDomain(oldHost) != SecondLevelDomain(newHost))
        return "3xx: redirect to another domain (level 2)";
    if (policy == rpSameHost && oldHost != newHost)
        return "3xx: redirect to another domain";
    return {};
}
