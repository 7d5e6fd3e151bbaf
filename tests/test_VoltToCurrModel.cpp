#include "model/LEDClass.h"
#include "support/TestCurve.h"
#include "support/TestData.h"
#include "windows/VoltToCurrModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const auto *const EmptyData = testing::AddGlobalTestEnvironment(new TEmptyDataEnvironment);

// 2.6 V to 3.2 V, 0 mA to 1000 mA.
std::unique_ptr<TLED> MakeLED()
{
    auto led = std::make_unique<TLED>();
    led->SetCurve(TLEDCurve::IU, MakeCurve({ { 2.6, 0 }, { 2.8, 150 }, { 3.0, 500 }, { 3.2, 1000 } }));
    return led;
}

} // namespace

TEST(VoltToCurrModel, ReadsEitherSeparatorAndZeroForText)
{
    const std::pair<const char *, double> cases[] = {
        { "3.3", 3.3 }, { "3,3", 3.3 }, { " 12 ", 12 }, { "abc", 0 }, { "", 0 }, { "inf", 0 }, { "nan", 0 },
        { "1,000.5", 0 }, // no group separators: not a number
    };
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(ReadFieldValue(QString::fromLatin1(text)), value) << text;
    EXPECT_FALSE(ReadFieldNumber(QStringLiteral("abc")).has_value());
}

TEST(VoltToCurrModel, LineRunsOverTheVoltageRangeAscending)
{
    auto led = MakeLED();
    const std::vector<QPointF> line = CurrentVoltageLine(*led);
    ASSERT_EQ(line.size(), 101u);
    // The range's ends are single precision.
    EXPECT_NEAR(line.front().x(), 2.6, 1e-6);
    EXPECT_NEAR(line.back().x(), 3.2, 1e-6);
    EXPECT_NEAR(line.back().y(), 1000, 1e-3);
    for (size_t i = 1; i < line.size(); ++i)
        EXPECT_LT(line[i - 1].x(), line[i].x()) << i;

    TLED none;
    EXPECT_TRUE(CurrentVoltageLine(none).empty());
}

TEST(VoltToCurrModel, ZeroWidthRangeGivesOnePoint)
{
    // An explicit range of no width: a summed step of 0 would never end.
    auto led = std::make_unique<TLED>();
    auto curve = MakeCurve({ { 2.6, 0 }, { 2.8, 150 }, { 3.0, 500 } });
    curve->SetXMinValue(2.8);
    curve->SetXMaxValue(2.8);
    led->SetCurve(TLEDCurve::IU, std::move(curve));
    ASSERT_EQ(led->MinVoltage(), led->MaxVoltage());
    const std::vector<QPointF> line = CurrentVoltageLine(*led);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_NEAR(line[0].y(), 150, 1e-3);
}

TEST(VoltToCurrModel, CurrentWarningAndPointAtAVoltage)
{
    auto led = MakeLED();
    const double atMin = led->CurrentFromVoltage(led->MinVoltage(), 0);
    const double atMax = led->CurrentFromVoltage(led->MaxVoltage(), 0);
    struct TCase
    {
        double u;
        bool warning;
        double shown, accepted;
    };
    const TCase cases[] = {
        { 3.0, false, 500, 500 }, // on the line
        { 2.0, true, atMin, 0 }, // below the curve: the lowest current, 0 handed back
        { 0, false, atMin, 0 }, // nothing typed: no warning
        { 5.0, true, atMax, atMax }, // above: the top current, shown and handed back
    };
    for (const TCase &c : cases) {
        const TUToIResult result = CurrentAtVoltage(*led, c.u, 0);
        EXPECT_EQ(result.Warning, c.warning) << c.u;
        EXPECT_NEAR(result.Current, c.shown, 1e-9) << c.u;
        EXPECT_NEAR(result.Accepted, c.accepted, 1e-9) << c.u;
        // Across the LED the working point's voltage is the one typed.
        EXPECT_DOUBLE_EQ(result.WorkingPoint.x(), c.u);
        EXPECT_DOUBLE_EQ(result.WorkingPoint.y(), result.Current);
    }
    EXPECT_EQ(CurrentAtVoltage(*led, 3.0, 0).Text, QStringLiteral("500.0 mA"));
    EXPECT_EQ(CurrentAtVoltage(*led, ReadFieldValue(QStringLiteral("abc")), 0).Warning, false);
}

TEST(VoltToCurrModel, SourceThroughResistorMeetsTheLine)
{
    auto led = MakeLED();
    const TUToIResult result = CurrentAtVoltage(*led, 12, 300);
    ASSERT_GT(result.Current, 0);
    EXPECT_FALSE(result.Warning);
    // The LED's voltage is what the resistor leaves of the source, and the
    // current is the working point's within the search's 5 mA.
    EXPECT_NEAR(result.WorkingPoint.x(), 12 - 0.3 * result.Current, 1e-9);
    double lo = 2.6;
    double hi = 3.2;
    for (int i = 0; i < 60; ++i) {
        const double m = (lo + hi) / 2;
        (12 - 0.3 * led->CurrentFromVoltage(m, 0) > m ? lo : hi) = m;
    }
    EXPECT_NEAR(result.Current, led->CurrentFromVoltage(lo, 0), 5);
    EXPECT_DOUBLE_EQ(result.Accepted, result.Current);
}

TEST(VoltToCurrModel, SeriesResistorForTheMainCurrent)
{
    auto led = MakeLED();
    const double v = led->Voltage(500);
    ASSERT_NEAR(v, 3.0, 0.01);
    const std::optional<TSeriesResistor> resistor = SeriesResistorFor(*led, 12, 500);
    ASSERT_TRUE(resistor.has_value());
    EXPECT_NEAR(resistor->Resistance, (12 - v) / 0.5, 1e-9);
    EXPECT_NEAR(resistor->Dissipation, 0.25 * resistor->Resistance, 1e-9);
    // Feeding it back gives the current again, within the search's resolution.
    EXPECT_NEAR(led->CurrentFromVoltage(12, resistor->Resistance), 500, 5);

    EXPECT_FALSE(SeriesResistorFor(*led, 2.0, 500).has_value()); // the source is too weak
    EXPECT_FALSE(SeriesResistorFor(*led, 12, 0).has_value());
    EXPECT_FALSE(SeriesResistorFor(*led, 12, 5000).has_value()); // beyond the curve
    EXPECT_EQ(SeriesResistorText(*led, 2.0, 500), QStringLiteral("Для тока 500.0 mA напряжения источника мало"));
}
