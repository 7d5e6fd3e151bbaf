/*
 * Table-driven checks of RedirectRefusal against the three policies. An empty refusal means the
 * redirect is allowed, and otherwise a fixed message is expected. The URL helpers it relies on are
 * also checked.
 */
#include "net/Redirects.h"

#include <QList>

#include <gtest/gtest.h>

TEST(Redirects, PoliciesRefuseWhatTheyMust)
{
    struct TCase
    {
        quint8 Policy;
        QByteArray From, To, Refusal;
    };
    // Same-host ignores host case and port, and same-domain compares only the last two labels,
    // ignoring user info. A redirect to the identical URL is refused even under rpFollowAll.
    const QList<TCase> cases {
        { rpFollowAll, "http://a.x.com/1", "http://a.x.com/1", "3xx: cyclic or https with ForceHTTP redirect" },
        { rpFollowAll, "http://a.x.com/1", "http://other.org/1", "" },
        { rpSameHost, "http://a.x.com/1", "http://A.X.com:81/2", "" },
        { rpSameHost, "http://a.x.com/1", "http://b.x.com/1", "3xx: redirect to another domain" },
        { rpSameDomain, "http://a.x.com/1", "http://user@b.x.com/1", "" },
        { rpSameDomain, "http://a.x.com/1", "http://a.y.com/1", "3xx: redirect to another domain (level 2)" },
    };
    for (const TCase &c : cases)
        EXPECT_EQ(RedirectRefusal(c.Policy, c.From, c.To), c.Refusal) << c.From.constData() << " -> " << c.To.constData();
}

TEST(Redirects, ForceHTTPReplacesEverySchemeInAnyCase)
{
    // Both the leading scheme and the one inside the query are rewritten, whatever their case.
    EXPECT_EQ(ForceHTTPScheme("HTTPS://a/?u=https://b"), "http://a/?u=http://b");
    // Credentials, port and path are dropped, and the host is lowercased.
    EXPECT_EQ(UrlHostName("https://u:p@Host.Example:8443/x?y"), "host.example");
    EXPECT_EQ(SecondLevelDomain("a.b.example.com"), "example.com");
}
