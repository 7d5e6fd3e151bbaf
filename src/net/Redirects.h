#pragma once

// The download task's rules for the redirects it follows.

#include <QByteArray>

enum TRedirectPolicy : quint8 {
    rpFollowAll = 0,
    rpFollowNone = 1,
    rpSameHost = 2,
    rpSameDomain = 3, // the same second-level domain
};

// The host name of a URL, lower case, without user, password or port.
QByteArray UrlHostName(const QByteArray &url);
// The last two labels of a host name.
QByteArray SecondLevelDomain(const QByteArray &host);
// Every "https://" (any case) made "http://".
QByteArray ForceHTTPScheme(const QByteArray &url);
// Empty when policy admits the redirect from oldURL to newURL, else the
// reason the task fails with.
QByteArray RedirectRefusal(quint8 policy, const QByteArray &oldURL, const QByteArray &newURL);
