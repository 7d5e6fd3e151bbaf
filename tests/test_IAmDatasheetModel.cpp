/*
 * Tests the datasheet window's helpers on one LED built by MakeLED. The helpers covered are the
 * result line, the split of the flux–current curve into a measured piece and the pieces drawn
 * beyond it, continuations from the measured range to a picked point on linear and logarithmic
 * axes, and the temperature factor read from typed text.
 */
#include "model/LEDClass.h"
#include "support/TestCurve.h"
#include "support/TestData.h"
#include "windows/IAmDatasheetModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// AddGlobalTestEnvironment takes ownership of the environment; binding its result to a namespace
// constant makes the registration happen during static initialisation, before any test starts.
const auto *const EmptyData = testing::AddGlobalTestEnvironment(new TEmptyDataEnvironment);

// Measured from 50 mA to 1000 mA; 100 % at 350 mA.
std::unique_ptr<TLED> MakeLED()
{
    auto led = std::make_unique<TLED>();
    led->SetCurve(TLEDCurve::FI, MakeCurve({ { 50, 15 }, { 350, 100 }, { 700, 185 }, { 1000, 240 } }));
    // The temperature curve ends at 85, where the factor is 0.75; TempFactorAt is expected to give
    // nothing past it.
    led->SetCurve(TLEDCurve::FT, MakeCurve({ { -40, 1.15 }, { 25, 1.0 }, { 85, 0.75 } }));
    led->SelectBin(TBinInfo { QStringLiteral("R2"), 120.0f, true });
    led->SetUnits(QStringLiteral("lm"));
    return led;
}

} // namespace

TEST(IAmDatasheetModel, ResultText)
{
    struct TCase
    {
        double basic, rel, temp;
        const char *text;
    };
    // The expected text is basic × rel / 100 × temp to one decimal, for example 33.3 × 0.333 =
    // 11.09 giving "11.1", while a relative value of 0 gives "= ...".
    const TCase cases[] = {
        { 120, 100, 1, "= 120.0lm" },
        { 120, 0, 1, "= ..." },
        { 120, 100, 1.5, "= 180.0lm" },
        { 33.3, 33.3, 1, "= 11.1lm" },
    };
    for (const TCase &c : cases)
        EXPECT_EQ(DatasheetResultText(c.basic, c.rel, c.temp, QStringLiteral("lm")), QString::fromUtf8(c.text))
            << c.text;
}

TEST(IAmDatasheetModel, CurveSplitsIntoMeasuredAndOuterPieces)
{
    auto led = MakeLED();
    const TDatasheetCurves curves = DatasheetCurves(*led);
    const double step = 5; // (1000 − 50) / 200 is below the least step
    ASSERT_EQ(curves.Lo, 50);
    ASSERT_EQ(curves.Hi, 1000);
    ASSERT_FALSE(curves.Measured.empty());
    for (const QPointF &p : curves.Measured) {
        EXPECT_GE(p.x(), 50);
        EXPECT_LE(p.x(), 1000);
    }
    // The outer pieces reach a step into the measured range, so the pieces join.
    EXPECT_DOUBLE_EQ(curves.Lower.front().x(), 0);
    EXPECT_GE(curves.Lower.back().x(), curves.Measured.front().x());
    EXPECT_LE(curves.Upper.front().x(), curves.Measured.back().x());
    // The upper piece runs toward twice Hi, 2000, and stops less than one 5 mA step short of it.
    EXPECT_LT(curves.Upper.back().x(), 2000);
    EXPECT_GT(curves.Upper.back().x(), 2000 - step - 1e-9);
    // The x axis reaches 100 beyond each end of 0..2000, and YTo leaves 5 % headroom above RMax.
    EXPECT_DOUBLE_EQ(curves.XFrom, -100);
    EXPECT_DOUBLE_EQ(curves.XTo, 2100);
    EXPECT_NEAR(curves.YTo, 1.05 * curves.RMax, 1e-9);
    // The first pick sits at the nominal current, where the 350 mA point puts the relative flux at
    // exactly 100.
    EXPECT_NEAR(curves.Pick.x(), led->NominalCurrent(), 1e-9);
    EXPECT_EQ(curves.Pick.y(), 100);
}

TEST(IAmDatasheetModel, ContinuationOnlyBeyondTheMeasuredRange)
{
    auto led = MakeLED();
    const TSplineApprox &curve = *led->Curve(TLEDCurve::FI);
    // A pick inside 50..1000, a negative current or a negative value gives no continuation.
    EXPECT_TRUE(ContinuationThrough(curve, 50, 1000, 500, 130).empty());
    EXPECT_TRUE(ContinuationThrough(curve, 50, 1000, -10, 5).empty());
    EXPECT_TRUE(ContinuationThrough(curve, 50, 1000, 1500, -1).empty());

    // Picked at twice the top: from the last measured current to the pick.
    const std::vector<QPointF> above = ContinuationThrough(curve, 50, 1000, 2000, 300);
    // The expected spacing is (2000 − 1000) / 200 = 5 mA, so the last point is 1995.
    ASSERT_EQ(above.size(), 200u);
    EXPECT_DOUBLE_EQ(above.front().x(), 1000);
    EXPECT_NEAR(above.front().y(), 240, 1e-6);
    EXPECT_NEAR(above.back().x(), 2000 - 5, 1e-9);
    EXPECT_NEAR(above.back().y(), 300, 3); // a step short of the picked point

    // Below: from the pick up to the first measured current, at least 1 mA apart.
    const std::vector<QPointF> below = ContinuationThrough(curve, 50, 1000, 10, 2);
    // The expected spacing is (50 − 10) / 40 = 1 mA, the least spacing allowed.
    ASSERT_EQ(below.size(), 40u);
    EXPECT_DOUBLE_EQ(below.front().x(), 10);
    EXPECT_NEAR(below.front().y(), 2, 1e-9);
}

TEST(IAmDatasheetModel, LogarithmicAxesTakeTheLogarithmAndRefuseZero)
{
    // The same curve as MakeLED's is given in log10 units (2 is 100, 3 is 1000), and the
    // continuation must still return linear values such as 240.
    auto curve
        = MakeCurve({ { std::log10(50.0), std::log10(15.0) }, { std::log10(350.0), 2 }, { 3, std::log10(240.0) } });
    curve->SetXLog(true);
    curve->SetYLog(true);
    const std::vector<QPointF> above = ContinuationThrough(*curve, 50, 1000, 2000, 300);
    ASSERT_FALSE(above.empty());
    EXPECT_NEAR(above.front().y(), 240, 1e-6);
    EXPECT_NEAR(above.back().y(), 300, 3);
    // 0 has no logarithm: nothing is drawn, never an infinite or NaN point.
    EXPECT_TRUE(ContinuationThrough(*curve, 50, 1000, 0, 5).empty());
    EXPECT_TRUE(ContinuationThrough(*curve, 50, 1000, 1500, 0).empty());
    // A picked value of 1 has log10 0, which is allowed, unlike a value of 0.
    for (const QPointF &p : ContinuationThrough(*curve, 50, 1000, 10, 1))
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
}

TEST(IAmDatasheetModel, TempFactorFromATypedTemperature)
{
    auto led = MakeLED();
    EXPECT_NEAR(TempFactorAt(*led, QStringLiteral("85")).value_or(-1), 0.75, 1e-9);
    // A comma is accepted as the decimal sign.
    EXPECT_NEAR(TempFactorAt(*led, QStringLiteral("25,0")).value_or(-1), 1.0, 1e-9);
    EXPECT_FALSE(TempFactorAt(*led, QStringLiteral("abc")).has_value());
    EXPECT_FALSE(TempFactorAt(*led, QStringLiteral("200")).has_value()); // beyond the curve
    // A LED without curves gives no factor.
    TLED none;
    EXPECT_FALSE(TempFactorAt(none, QStringLiteral("25")).has_value());
}
