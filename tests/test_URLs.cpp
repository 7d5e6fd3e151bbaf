/*
 * Checks ResolveURL against a table of base and reference pairs, each failure reporting both
 * inputs.
 */
#include "net/URLs.h"

#include <QList>

#include <gtest/gtest.h>

TEST(URLs, ResolveURLAgainstItsBase)
{
    struct TCase
    {
        // Expected is compared byte for byte. In these rows a base with no scheme and host returns
        // the reference as given, and so do references starting with '#' or '/#', absolute
        // references with their own scheme, and a path holding '//'.
        QByteArray Base, Ref, Expected;
    };
    const QList<TCase> cases {
        { "http://h/a/c/d.xml", "../b.xml", "http://h/a/b.xml" },
        { "http://h/a/b", "/x", "http://h/x" },
        { "http://h:8080", "/x", "http://h:8080/x" },
        { "http://h/a/b", "x/y?q=1", "http://h/a/x/y?q=1" },
        { "http://h/a/b", "./x", "http://h/a/x" },
        { "http://h", "x", "http://h/x" },
        { "http://h/a/b", "../../../x", "http://h/x" }, // never above the host
        { "https://h/a", "//m/y", "https://m/y" },
        { "h/a", "//m/y", "//m/y" },
        { "http://h/a", "https://o/z", "https://o/z" },
        { "http://h/a", "#top", "#top" },
        { "http://h/a", "/#top", "/#top" },
        { "http://h/a", "JavaScript:void(0)", "JavaScript:void(0)" },
        { "http://h/a", "", "http://h/a" },
        { "", "x", "x" },
        { "nohost", "/x", "/x" },
        { "http://h/a", "/x//y", "/x//y" },
    };
    for (const TCase &c : cases)
        EXPECT_EQ(ResolveURL(c.Base, c.Ref), c.Expected) << c.Base.constData() << " + " << c.Ref.constData();
}
