// The search query of the LED selector and the LED table.

#include "windows/SearchMatches.h"

#include <gtest/gtest.h>

namespace {

struct TCase
{
    const char16_t *Query;
    const char16_t *Target;
    bool Match;
};

class SearchMatchesCase : public testing::TestWithParam<TCase>
{
};

TEST_P(SearchMatchesCase, Matches)
{
    const TCase &c = GetParam();
    EXPECT_EQ(SearchMatches(QString::fromUtf16(c.Query), { QString::fromUtf16(c.Target) }), c.Match)
        << QString::fromUtf16(c.Query).toStdString() << " in " << QString::fromUtf16(c.Target).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, SearchMatchesCase,
    testing::Values(
        // Terms match at the start of a word, any letter case.
        TCase { u"nova", u"Nova QT-E", true }, TCase { u"qt", u"Nova QT-E", true },
        TCase { u"e", u"Nova QT-E", true }, // after a hyphen
        TCase { u"ova", u"Nova QT-E", false }, TCase { u"350", u"XPE350", false }, TCase { u"350", u"XPE-350", true },
        TCase { u"e3", u"XPE3", false }, TCase { u"xp", u"expo xp", true }, // a later occurrence at a word start
        TCase { u"ЛАМП", u"лампа", true }, TCase { u"ампа", u"лампа", false },
        TCase { u"a", u"Xa1a", true }, // after a digit
        // All plain terms must be found, no negated one.
        TCase { u"nova -qt", u"Nova QT-E", false }, TCase { u"nova -qt", u"Nova XT-E", true },
        TCase { u"nova xt", u"Nova QT-E", false },
        // A minus negates only before a term.
        TCase { u"a  -b", u"a -b", true }, TCase { u"a  -b", u"a b", false }, TCase { u"a -", u"a -", true },
        TCase { u"- a", u"a -", true }, TCase { u"-a", u"b", true },
        // Quotes keep spaces; an unclosed one runs to the end; a lone one is the term.
        TCase { u"\"ova q\"", u"Nova QT", false }, TCase { u"\"nova q\"", u"Nova QT", true },
        TCase { u"'nova q", u"Nova QT", true }, TCase { u"-\"nova q\"", u"Nova QT", false },
        TCase { u"x \"", u"x \"y", true },
        // A trailing star is dropped; an empty term is never found.
        TCase { u"nov*", u"Nova", true }, TCase { u"*", u"Nova", false }, TCase { u"   ", u"Nova", false },
        TCase { u"\"\"", u"Nova", false }));

TEST(SearchMatches, AnyTargetMayHoldATerm)
{
    const QStringList targets { QStringLiteral("XP-E"), QStringLiteral("Лампа в прихожей") };
    EXPECT_TRUE(SearchMatches(QStringLiteral("xp прих"), targets));
    EXPECT_FALSE(SearchMatches(QStringLiteral("xp -прихож"), targets));
}

} // namespace
