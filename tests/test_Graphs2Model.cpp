// The graphs window's characteristics on a small LED given its curves directly.

#include "charts/Graphs2Model.h"
#include "model/LEDClass.h"
#include "support/TestCurve.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Registering through a static initialiser adds the environment before any test runs.
const auto *const EmptyData = testing::AddGlobalTestEnvironment(new TEmptyDataEnvironment);

class Graphs2Model : public testing::Test
{
protected:
    void SetUp() override
    {
        // Currents 50..700 mA (step 6.5, exact in binary), temperatures 0..100 °C.
        FLED.SetCurve(TLEDCurve::FI, MakeCurve({ { 50, 20 }, { 350, 100 }, { 700, 170 } }));
        FLED.SetCurve(TLEDCurve::FT, MakeCurve({ { 0, 1.1 }, { 25, 1 }, { 99, 0.7 } }));
        FLED.SetCurve(TLEDCurve::IU, MakeCurve({ { 2.6, 10 }, { 2.9, 350 }, { 3.1, 700 } }));
        FLED.SetCurve(TLEDCurve::Angle, MakeCurve({ { 0, 1 }, { 45, 0.7 }, { 90, 0 } }));
        FLED.SelectBin(TBinInfo { QStringLiteral("R2"), 100.0f, true });
        FLED.SetUnits(QStringLiteral("лм"));
    }
    // Builds ready inputs for one drawing. The brace order is Ready, TempInUse, Temp, then the
    // current, and the defaults leave the temperature off at 25 °C.
    static TGraphInputs Inputs(double current, bool tempInUse = false, double temp = 25)
    {
        return TGraphInputs { true, tempInUse, temp, current };
    }

    TLED FLED;
};

// One row per combo item: the expected chart title, the bottom and left axis titles, and the sizes
// of the swept curve and of the marked points.
struct TItemCase
{
    int Item;
    const char *Title;
    const char *Bottom;
    const char *Left;
    int CurvePoints;
    int Points;
};

} // namespace

TEST_F(Graphs2Model, EachItemHasItsTitlesCurveAndPoint)
{
    ASSERT_EQ(GraphTypeItems().size(), 7);
    const TItemCase cases[] = {
        { 0, "Относительный поток", "Ток, мА", "Поток, %", 101, 1 },
        { 1, "Световой поток", "Ток, мА", "Поток, лм", 101, 1 },
        { 2, "Эффективность", "Ток, мА", "Эффективность, лм/Вт", 101, 1 },
        { 3, "Эффективность", "Мощность, Вт", "Эффективность, лм/Вт", 101, 1 },
        { 4, "Влияние температуры", "Температура, град. Цельсия", "Относительный поток", 101, 1 },
        { 5, "ВАХ", "Напряжение, В", "Ток, мА", 101, 1 },
        // The angle curve ends at 0, which is left out; the two points are fixed.
        { 6, "Распределение света", "Угол, градусы", "Относительный поток", 90, 2 },
    };
    for (const TItemCase &c : cases) {
        SCOPED_TRACE(c.Item);
        // Every item is drawn at 350 mA with the temperature in use at 60 °C. The curve must come
        // out ordered by x for each item, including those whose x is power, voltage, temperature
        // or angle rather than current.
        const TGraphPlot plot = BuildGraph(FLED, c.Item, Inputs(350, true, 60));
        EXPECT_TRUE(plot.Drawn);
        EXPECT_EQ(plot.Title, QString::fromUtf8(c.Title));
        EXPECT_EQ(plot.BottomTitle, QString::fromUtf8(c.Bottom));
        EXPECT_EQ(plot.LeftTitle, QString::fromUtf8(c.Left));
        EXPECT_EQ(plot.Curve.size(), c.CurvePoints);
        EXPECT_EQ(plot.Points.size(), c.Points);
        EXPECT_TRUE(std::is_sorted(
            plot.Curve.begin(), plot.Curve.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }));
    }
    // Spot values: the operating point lies on its curve, the fixed points stay.
    const TGraphPlot flux = BuildGraph(FLED, 1, Inputs(350, true, 60));
    // Item 1 plots flux against current, so its point must equal the LED's own flux at 350 mA.
    // That flux already includes the 60 °C that this drawing set on the LED.
    EXPECT_DOUBLE_EQ(flux.Points[0].y(), FLED.Flux(350));
    EXPECT_LT(flux.Points[0].y(), 100); // 60 °C lowers the flux
    // Item 6 marks the angle curve's two ends, at 0 and 90 degrees, whatever the inputs.
    EXPECT_EQ(BuildGraph(FLED, 6, Inputs(350)).Points, (QList<QPointF> { { 0, 1 }, { 90, 0 } }));
    const TGraphPlot iv = BuildGraph(FLED, 5, Inputs(350));
    EXPECT_NEAR(iv.Points[0].x(), 2.9, 1e-4); // the voltage is found by bisection
    EXPECT_DOUBLE_EQ(iv.Points[0].y(), 350);
}

TEST_F(Graphs2Model, AnItemWhoseCurveIsMissingKeepsItsTitlesAndNoData)
{
    // Removing the IU curve breaks every item that needs voltage or power: 2 and 3 for efficacy
    // and 5 for the I-V curve.
    FLED.SetCurve(TLEDCurve::IU, nullptr);
    for (int item : { 2, 3, 5 }) {
        const TGraphPlot plot = BuildGraph(FLED, item, Inputs(350));
        EXPECT_FALSE(plot.Title.isEmpty());
        EXPECT_TRUE(plot.Curve.isEmpty() && plot.Points.isEmpty()) << item;
    }
}

TEST_F(Graphs2Model, InputsNotReadyOrNoItemDrawNothing)
{
    TGraphInputs notReady = Inputs(350);
    notReady.Ready = false;
    const TGraphPlot plot = BuildGraph(FLED, 0, notReady);
    EXPECT_FALSE(plot.Drawn);
    EXPECT_TRUE(plot.Title.isEmpty() && plot.Curve.isEmpty());
    // Index -1 is the combo box with nothing chosen.
    EXPECT_FALSE(BuildGraph(FLED, -1, Inputs(350)).Drawn);
}

TEST_F(Graphs2Model, TheOperatingPointIsLimitedToTheCurrentRange)
{
    // 5 mA and 5000 mA fall outside 50..700 mA. The point is therefore held at the first and the
    // last of the 101 curve points, indexes 0 and 100.
    for (int item : { 0, 1, 2 }) {
        const TGraphPlot below = BuildGraph(FLED, item, Inputs(5));
        EXPECT_EQ(below.Points.value(0), below.Curve.value(0)) << item;
        const TGraphPlot above = BuildGraph(FLED, item, Inputs(5000));
        EXPECT_EQ(above.Points.value(0), above.Curve.value(100)) << item;
    }
}

TEST_F(Graphs2Model, TemperatureMarkerOnlyInUseAndWithinTheCurve)
{
    // Item 4 shows no marker when the temperature is off. With it on, 200 °C is held at the
    // curve's top and -40 °C at its bottom, since the FT curve spans 0..99 °C.
    EXPECT_TRUE(BuildGraph(FLED, 4, Inputs(350)).Points.isEmpty());
    const TGraphPlot hot = BuildGraph(FLED, 4, Inputs(350, true, 200));
    ASSERT_EQ(hot.Points.size(), 1);
    EXPECT_EQ(hot.Points[0].x(), FLED.MaxTemp());
    EXPECT_EQ(hot.Points[0], hot.Curve.last());
    const TGraphPlot cold = BuildGraph(FLED, 4, Inputs(350, true, -40));
    EXPECT_EQ(cold.Points.value(0), cold.Curve.first());
}

TEST_F(Graphs2Model, DrawingSetsTheLEDTemperatureFromTheInputs)
{
    BuildGraph(FLED, 0, Inputs(350, true, 60));
    EXPECT_EQ(FLED.Temp, 60.0f);
    // Drawing with the temperature off switches the LED's temperature use off, so the LED's state
    // follows each call.
    BuildGraph(FLED, 0, Inputs(350));
    EXPECT_FALSE(FLED.UseTemp());
}

TEST(Graphs2Sweep, AnEmptyRangeGivesOnePointAndEnds)
{
    // With arguments from, to and steps, a proper range yields steps + 1 values. An empty,
    // reversed or NaN range yields a single value, which is the start in the cases checked.
    EXPECT_EQ(SweepValues(0, 100, 100).size(), 101u);
    EXPECT_EQ(SweepValues(5, 5, 100), std::vector<double> { 5 });
    EXPECT_EQ(SweepValues(5, 4, 100), std::vector<double> { 5 });
    EXPECT_EQ(SweepValues(0, std::nan(""), 100).size(), 1u);
}
