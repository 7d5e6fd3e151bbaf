// The comparison window's rules and curves: small LEDs given their curves
// directly, and a copy of a bundled library LED.

#include "charts/GraphsModel.h"
#include "model/LEDClass.h"
#include "support/TestCurve.h"
#include "support/TestData.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The same bundled container as the window tests. The last test needs the QN-P35 and OV-3030E
// families from it.
const auto *const BundledData
    = testing::AddGlobalTestEnvironment(new TBundledDataEnvironment(QStringLiteral(QUARVEL_DATA_CONTAINER)));

class GraphsModel : public testing::Test
{
protected:
    // Gives an LED flux-by-current and current-by-voltage curves and an R2 bin, enough for every
    // comparison quantity. No temperature curve is set.
    static void GiveCurves(TLED &led)
    {
        // The flux starts at 0 mA, so the first sweep point has a zero.
        led.SetCurve(TLEDCurve::FI, MakeCurve({ { 0, 0 }, { 350, 100 }, { 1000, 240 } }));
        led.SetCurve(TLEDCurve::IU, MakeCurve({ { 2.6, 0 }, { 2.9, 350 }, { 3.2, 1000 } }));
        led.SelectBin(TBinInfo { QStringLiteral("R2"), 100.0f, true });
    }
};

} // namespace

TEST(GraphsLabels, CountTemperatureAndBinningTemperature)
{
    struct
    {
        int Count;
        bool TempInRange;
        float Temp;
        const char *BinningTemp;
        const char *Expected;
    } const cases[] = {
        { 3, true, 60, "25", "3 Nova Q5 (60°C)" },
        { 1, false, 60, "25", "Nova Q5 (25°C)" },
        { 1, false, 60, "", "Nova Q5" },
        { 2, true, 59.6f, "", "2 Nova Q5 (60°C)" },
        { 7, true, -5, "85", "7 Nova Q5 (-5°C)" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ComparisonLabel(
                      c.Count, QStringLiteral("Nova Q5"), c.TempInRange, c.Temp, QString::fromUtf8(c.BinningTemp)),
            QString::fromUtf8(c.Expected));
}

TEST(GraphsAddDialog, AcceptsAPositiveIntegerWithALabel)
{
    struct
    {
        const char *Count;
        const char *Label;
        std::optional<int> Expected;
    } const cases[] = {
        { "1", "Nova", 1 },
        { " 12 ", "Nova", 12 },
        { "0", "Nova", std::nullopt },
        { "-2", "Nova", std::nullopt },
        { "2.5", "Nova", std::nullopt },
        { "abc", "Nova", std::nullopt },
        { "", "Nova", std::nullopt },
        { "3", "", std::nullopt },
        { "99999999999", "Nova", std::nullopt },
    };
    // The count text is trimmed and must be a whole number from 1 up. Fractions, signs,
    // non-numbers and values too big for an int are refused, and so is any count with an empty
    // label.
    for (const auto &c : cases)
        EXPECT_EQ(AcceptedAddCount(QString::fromUtf8(c.Count), QString::fromUtf8(c.Label)), c.Expected) << c.Count;
}

TEST_F(GraphsModel, CurrentOnBothAxesIsTheDiagonalWithoutZeros)
{
    TLED led;
    GiveCurves(led);
    // Item indexes are Y then X, and Y 4 and X 0 are both current. The sweep from 0 to 1000 mA in
    // steps of 2 mA gives 501 values; dropping 0 mA makes the first x 2.
    const QList<QPointF> points = ComparisonPoints(led, 4, 0);
    ASSERT_EQ(points.size(), 500); // 501 currents, the one at 0 mA left out
    for (const QPointF &p : points)
        EXPECT_EQ(p.x(), p.y());
    EXPECT_EQ(points.first().x(), 2.0);
    EXPECT_EQ(points.last().x(), 1000.0);
}

TEST_F(GraphsModel, EachQuantityComesFromTheLED)
{
    TLED led;
    GiveCurves(led);
    // With two LEDs the sweep runs to twice the curve's 1000 mA. Each last point must equal the
    // LED's own formulas at that total current of 2000 mA.
    led.SetCount(2); // the sweep is of the total current
    const QList<QPointF> fluxByVoltage = ComparisonPoints(led, 0, 1);
    const QList<QPointF> efficacyByPower = ComparisonPoints(led, 1, 2);
    const QList<QPointF> voltageByCurrent = ComparisonPoints(led, 3, 0);
    const QList<QPointF> powerByCurrent = ComparisonPoints(led, 2, 0);
    ASSERT_FALSE(fluxByVoltage.isEmpty() || efficacyByPower.isEmpty());
    EXPECT_EQ(powerByCurrent.last().x(), 2000.0);
    EXPECT_DOUBLE_EQ(powerByCurrent.last().y(), led.Power(2000));
    EXPECT_DOUBLE_EQ(voltageByCurrent.last().y(), led.Voltage(2000));
    EXPECT_DOUBLE_EQ(fluxByVoltage.last().x(), led.Voltage(2000));
    EXPECT_DOUBLE_EQ(fluxByVoltage.last().y(), led.Flux(2000));
    EXPECT_DOUBLE_EQ(efficacyByPower.last().y(), led.Flux(2000) / led.Power(2000));
}

TEST_F(GraphsModel, TheCopyKeepsWhatItHadWhenAdded)
{
    TLED main;
    main.SetFamily(QStringLiteral("QN-P35"));
    main.SetBin(main.HighestKnownBin());
    ASSERT_TRUE(main.IsCalculable());
    // 60.4 is stored as given but appears rounded in the copy's caption.
    main.Temp = 60.4f;
    EXPECT_EQ(AddButtonCaption(main), QStringLiteral("Добавить диод(ы) ") + main.Name() + u' ' + main.BinName());
    EXPECT_EQ(DefaultAddLabel(main), main.LibraryName() + QLatin1Char(' ') + main.BinName());

    // The copy takes count 3 and the label, and its maximum current scales with the count.
    const auto copy = MakeComparisonLED(main, 3, QStringLiteral("Моя лента"));
    EXPECT_EQ(copy->Caption(), QStringLiteral("3 Моя лента (60°C)"));
    EXPECT_EQ(copy->Count(), 3);
    EXPECT_EQ(copy->Temp, 60.4f);
    EXPECT_EQ(copy->BinName(), main.BinName());
    EXPECT_DOUBLE_EQ(copy->MaxCurrent(), 3 * main.MaxCurrent());
    const double flux = copy->Flux(copy->MaxCurrent());
    const QString name = copy->Name();

    // The main LED then changes family, bin and temperature. The copy's name and flux must not
    // move, so the copy keeps its own data.
    main.SetFamily(QStringLiteral("OV-3030E"));
    main.SetBin(main.LowestKnownBin());
    main.Temp = 25;
    EXPECT_EQ(copy->Name(), name);
    EXPECT_EQ(copy->Flux(copy->MaxCurrent()), flux);
}
