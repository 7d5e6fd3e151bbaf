// The graphs window driven as a user drives it, on a small LED.

#include "charts/Graphs2Form.h"
#include "model/LEDClass.h"
#include "support/TestCurve.h"
#include "support/TestData.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

// Registering through a static initialiser adds the environment before any test runs. The pointer
// is kept only so that the call happens.
const auto *const EmptyData = testing::AddGlobalTestEnvironment(new TEmptyDataEnvironment);

class FormGraphs : public testing::Test
{
protected:
    void SetUp() override
    {
        FLED.SetCurve(TLEDCurve::FI, MakeCurve({ { 50, 20 }, { 350, 100 }, { 700, 170 } }));
        FLED.SetCurve(TLEDCurve::FT, MakeCurve({ { 0, 1.1 }, { 25, 1 }, { 99, 0.7 } }));
        FLED.SelectBin(TBinInfo { QStringLiteral("R2"), 100.0f, true });
        FForm.Bind(&FLED, [this] { return FInputs; });
        FForm.Bind(&FLED, [this] { return FInputs; }); // twice is once
    }
    // Moves the selection with Down keys on the focused combo box, as a user would. From index -1
    // the first key press selects item 0, so the loop stops as soon as the index reaches the
    // requested item.
    void Choose(int item)
    {
        FForm.GraphType->setFocus();
        while (FForm.GraphType->currentIndex() < item)
            QTest::keyClick(FForm.GraphType, Qt::Key_Down);
    }

    TLED FLED;
    // The form reads these through the bound lambda at each redraw. In order they are ready,
    // temperature not in use, 25 °C, then the current of 350 mA. Changing a field and calling
    // FLED.Changed() is how a test feeds new inputs.
    TGraphInputs FInputs { true, false, 25, 350 };
    TFormGraphs FForm;
};

} // namespace

TEST_F(FormGraphs, StartsEmptyUntilAnItemIsChosen)
{
    FForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FForm));
    EXPECT_EQ(FForm.windowTitle(), QStringLiteral("Графики"));
    ASSERT_EQ(FForm.GraphType->count(), 7);
    EXPECT_EQ(FForm.GraphType->itemText(0), QStringLiteral("Яркость от тока, %"));
    EXPECT_EQ(FForm.GraphType->itemText(6), QStringLiteral("Распределение потока"));
    EXPECT_EQ(FForm.GraphType->currentIndex(), -1);
    EXPECT_EQ(FForm.CurveSeries->count(), 0);
    EXPECT_TRUE(FForm.ChartView->chart()->title().isEmpty());
    EXPECT_TRUE(FForm.AxisX->titleText().isEmpty());

    Choose(0);
    EXPECT_EQ(FForm.ChartView->chart()->title(), QStringLiteral("Относительный поток"));
    EXPECT_EQ(FForm.AxisY->titleText(), QStringLiteral("Поток, %"));
    // 101 curve points come from the sweep. The single marker is the operating point at 350 mA,
    // where the FI curve gives 100 %.
    EXPECT_EQ(FForm.CurveSeries->count(), 101);
    EXPECT_EQ(FForm.PointSeries->points(), (QList<QPointF> { { 350, 100 } }));
}

TEST_F(FormGraphs, FollowsTheLEDChanges)
{
    FForm.show();
    Choose(4);
    EXPECT_EQ(FForm.CurveSeries->count(), 101);
    EXPECT_EQ(FForm.PointSeries->count(), 0);

    // The main window switches the temperature on and notifies.
    FInputs.TempInUse = true;
    FInputs.Temp = 200;
    FLED.Changed();
    // 200 °C lies beyond the temperature curve, so the marker is held at the LED's maximum
    // temperature. The form has also written the input temperature onto the LED.
    ASSERT_EQ(FForm.PointSeries->count(), 1);
    EXPECT_EQ(FForm.PointSeries->at(0).x(), FLED.MaxTemp());
    EXPECT_EQ(FLED.Temp, 200.0f);

    // With the inputs not ready, the form empties both series rather than keeping the last plot.
    FInputs.Ready = false;
    FLED.Changed();
    EXPECT_EQ(FForm.CurveSeries->count(), 0);
    EXPECT_EQ(FForm.PointSeries->count(), 0);
}

TEST_F(FormGraphs, UnsubscribesWhenFreed)
{
    {
        // This window is destroyed before the notification below. The test passes only by not
        // crashing, which needs the destructor to drop its subscription to FLED.
        TFormGraphs other;
        other.Bind(&FLED, [this] { return FInputs; });
    }
    FLED.Changed(); // would reach the freed window
    SUCCEED();
}
