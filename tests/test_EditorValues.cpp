// The curve editor's numbers: the value rule of the calibration edits,
// rounding at the caret, the clipboard's values and the abscissae of the
// drawn curve.

#include "digitizer/EditorValues.h"
#include "library/XMLSimpleParse.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(EditorValues, CalibrationValueRule)
{
    const struct
    {
        const char *text;
        double value;
    } cases[] = {
        { "", 0 },
        { "  ", 0 },
        { "-", 0 },
        { " - ", 0 },
        { "1,5", 1.5 },
        { "1.5", 1.5 },
        { " -2.25 ", -2.25 },
        { "1e3", 1000 },
        { "0.1", 0.1 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadCalibrationValue(QString::fromUtf8(c.text)), c.value) << c.text;
    for (const char *bad : { "abc", "1.2.3", "--", "1,5,", "inf", "nan" })
        EXPECT_THROW(ReadCalibrationValue(QString::fromUtf8(bad)), EConvertError) << bad;
}

TEST(EditorValues, ShortestTextReadsBackExactly)
{
    for (const double value : { 0.1, 1.0 / 3, 12345.678, -1e-300, 1e300, 0.0, 2.5 })
        EXPECT_EQ(ParseUserNumber(FloatToText(value)), value);
    EXPECT_EQ(FloatToText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(FloatToText(-1e6), QStringLiteral("-1000000"));
    EXPECT_EQ(FloatToText(1.5e-7), QStringLiteral("1.5e-07"));
}

TEST(EditorValues, RoundAtCaret)
{
    const struct
    {
        const char *text;
        int caret;
        const char *result; // nullptr: nothing happens
    } cases[] = {
        // The digits right of the caret become zeros.
        { "12345.678", 3, "12300" },
        { "12345.678", 1, "10000" },
        // Right before or right after the separator: a whole number.
        { "12345.678", 5, "12346" },
        { "12345.678", 6, "12346" },
        { "12345,678", 5, "12346" },
        // After the separator: the decimals before the caret stay.
        { "12345.678", 7, "12345.7" },
        { "12345.678", 8, "12345.68" },
        { "0.1234", 4, "0.12" },
        { "-1.25", 4, "-1.3" },
        { "-12345", 4, "-12300" },
        { "0.00123", 6, "0.0012" },
        // Without a separator it counts as standing after the last digit.
        { "98765", 4, "98770" },
        { "98765", 5, "98765" },
        // Nothing at the start or for a text that is no number.
        { "12345.678", 0, nullptr },
        { "12a45", 2, nullptr },
        { "", 1, nullptr },
    };
    for (const auto &c : cases) {
        const std::optional<QString> rounded = RoundAtCaret(QString::fromUtf8(c.text), c.caret);
        if (!c.result)
            EXPECT_FALSE(rounded) << c.text << " at " << c.caret;
        else
            EXPECT_EQ(rounded.value_or(QStringLiteral("none")), QString::fromUtf8(c.result))
                << c.text << " at " << c.caret;
    }
}

TEST(EditorValues, ClipboardValues)
{
    const struct
    {
        const char *text;
        QStringList values;
    } cases[] = {
        { "1\t2\r\n3\t4\r\n", { "1", "2", "3", "4" } },
        { "  1   2\n\n3 ", { "1", "2", "3" } },
        { "\"1,5\"\t\"2 5\"", { "1,5", "2 5" } },
        { "\"say \"\"x\"\"\" 7", { "say \"x\"", "7" } },
        { "\"\" 3", { "", "3" } },
        { "", {} },
        { " \t\r\n", {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitClipboardValues(QString::fromUtf8(c.text)), c.values) << c.text;
}

TEST(EditorValues, CurveSamplesEndEvenWhereSinglePrecisionStalls)
{
    // In single precision 1e6 + s == 1e6 for s = 1/51: a drawing loop that
    // adds s up would never end.
    const std::vector<double> xs = CurveSampleXs(1e6, 1e6 + 1, 2);
    ASSERT_EQ(xs.size(), 52u);
    EXPECT_EQ(xs.front(), 1e6);
    EXPECT_EQ(xs.back(), 1e6 + 1);
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_GT(xs[i], xs[i - 1]);

    EXPECT_EQ(CurveSampleXs(0, 10, 3).size(), 77u);
    for (const auto &[xa, xb] : { std::pair { 1.0, 1.0 }, { 2.0, 1.0 }, { 0.0, INFINITY }, { NAN, 1.0 } })
        EXPECT_TRUE(CurveSampleXs(xa, xb, 4).empty()) << xa << " " << xb;
}
