// The current-from-voltage window driven as a user drives it, on a small LED.

#include "model/LEDClass.h"
#include "support/TestCurve.h"
#include "support/TestData.h"
#include "windows/VoltToCurr.h"

#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QScatterSeries>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The environment is registered at namespace scope so it is in place before any test runs.
const auto *const EmptyData = testing::AddGlobalTestEnvironment(new TEmptyDataEnvironment);

class UToIForm : public testing::Test
{
protected:
    void SetUp() override
    {
        // The current-voltage curve runs from 0 mA at 2.6 V to 1000 mA at 3.2 V; the tests read
        // the current and warnings against it.
        FLED.SetCurve(TLEDCurve::IU, MakeCurve({ { 2.6, 0 }, { 2.8, 150 }, { 3.0, 500 }, { 3.2, 1000 } }));
        FLED.SetCurve(TLEDCurve::FI, MakeCurve({ { 0, 0 }, { 350, 100 }, { 1000, 240 } }));
    }
    static void Type(QLineEdit *edit, const QString &text)
    {
        // Selecting all first makes the typed text replace the old value.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    TLED FLED;
    TUToIForm FForm;
};

} // namespace

TEST_F(UToIForm, ShowsTheCurrentAndWarnsOutsideTheData)
{
    EXPECT_EQ(FForm.windowTitle(), QStringLiteral("Получить ток по напряжению"));
    EXPECT_EQ(FForm.UEdit->text(), QStringLiteral("3.3"));
    EXPECT_EQ(FForm.REdit->text(), QStringLiteral("0"));
    EXPECT_TRUE(FForm.UOnLED->isChecked());
    FForm.Open(FLED, 0);
    FForm.show();
    // The curve is drawn with 101 points, and one point marks the working point.
    EXPECT_EQ(FForm.IVSeries->count(), 101);
    EXPECT_EQ(FForm.PointSeries->count(), 1);

    // The comma is accepted, and 3.0 V falls exactly on a data point, giving 500 mA.
    Type(FForm.UEdit, QStringLiteral("3,0"));
    EXPECT_EQ(FForm.ResultLbl->text(), QStringLiteral("500.0 mA"));
    EXPECT_FALSE(FForm.WarnMsg->isVisible());
    EXPECT_EQ(FForm.PointSeries->at(0), QPointF(3.0, 500));

    // 2 V is below the curve's first point, so the warning shows. Unparsable text hides it and
    // shows 0.0 mA.
    Type(FForm.UEdit, QStringLiteral("2"));
    EXPECT_TRUE(FForm.WarnMsg->isVisible());
    Type(FForm.UEdit, QStringLiteral("abc"));
    EXPECT_FALSE(FForm.WarnMsg->isVisible());
    EXPECT_EQ(FForm.ResultLbl->text(), QStringLiteral("0.0 mA"));

    // The resistance counts only for a source.
    Type(FForm.UEdit, QStringLiteral("12"));
    Type(FForm.REdit, QStringLiteral("300"));
    EXPECT_TRUE(FForm.WarnMsg->isVisible()); // 12 V across the LED is beyond its data
    // The click lands 5 pixels from the left of the button, on its indicator.
    QTest::mouseClick(FForm.UOnBattery, Qt::LeftButton, {}, QPoint(5, FForm.UOnBattery->height() / 2));
    ASSERT_TRUE(FForm.UOnBattery->isChecked());
    EXPECT_FALSE(FForm.WarnMsg->isVisible());
    const double current = FForm.Result().Current;
    // From a source, the voltage across the LED is 12 V less the drop on 300 Ω. With the current
    // in mA, that drop is 0.3 × current volts.
    EXPECT_NEAR(FForm.PointSeries->at(0).x(), 12 - 0.3 * current, 1e-9);
    EXPECT_EQ(FForm.Result().Accepted, current);
}

TEST_F(UToIForm, WithoutACurrentVoltageCurveItDoesNotOpen)
{
    TLED bare;
    double current = 123;
    // With no current-voltage curve, Execute returns false and leaves the caller's current
    // untouched at 123.
    EXPECT_FALSE(FForm.Execute(bare, current));
    EXPECT_FALSE(FForm.isVisible());
    EXPECT_EQ(current, 123);
}

TEST_F(UToIForm, TellsTheSeriesResistanceForTheMainCurrent)
{
    FForm.Open(FLED, 500);
    FForm.show();
    Type(FForm.UEdit, QStringLiteral("12"));
    EXPECT_TRUE(FForm.SeriesLbl->text().isEmpty()); // across the LED no resistor is asked for
    QTest::mouseClick(FForm.UOnBattery, Qt::LeftButton, {}, QPoint(5, FForm.UOnBattery->height() / 2));
    // The expected resistor is (12 V − the LED's voltage at 500 mA) / 0.5 A, written with one
    // decimal.
    const double r = (12 - FLED.Voltage(500)) / 0.5;
    EXPECT_TRUE(
        FForm.SeriesLbl->text().contains(QStringLiteral("R = ") + QString::number(r, 'f', 1) + QStringLiteral(" Ом")))
        << FForm.SeriesLbl->text().toStdString();
}
