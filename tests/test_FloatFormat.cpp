/*
 * Checks two number-to-text routines against fixed expectations. FormatFloat lays out a value by a
 * pattern of 0 and # places, with any trailing text and a chosen decimal separator. FloatToStr
 * writes a value in its shortest text. On failure, each pattern row prints its value and pattern,
 * so the failing row names itself.
 */
#include "app/FloatFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FloatFormat, Patterns)
{
    struct TCase
    {
        double Value;
        const char16_t *Pattern;
        const char *Expected;
    };
    // The rows pin rounding and padding: 0.125 gives 0.13, so ties go away from zero on the
    // decimal value. 999.95 under ##0.0 grows past the pattern to 1000.0. An all-# pattern drops a
    // zero result entirely, and a value that rounds to zero loses its minus sign.
    const TCase cases[] = {
        { 100, u"0.0#", "100.0" },
        { 310.25, u"0.0#", "310.25" },
        { 12.345, u"0.0#", "12.35" }, // half away from zero, on the number as written
        { 0.125, u"0.00", "0.13" },
        { 12.5, u"0.00", "12.50" },
        { 5, u"#00.0", "05.0" },
        { 123.45, u"#00.0", "123.5" },
        { 500, u"###0.0", "500.0" },
        { 0.4, u"###0.0", "0.4" },
        { 9.96, u"0.0", "10.0" },
        { 999.95, u"##0.0", "1000.0" },
        { 1.25, u"#0.0 W", "1.3 W" },
        { -1.25, u"#0.0 W", "-1.3 W" },
        { -0.04, u"0.0", "0.0" }, // rounds to zero: no sign
        { 25.5, u"#", "26" },
        { -3.5, u"#", "-4" },
        { 0, u"#", "" },
        { 0.4, u"#", "" },
        { 1e20, u"0", "100000000000000000000" },
        { std::nan(""), u"0.0", "NAN" },
        { -std::numeric_limits<double>::infinity(), u"0.0", "-INF" },
    };
    for (const TCase &c : cases)
        EXPECT_EQ(FormatFloat(c.Value, c.Pattern, u'.'), QString::fromLatin1(c.Expected))
            << c.Value << " " << QString::fromUtf16(c.Pattern).toStdString();
    EXPECT_EQ(FormatFloat(100, u"0.0#", u','), QStringLiteral("100,0"));
}

// Very small and very large magnitudes switch to a capital E exponent with no plus sign.
// 123456789012345 still stays positional.
TEST(FloatFormat, ShortestText)
{
    EXPECT_EQ(FloatToStr(-0.002f, u'.'), QStringLiteral("-0.002"));
    EXPECT_EQ(FloatToStr(-0.002f, u','), QStringLiteral("-0,002"));
    EXPECT_EQ(FloatToStr(0.0, u'.'), QStringLiteral("0"));
    EXPECT_EQ(FloatToStr(0.1, u'.'), QStringLiteral("0.1"));
    EXPECT_EQ(FloatToStr(-0.0005f, u'.'), QStringLiteral("-0.0005"));
    EXPECT_EQ(FloatToStr(123.25, u'.'), QStringLiteral("123.25"));
    EXPECT_EQ(FloatToStr(1500.0, u'.'), QStringLiteral("1500"));
    EXPECT_EQ(FloatToStr(1.5e-5, u'.'), QStringLiteral("1.5E-5"));
    EXPECT_EQ(FloatToStr(1e20, u'.'), QStringLiteral("1E20"));
    EXPECT_EQ(FloatToStr(123456789012345.0, u'.'), QStringLiteral("123456789012345"));
    EXPECT_EQ(FloatToStr(std::nan(""), u'.'), QStringLiteral("NAN"));
}
