// The datasheet override window driven as a user drives it, on a small LED.

#include "model/LEDClass.h"
#include "support/TestCurve.h"
#include "support/TestData.h"
#include "windows/IAmDatasheet.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const auto *const EmptyData = testing::AddGlobalTestEnvironment(new TEmptyDataEnvironment);

class Datasheet : public testing::Test
{
protected:
    // The window opens on an LED whose flux curve ends at 1000 mA, with a temperature curve and a
    // bin flux of 120 lm. The fixed size gives the chart room, so mapped points land on the plot
    // area.
    void SetUp() override
    {
        FLED.SetCurve(TLEDCurve::FI, MakeCurve({ { 50, 15 }, { 350, 100 }, { 700, 185 }, { 1000, 240 } }));
        FLED.SetCurve(TLEDCurve::FT, MakeCurve({ { -40, 1.15 }, { 25, 1.0 }, { 85, 0.75 } }));
        FLED.SelectBin(TBinInfo { QStringLiteral("R2"), 120.0f, true });
        FLED.SetUnits(QStringLiteral("lm"));
        FForm.Open(FLED);
        FForm.resize(640, 440);
        FForm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FForm));
    }
    // Where a chart value lies on the chart view's viewport.
    QPoint At(double current, double rel) const
    {
        QChart *chart = FForm.ChartView->chart();
        const QPointF inChart = chart->mapToPosition(QPointF(current, rel), FForm.MeasuredSeries);
        return FForm.ChartView->mapFromScene(chart->mapToScene(inChart));
    }
    // A press, a move to the midpoint and a move to the end, then a release, so the window sees a
    // drag and not only a click.
    void Drag(const QPoint &from, const QPoint &to)
    {
        QWidget *viewport = FForm.ChartView->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    TLED FLED;
    TIKnowBetterThanDatasheet FForm;
};

} // namespace

TEST_F(Datasheet, OpensOnTheBinFlux)
{
    EXPECT_EQ(FForm.windowTitle(), QStringLiteral("Сам себе даташит"));
    // The result is the base flux times the relative flux in percent times the temperature factor:
    // 120 × 100 % × 1 = 120.0lm.
    EXPECT_EQ(FForm.BasicFlux->text(), QStringLiteral("120.0"));
    EXPECT_EQ(FForm.RelFlux->text(), QStringLiteral("100"));
    EXPECT_EQ(FForm.TempKoeff->text(), QStringLiteral("1"));
    EXPECT_EQ(FForm.Result->text(), QStringLiteral("= 120.0lm"));
    EXPECT_GT(FForm.MeasuredSeries->count(), 100);
    EXPECT_EQ(FForm.PickSeries->count(), 1);
    EXPECT_EQ(FForm.ContinuationSeries->count(), 0); // the nominal current is measured

    Type(FForm.RelFlux, QStringLiteral("0"));
    EXPECT_EQ(FForm.Result->text(), QStringLiteral("= ..."));
    Type(FForm.RelFlux, QStringLiteral("100"));
    // A comma is accepted as the decimal separator: 120 × 1.5 = 180.0.
    Type(FForm.TempKoeff, QStringLiteral("1,5"));
    EXPECT_EQ(FForm.Result->text(), QStringLiteral("= 180.0lm"));
    // Typing 85 °C reads 0.75 from the FT curve, replacing the typed factor, so the result is 120
    // × 0.75 = 90.0.
    Type(FForm.TempEdit, QStringLiteral("85"));
    EXPECT_EQ(FForm.TempKoeff->text(), QStringLiteral("0.750"));
    EXPECT_EQ(FForm.Result->text(), QStringLiteral("= 90.0lm"));
}

TEST_F(Datasheet, DraggingPicksTheRelativeFlux)
{
    // Inside the measured range: a new relative flux, no continuation.
    Drag(At(300, 60), At(500, 150));
    // The pick follows the release point: the relative flux becomes about 150, and the marker sits
    // near 500 mA.
    const double picked = FForm.RelFlux->text().toDouble();
    EXPECT_NEAR(picked, 150, 2);
    EXPECT_EQ(FForm.ContinuationSeries->count(), 0);
    EXPECT_NEAR(FForm.PickSeries->at(0).x(), 500, 5);

    // To twice the top: the curve continues from the last measured current to the pick.
    Drag(At(1500, 100), At(2000, 300));
    EXPECT_NEAR(FForm.RelFlux->text().toDouble(), 300, 2);
    ASSERT_GT(FForm.ContinuationSeries->count(), 100);
    // The continuation starts at 1000 mA, the last point of the FI curve.
    EXPECT_DOUBLE_EQ(FForm.ContinuationSeries->at(0).x(), 1000);
    EXPECT_NEAR(FForm.ContinuationSeries->at(FForm.ContinuationSeries->count() - 1).y(), 300, 5);

    // Moving without a button held picks nothing.
    const QString before = FForm.RelFlux->text();
    QTest::mouseMove(FForm.ChartView->viewport(), At(600, 50));
    EXPECT_EQ(FForm.RelFlux->text(), before);

    // A button pressed, then the mouse leaves the chart: coming back picks nothing.
    QWidget *viewport = FForm.ChartView->viewport();
    // The press alone picks, so the text changes at once.
    QTest::mousePress(viewport, Qt::LeftButton, {}, At(400, 120));
    const QString pressed = FForm.RelFlux->text();
    EXPECT_NE(pressed, before);
    QEvent leave(QEvent::Leave);
    // Sending Leave directly ends the drag, so the later move over the chart changes nothing.
    QApplication::sendEvent(viewport, &leave);
    QTest::mouseMove(viewport, At(600, 50));
    EXPECT_EQ(FForm.RelFlux->text(), pressed);
}
