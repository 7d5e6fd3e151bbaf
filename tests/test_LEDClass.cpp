/*
 * Tests for the LED model TLED. LEDs built directly from curves by MakeLED, with one bin, check
 * flux, voltage, power and current against the LED count, the temperature and the
 * voltage–temperature modes. A fresh LED is checked to compute only zeros, and change handlers are
 * checked for order, duplicates, slot reuse and a handler removing itself. The Binding fixture
 * writes an XML library and curve files into a temporary directory before each test, so SetFamily
 * can bind an LED to a library record by name or synonym. After each Binding test, empty data is
 * opened again for the other tests.
 */
#include "model/LEDClass.h"
#include "model/LedClassApp.h"
#include "support/TestCurve.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// gtest takes ownership of the environment and sets it up before any test runs. The pointer is
// kept only so the registration runs during static initialization.
const auto *const EmptyData = testing::AddGlobalTestEnvironment(new TEmptyDataEnvironment);

// An LED as binding would leave it: 100 lm at 350 mA and 25 °C.
std::unique_ptr<TLED> MakeLED()
{
    auto led = std::make_unique<TLED>();
    // The current–voltage curve maps volts to mA, from 0 mA at 2.6 V to 1000 mA at 3.2 V.
    // Voltage() reads it backwards, and its ends give MinVoltage, MaxVoltage and the 1000 mA per
    // LED MaxCurrent.
    led->SetCurve(TLEDCurve::IU,
        MakeCurve({ { 2.6, 0 }, { 2.7, 50 }, { 2.8, 150 }, { 2.9, 300 }, { 3.0, 500 }, { 3.1, 750 }, { 3.2, 1000 } }));
    // Flux–current values act as percent of the bin flux: 100 at 350 mA makes 350 mA the nominal
    // current, and with the 100 lm bin it gives Flux(350) = 100.
    led->SetCurve(TLEDCurve::FI, MakeCurve({ { 0, 0 }, { 100, 32 }, { 350, 100 }, { 700, 185 }, { 1000, 240 } }));
    // Factor 1.0 at 25 °C. The last point at 125.5 °C makes MaxTemp round up to 126, while the
    // first gives MinTemp -40.
    led->SetCurve(TLEDCurve::FT, MakeCurve({ { -40, 1.15 }, { 25, 1.0 }, { 85, 0.85 }, { 125.5, 0.75 } }));
    // Angle factor from 1 on axis to 0 at 90°. Negative angles read the same values, as the angle
    // test shows.
    led->SetCurve(TLEDCurve::Angle, MakeCurve({ { 0, 1 }, { 30, 0.9 }, { 60, 0.5 }, { 90, 0 } }));
    // Selecting a bin is what makes the LED calculable: without one IsCalculable stays false.
    led->SelectBin(TBinInfo { QStringLiteral("R2"), 100.0f, true });
    return led;
}

// Voltage shift (mode add) or factor (mode multiply) against temperature.
std::unique_ptr<TTestCurve> ShiftCurve()
{
    // Zero at 25 °C, so an additive shift with a 25 °C reference leaves the voltage unchanged
    // there. At 85 °C it gives -0.24 V.
    return MakeCurve({ { -40, 0.26 }, { 25, 0 }, { 85, -0.24 }, { 125, -0.4 } });
}

std::unique_ptr<TTestCurve> FactorCurve()
{
    // Holds 1.0 at 25 °C, so in multiply mode with that reference the ratio is the curve value
    // itself, for example 0.93 at 85 °C.
    return MakeCurve({ { -40, 1.08 }, { 25, 1.0 }, { 85, 0.93 }, { 125, 0.88 } });
}

// True when the value survives a round trip through float. The tests use it to show that a voltage
// was computed or stored in single precision.
bool IsSingle(double v)
{
    return double(float(v)) == v;
}

} // namespace

TEST(LEDClass, NewLEDComputesNothing)
{
    TLED led;
    // A new LED counts one, has no temperature, no data and no curves. So every result below is 0,
    // apart from the fixed 25 °C nominal and reference temperatures.
    EXPECT_EQ(led.Count(), 1);
    EXPECT_EQ(led.Temp, TLED::NoTemp);
    EXPECT_FALSE(led.UseTemp());
    EXPECT_FALSE(led.IsCalculable());
    EXPECT_FALSE(led.HasVTDependency());
    EXPECT_EQ(led.Data(), nullptr);
    for (double v : { led.Flux(350), led.Voltage(350), led.Power(350), led.CurrentFromVoltage(3, 0),
             led.CurrentFromVoltage(5, 10), led.MinCurrent(), led.MaxCurrent(), led.MinVoltage(), led.MaxVoltage(),
             led.NominalCurrent(), led.AngleFactor(10), led.RelativeFlux(350) })
        EXPECT_EQ(v, 0);
    EXPECT_EQ(led.MinTemp(), 0);
    EXPECT_EQ(led.MaxTemp(), 0);
    EXPECT_EQ(led.NominalTemp(), 25);
    EXPECT_EQ(led.VoltageRefTemp(), 25);
    // Without a flux–temperature curve there is no range to clamp into, so the temperature stays
    // switched off.
    led.SetTempClamped(40);
    EXPECT_EQ(led.Temp, TLED::NoTemp);
    // A count below one is not taken; the count stays 1.
    led.SetCount(0);
    EXPECT_EQ(led.Count(), 1);
}

TEST(LEDClass, FourLEDsShareTheCurrent)
{
    auto one = MakeLED();
    auto four = MakeLED();
    // With four LEDs, 1400 mA gives each LED 350 mA. Flux scales by four, the voltage equals one
    // LED's, and power is total mA × V / 1000, in watts.
    four->SetCount(4);
    EXPECT_TRUE(one->IsCalculable());
    EXPECT_DOUBLE_EQ(one->Flux(350), 100);
    EXPECT_DOUBLE_EQ(four->Flux(1400), 4 * one->Flux(350));
    const double u = one->Voltage(350);
    EXPECT_GT(u, 2.8);
    EXPECT_LT(u, 3.0);
    EXPECT_EQ(four->Voltage(1400), u);
    EXPECT_DOUBLE_EQ(four->Power(1400), 1400 * u / 1000);
    EXPECT_EQ(four->MinCurrent(), 0);
    // Four times the 1000 mA end of the current–voltage curve.
    EXPECT_EQ(four->MaxCurrent(), 4000);
    // Nominal current is found by searching for where the flux–current curve reaches 100 %; the
    // 0.05 tolerance allows for the search.
    EXPECT_NEAR(one->NominalCurrent(), 350, 0.05);
    // Doubling the multiplier doubles Flux. The nominal current then lies where the curve gives
    // 50, between 100 and 350 mA.
    one->SetFluxMultiplier(2);
    EXPECT_DOUBLE_EQ(one->Flux(350), 200);
    EXPECT_LT(one->NominalCurrent(), 350); // where the curve gives 50 %
}

TEST(LEDClass, VoltageReadsTheCurrentVoltageCurveBackwards)
{
    auto led = MakeLED();
    const TSplineApprox &iu = *led->Curve(TLEDCurve::IU);
    // Feeding the computed voltage back into the curve must recover the current to within 0.05 mA,
    // including both curve ends.
    for (double current : { 0.0, 1.0, 120.0, 500.0, 999.0, 1000.0 })
        EXPECT_NEAR(iu.Value(led->Voltage(current)), current, 0.05) << current;
    // Beyond the curve's currents: no extrapolation.
    EXPECT_EQ(led->Voltage(1000.5), 0);
    // A negative current is outside the curve as well and gives 0, and so does the power built on
    // that voltage.
    EXPECT_EQ(led->Voltage(-1), 0);
    EXPECT_EQ(led->Power(1000.5), 0);
    EXPECT_TRUE(IsSingle(led->Voltage(500)));
    EXPECT_FLOAT_EQ(led->MinVoltage(), 2.6);
    EXPECT_FLOAT_EQ(led->MaxVoltage(), 3.2);
}

TEST(LEDClass, TemperatureRangeAndSwitch)
{
    auto led = MakeLED();
    EXPECT_EQ(led->MinTemp(), -40);
    // 125.5 rounded up; the -40 comes straight from the first curve point.
    EXPECT_EQ(led->MaxTemp(), 126);
    // 200 is clamped to the top of the range, -55.5 to the bottom, and the clamped value counts as
    // in range.
    led->SetTempClamped(200);
    EXPECT_EQ(led->Temp, 126);
    EXPECT_TRUE(led->TempInRange());
    led->SetTempClamped(-55.5f);
    EXPECT_EQ(led->Temp, -40);

    // UseTemp can only be switched on by giving Temp a value. Asking for true throws and leaves
    // Temp at -40.
    try {
        led->SetUseTemp(true);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Нельзя установить UseTemp в true, вместо этого нужно задать Temp."));
    }
    EXPECT_EQ(led->Temp, -40);
    // Switching off sets Temp to NoTemp, after which the temperature is not in range.
    led->SetUseTemp(false);
    EXPECT_EQ(led->Temp, TLED::NoTemp);
    EXPECT_FALSE(led->UseTemp());
    EXPECT_FALSE(led->TempInRange());
}

TEST(LEDClass, TemperatureOnOffAndOutOfRange)
{
    // Additive voltage shift; the flux–temperature curve ends at 126 °C, the
    // voltage one at 125 °C.
    auto led = MakeLED();
    led->SetCurve(TLEDCurve::VT, ShiftCurve());
    led->SetVTDependency(vtmAdd, 0, 25);
    const double baseFlux = led->Flux(350);
    const double baseVoltage = led->Voltage(350);

    // At 85 °C the flux factor 0.85 and the voltage shift -0.24 V both apply.
    led->Temp = 85;
    EXPECT_DOUBLE_EQ(led->Flux(350), baseFlux * 0.85);
    EXPECT_FLOAT_EQ(led->Voltage(350), baseVoltage - 0.24);

    // Both ends of the flux–temperature curve are inside its range.
    led->Temp = -40;
    EXPECT_TRUE(led->TempInRange());
    EXPECT_DOUBLE_EQ(led->Flux(350), baseFlux * 1.15);
    // One degree below the flux–temperature curve the factor is not clamped but dropped: the flux
    // returns to its 25 °C value.
    led->Temp = -41;
    EXPECT_FALSE(led->TempInRange());
    EXPECT_DOUBLE_EQ(led->Flux(350), baseFlux);

    // Above 126 °C the flux factor is also dropped, but the voltage shift clamps to the last VT
    // point at 125 °C, so it is -0.4 V.
    led->Temp = 150; // flux factor off, voltage shift clamped to 125 °C
    EXPECT_FALSE(led->TempInRange());
    EXPECT_DOUBLE_EQ(led->Flux(350), baseFlux);
    EXPECT_FLOAT_EQ(led->Voltage(350), baseVoltage - 0.4);
    // PowerAtTemp computes at -40 °C with a single-precision voltage of base + 0.26 V. As the next
    // check shows, it also leaves Temp at -40.
    EXPECT_FLOAT_EQ(led->PowerAtTemp(-40, 350), 350 * float(baseVoltage + 0.26) / 1000);
    EXPECT_EQ(led->Temp, -40);

    // With the temperature off, flux and voltage equal the base values exactly, not just within
    // float precision.
    led->Temp = TLED::NoTemp;
    EXPECT_EQ(led->Flux(350), baseFlux);
    EXPECT_EQ(led->Voltage(350), baseVoltage);

    // The VT range follows the VT curve's ends.
    EXPECT_EQ(led->MinTempVT(), -40);
    EXPECT_EQ(led->MaxTempVT(), 125);
    // For a curve running from -20 to 150 °C, the top is held at the flux–temperature maximum of
    // 126 while the bottom stays -20.
    led->SetCurve(TLEDCurve::VT, MakeCurve({ { -20, 0.1 }, { 150, -0.3 } }));
    EXPECT_EQ(led->MinTempVT(), -20);
    EXPECT_EQ(led->MaxTempVT(), 126);
}

TEST(LEDClass, VoltageTemperatureModes)
{
    // One VT mode case. The curve factory is called only when withCurve is set, and each case
    // starts from a fresh LED holding no other curve.
    struct Case
    {
        const char *name;
        uint8_t mode;
        bool withCurve;
        std::unique_ptr<TTestCurve> (*curve)();
        float temp;
        double expected; // at 3.0 V
    };
    const Case cases[] = {
        { "none", vtmNone, true, ShiftCurve, 85, 3.0 },
        { "linear", vtmLinear, false, nullptr, 85, 3.0f + (85.0f - 30.0f) * -0.002f },
        { "linear below T", vtmLinear, false, nullptr, -10, 3.0f + (-10.0f - 30.0f) * -0.002f },
        { "multiply", vtmMultiply, true, FactorCurve, 85, 3.0f * 0.93f / 1.0f },
        { "multiply clamped", vtmMultiply, true, FactorCurve, -60, 3.0f * 1.08f / 1.0f },
        { "multiply without curve", vtmMultiply, false, nullptr, 85, 3.0 },
        { "add", vtmAdd, true, ShiftCurve, 85, 3.0f - 0.24f },
        { "add without curve", vtmAdd, false, nullptr, 85, 3.0 },
        { "temperature off", vtmAdd, true, ShiftCurve, TLED::NoTemp, 3.0 },
    };
    for (const Case &c : cases) {
        TLED led;
        // The factor curve holds 1.0 at 25 °C, the reference of multiply mode.
        led.SetVTDependency(c.mode, -0.002f, c.mode == vtmMultiply ? 25 : 30);
        if (c.withCurve)
            led.SetCurve(TLEDCurve::VT, c.curve());
        led.Temp = c.temp;
        // Every mode must return a single-precision value.
        const double v = led.VoltageAtTemp(3.0);
        EXPECT_FLOAT_EQ(v, c.expected) << c.name;
        EXPECT_TRUE(IsSingle(v)) << c.name;
    }

    TLED led;
    // A factor curve that is zero everywhere gives a zero reference factor. The voltage is then
    // left uncorrected rather than divided, but the LED still reports a dependency.
    led.SetCurve(TLEDCurve::VT, MakeCurve({ { -40, 0 }, { 125, 0 } }));
    led.SetVTDependency(vtmMultiply, 0, 25);
    led.Temp = 85;
    EXPECT_EQ(led.VoltageAtTemp(3.0), 3.0); // no reference factor: uncorrected
    EXPECT_TRUE(led.HasVTDependency());
}

TEST(LEDClass, CurrentFromVoltage)
{
    auto led = MakeLED();
    const TSplineApprox &iu = *led->Curve(TLEDCurve::IU);
    // Two LEDs, so each current the curve gives is doubled.
    led->SetCount(2);
    // Without a resistor: the curve read at the supply, extrapolated up to
    // 0.01 V beyond its ends.
    EXPECT_DOUBLE_EQ(led->CurrentFromVoltage(3.0, 0), 1000);
    EXPECT_DOUBLE_EQ(led->CurrentFromVoltage(3.205, 0), 2 * iu.Value(3.205));
    EXPECT_GT(led->CurrentFromVoltage(3.205, 0), 2000);
    EXPECT_EQ(led->CurrentFromVoltage(3.22, 0), 0);
    EXPECT_EQ(led->CurrentFromVoltage(2.58, 0), 0);

    // 5 V through 2 Ω: at 3.0 V each LED draws 500 mA and the resistor drops 2 V.
    EXPECT_NEAR(led->CurrentFromVoltage(5, 2), 1000, 10);
    // The supply cannot reach the curve, or would drive it past its end.
    EXPECT_EQ(led->CurrentFromVoltage(2.0, 10), 0);
    // 50 V through 0.001 Ω would need a current beyond the curve's end.
    EXPECT_EQ(led->CurrentFromVoltage(50, 0.001), 0);
    // A large resistance: the search stops 5 mA wide, which moves the voltage
    // the resistor leaves by over a volt; the working point is still found.
    const double current = led->CurrentFromVoltage(12, 300);
    double lo = iu.XMin();
    double hi = iu.XMax();
    // Reference bisection on the LED voltage m. The resistor drops 300 Ω × total mA / 1000 = 0.3 ×
    // 2 × I(m) volts. If the supply minus that drop still exceeds m, the working point lies
    // higher. Sixty halvings are far finer than the code's search.
    for (int i = 0; i < 60; ++i) {
        const double m = (lo + hi) / 2;
        (12 - 0.3 * 2 * iu.Value(m) > m ? lo : hi) = m;
    }
    // The tolerance is the code's 5 mA stop width per LED, times two LEDs.
    EXPECT_NEAR(current, 2 * iu.Value(lo), 2 * 5);
    EXPECT_GT(current, 0);
    // A supply that is not a number drives no current, with or without a resistor.
    const double nan = std::nan("");
    EXPECT_EQ(led->CurrentFromVoltage(nan, 0), 0);
    EXPECT_EQ(led->CurrentFromVoltage(nan, 2), 0);
    // The temperature does not enter.
    led->SetCurve(TLEDCurve::VT, ShiftCurve());
    led->SetVTDependency(vtmAdd, 0, 25);
    led->Temp = 85;
    EXPECT_NEAR(led->CurrentFromVoltage(5, 2), 1000, 10);
}

TEST(LEDClass, NominalValuesAndAngle)
{
    auto led = MakeLED();
    EXPECT_EQ(led->NominalTemp(), 25);
    EXPECT_EQ(led->VoltageRefTemp(), 25);
    // A numeric binning temperature becomes the voltage reference temperature.
    led->SetBinningTemp(QStringLiteral("27.5"));
    EXPECT_EQ(led->VoltageRefTemp(), 27.5);
    // The T given with linear mode then takes over from the binning temperature.
    led->SetVTDependency(vtmLinear, -0.002f, 40);
    EXPECT_EQ(led->VoltageRefTemp(), 40);
    // In add mode with a curve, the reference temperature is searched for where the shift is zero,
    // which for ShiftCurve is near 25 °C.
    led->SetVTDependency(vtmAdd, 0, 40);
    led->SetCurve(TLEDCurve::VT, ShiftCurve());
    // Where the shift vanishes, to the 0.01 V the search asks for.
    EXPECT_NEAR(led->Curve(TLEDCurve::VT)->Value(led->VoltageRefTemp()), 0, 0.01);

    // Without a flux–temperature curve, NominalTemp comes from the binning temperature text. That
    // text is trimmed and read as a whole number, and falls back to 25 when empty or not numeric.
    led->SetCurve(TLEDCurve::FT, nullptr);
    EXPECT_FALSE(led->HasTempCurve());
    for (const auto &[text, whole] : { std::pair { "85", 85 }, { " 30 ", 30 }, { "", 25 }, { "warm", 25 } }) {
        led->SetBinningTemp(QString::fromLatin1(text));
        EXPECT_EQ(led->NominalTemp(), whole) << text;
    }

    // Angles read by absolute value. Past the last point at 90° the factor is 0.
    EXPECT_DOUBLE_EQ(led->AngleFactor(-30), 0.9);
    EXPECT_DOUBLE_EQ(led->AngleFactor(60), 0.5);
    EXPECT_EQ(led->AngleFactor(95), 0);
    led->SetCurve(TLEDCurve::Angle, MakeCurve({ { 0, 1 } }));
    EXPECT_EQ(led->AngleFactor(0), 0); // one point is no usable curve
}

namespace {

// Subscriber that logs its name on each notification. OnceOnly removes all of its owner's handlers
// from within the call.
class TWatcher
{
public:
    explicit TWatcher(std::vector<QString> *log, QString name)
        : FLog(log)
        , FName(std::move(name))
    { }
    void OnChange(TLED *) { FLog->push_back(FName); }
    void OnOther(TLED *) { FLog->push_back(FName + QStringLiteral(" other")); }
    void OnceOnly(TLED *led)
    {
        FLog->push_back(FName + QStringLiteral(" once"));
        led->RemoveChangeHandlers(this);
    }

private:
    std::vector<QString> *FLog;
    QString FName;
};

} // namespace

TEST(LEDClass, ChangeHandlers)
{
    std::vector<QString> log;
    TWatcher a(&log, QStringLiteral("a"));
    TWatcher b(&log, QStringLiteral("b"));
    TWatcher c(&log, QStringLiteral("c"));
    TLED led;
    // A second add with the same owner and method is ignored. Handlers run in the order of their
    // slots.
    led.AddChangeHandler(&a, &TWatcher::OnChange);
    led.AddChangeHandler(&a, &TWatcher::OnChange); // same owner and method: one call
    led.AddChangeHandler(&b, &TWatcher::OnChange);
    led.AddChangeHandler(&a, &TWatcher::OnOther);
    led.Changed();
    EXPECT_EQ(log, (std::vector<QString> { "a", "b", "a other" }));

    // Removing frees the owner's entries; a new subscriber takes the first free one.
    log.clear();
    // Removing a frees both of a's slots. c takes the first one, so it now runs before b, and a's
    // second slot stays free.
    led.RemoveChangeHandlers(&a);
    led.AddChangeHandler(&c, &TWatcher::OnChange);
    led.Changed();
    EXPECT_EQ(log, (std::vector<QString> { "c", "b" }));

    // A handler may unsubscribe itself while it runs.
    log.clear();
    // a takes the next free slot, after b. It runs once and removes itself during that
    // notification, so the second Changed no longer calls it.
    led.AddChangeHandler(&a, &TWatcher::OnceOnly);
    led.Changed();
    led.Changed();
    EXPECT_EQ(log, (std::vector<QString> { "c", "b", "a once", "c", "b" }));
}

// ---- Binding to the library -------------------------------------------------------

namespace {

// Test library. Alpha has synonyms, a linear VT coefficient written with a decimal comma, bins
// with known bounds, and curve paths using both separators, one of them with a leading separator.
// Beta has candela units, a 0.5 multiplier, a flux–temperature curve starting at 40.4 °C and an
// additive VT curve. Gamma asks for multiply mode from a file the container does not hold. Delta
// points at a broken flux–current file. NoneKnown names known bins that it lacks.
const char *const BindingLibrary = R"(<library>
  <groups>
    <group special="news"/>
    <group name="Series 1"><led name="Alpha"/><led name="beta"/></group>
  </groups>
  <leds>
    <led Name="Alpha">
      <synonym value="Maker Alpha White" using-as="full"/>
      <synonym value="A1" using-as="id"/>
      <binning-temperature value="25"/>
      <curve-current-voltage filename="/curves\alpha_iu.spl"/>
      <curve-lux-current filename="curves\alpha_fi.spl"/>
      <curve-lux-temp filename="\curves\alpha_ft.spl"/>
      <curve-lux-angle filename="curves/alpha_angle.spl"/>
      <curve-voltage-temp mode="linear" k="-0,002" T="25"/>
      <bins lowest-known="R2" highest-known="R3">
        <bin name="R1" value="80"/><bin name="R2" value="100"/><bin name="R3" value="120"/><bin name="R4" value="140"/>
      </bins>
    </led>
    <led Name="Beta">
      <units value="cd"/>
      <flux-multiplier value="0.5"/>
      <curve-current-voltage filename="curves\alpha_iu.spl"/>
      <curve-lux-current filename="curves\alpha_fi.spl"/>
      <curve-lux-temp filename="curves\beta_ft.spl"/>
      <curve-voltage-temp filename="curves\beta_vt.spl" mode="add"/>
      <bins><bin name="B1" value="50"/><bin name="B2" value="60"/></bins>
    </led>
    <led Name="Gamma">
      <curve-lux-current filename="curves\alpha_fi.spl"/>
      <curve-voltage-temp filename="curves\none.spl" mode="multiply"/>
      <bins><bin name="G" value="10"/></bins>
    </led>
    <led Name="Delta">
      <curve-current-voltage filename="curves\delta_iu.spl"/>
      <curve-lux-current filename="curves\broken.spl"/>
      <curve-lux-temp filename="curves\beta_ft.spl"/>
      <bins><bin name="D" value="10"/></bins>
    </led>
    <led Name="NoneKnown">
      <bins lowest-known="1000" highest-known="2000"><bin name="U1" value="10"/><bin name="U2" value="20"/></bins>
    </led>
  </leds>
</library>)";

QList<TTestCell> BindingCells()
{
    return {
        { QStringLiteral("bins.xml"), BindingLibrary },
        { QStringLiteral("curves\\alpha_iu.spl"),
            CurveFile(
                { { 2.6, 0 }, { 2.7, 50 }, { 2.8, 150 }, { 2.9, 300 }, { 3.0, 500 }, { 3.1, 750 }, { 3.2, 1000 } }) },
        { QStringLiteral("curves\\alpha_fi.spl"),
            CurveFile({ { 0, 0 }, { 100, 32 }, { 350, 100 }, { 700, 185 }, { 1000, 240 } }) },
        { QStringLiteral("curves\\alpha_ft.spl"),
            CurveFile({ { -40, 1.15 }, { 25, 1.0 }, { 85, 0.85 }, { 125, 0.75 } }) },
        { QStringLiteral("curves\\alpha_angle.spl"), CurveFile({ { 0, 1 }, { 30, 0.9 }, { 60, 0.5 }, { 90, 0 } }) },
        { QStringLiteral("curves\\beta_ft.spl"), CurveFile({ { 40.4, 1.0 }, { 85, 0.9 }, { 125, 0.8 } }) },
        { QStringLiteral("curves\\beta_vt.spl"),
            CurveFile({ { -40, 0.26 }, { 25, 0 }, { 85, -0.24 }, { 125, -0.4 } }) },
        { QStringLiteral("curves\\delta_iu.spl"), CurveFile({ { 2.0, 0 }, { 2.5, 100 }, { 3.0, 400 } }) },
        { QStringLiteral("curves\\broken.spl"), "ZTpl2 this is no curve" },
    };
}

// Every curve kind, so that a test can check that all of them are cleared.
const TLEDCurve AllCurves[] = { TLEDCurve::IU, TLEDCurve::FI, TLEDCurve::FT, TLEDCurve::Angle, TLEDCurve::VT };

QString CurveFileName(const TLED &led, TLEDCurve which)
{
    const TSplineApprox *curve = led.Curve(which);
    return curve ? curve->FileName() : QStringLiteral("<none>");
}

// Returns the exception text, or an empty string when SetFamily succeeds.
QString SetFamilyError(TLED &led, const QString &name)
{
    try {
        led.SetFamily(name);
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

class TCounter
{
public:
    void OnChange(TLED *) { ++Calls; }
    int Calls = 0;
};

class Binding : public testing::Test
{
protected:
    // Each test gets its own directory holding the library and curves, opened as the current data.
    void SetUp() override { OpenTestData(FDir, BindingCells()); }
    // The other tests' LEDs need data again.
    void TearDown() override { OpenEmptyTestData(FDir); }

    TempDir FDir;
};

} // namespace

TEST_F(Binding, FoundLEDTakesItsRecordAndCurves)
{
    TLED led;
    TCounter counter;
    led.AddChangeHandler(&counter, &TCounter::OnChange);
    led.SetCount(2);
    // The lookup finds the id synonym in any case and notifies once. Name keeps the text as given,
    // while LibraryName gives the record's name.
    led.SetFamily(QStringLiteral("a1")); // a synonym, in another case
    ASSERT_NE(led.Data(), nullptr);
    EXPECT_EQ(counter.Calls, 1);
    EXPECT_EQ(led.Name(), QStringLiteral("a1"));
    EXPECT_EQ(led.LibraryName(), QStringLiteral("Alpha"));
    EXPECT_EQ(led.FullName(), QStringLiteral("Maker Alpha White"));
    EXPECT_EQ(led.Ident(), QStringLiteral("A1"));
    // One leading separator is dropped; the container takes either separator.
    EXPECT_EQ(CurveFileName(led, TLEDCurve::IU), QStringLiteral("curves\\alpha_iu.spl"));
    EXPECT_EQ(CurveFileName(led, TLEDCurve::FT), QStringLiteral("curves\\alpha_ft.spl"));
    EXPECT_EQ(CurveFileName(led, TLEDCurve::Angle), QStringLiteral("curves/alpha_angle.spl"));
    EXPECT_TRUE(led.HasIUCurve() && led.HasFluxCurve() && led.HasTempCurve() && led.HasAngleCurve());
    // Linear mode works from the coefficient, so no VT curve is loaded. Units default to lm when
    // the record gives none.
    EXPECT_EQ(led.Curve(TLEDCurve::VT), nullptr);
    EXPECT_EQ(led.VTMode(), vtmLinear);
    EXPECT_FLOAT_EQ(led.VTCoef(), -0.002f);
    EXPECT_EQ(led.Units(), QStringLiteral("lm"));
    EXPECT_EQ(led.BinningTemp(), QStringLiteral("25"));
    // No bin yet, and the working point stays.
    EXPECT_FALSE(led.IsCalculable());
    EXPECT_EQ(led.Count(), 2);
    EXPECT_EQ(led.Temp, TLED::NoTemp);

    // Bin lookup ignores case. BinName keeps the given text, while Bin().Name gives the record's.
    led.SetBin(QStringLiteral("r2"));
    EXPECT_EQ(counter.Calls, 2);
    EXPECT_EQ(led.BinName(), QStringLiteral("r2"));
    EXPECT_EQ(led.Bin().Name, QStringLiteral("R2"));
    EXPECT_EQ(led.BinFlux(), 100);
    EXPECT_TRUE(led.IsCalculable());
    // Two LEDs at 700 mA run at 350 mA each: 2 × 100 lm.
    EXPECT_NEAR(led.Flux(700), 200, 1e-9);

    // A bin the record lacks is the empty bin, not an error.
    led.SetBin(QStringLiteral("R9"));
    EXPECT_EQ(led.BinFlux(), 0);
    EXPECT_FALSE(led.IsCalculable());
}

TEST_F(Binding, OptionalDataFileKeepsTheErrorInsteadOfRaising)
{
    // With no global data, the plain constructor throws. The optional form stores the message in
    // OpenError instead.
    ResetGlobalDataForTesting();
    const QString missing = FDir.file(QStringLiteral("none.container"));
    EXPECT_THROW(TLED { missing }, Exception);

    TAppLED led(missing, TLED::TDataFile::Optional);
    EXPECT_EQ(led.OpenError(), QStringLiteral("no Container and no TQuarvelLibrary initialized"));
    EXPECT_EQ(GlobalLibrary, nullptr);
    // SetFamily without a library does nothing, so the LED stays unbound and computes 0.
    led.SetFamily(QStringLiteral("Alpha")); // no library: the LED stays unbound
    EXPECT_EQ(led.Data(), nullptr);
    EXPECT_EQ(led.Flux(350), 0);

    // Once the data exists, an optional LED opens it like any other.
    OpenTestData(FDir, BindingCells());
    // With data open again, an empty file name opened as optional leaves no error.
    TLED bound(QString(), TLED::TDataFile::Optional);
    EXPECT_TRUE(bound.OpenError().isEmpty());
}

TEST_F(Binding, UnknownNameClearsTheLED)
{
    TLED led;
    led.SetFamily(QStringLiteral("Alpha"));
    led.SetBin(QStringLiteral("R3"));
    led.SetCount(3);
    led.SetCaption(QStringLiteral("left"));
    led.Temp = 60;
    TCounter counter;
    led.AddChangeHandler(&counter, &TCounter::OnChange);

    // Binding fails without notifying. Everything the record gave, and the bin, units, caption,
    // multiplier and count, is reset. Temp becomes 25, not NoTemp, and the unknown name is kept.
    led.SetFamily(QStringLiteral("No such LED"));
    EXPECT_EQ(counter.Calls, 0);
    EXPECT_EQ(led.Data(), nullptr);
    EXPECT_EQ(led.Name(), QStringLiteral("No such LED"));
    for (TLEDCurve which : AllCurves)
        EXPECT_EQ(led.Curve(which), nullptr);
    EXPECT_EQ(led.BinFlux(), 0);
    EXPECT_TRUE(led.BinName().isEmpty());
    EXPECT_TRUE(led.Bin().Name.isEmpty());
    EXPECT_TRUE(led.Units().isEmpty());
    EXPECT_TRUE(led.Caption().isEmpty());
    EXPECT_EQ(led.FluxMultiplier(), 0);
    EXPECT_EQ(led.Count(), 1);
    EXPECT_EQ(led.Temp, 25);
    EXPECT_EQ(led.VTMode(), vtmNone);
    EXPECT_FALSE(led.IsCalculable());
    EXPECT_EQ(led.Flux(350), 0);
    EXPECT_TRUE(led.LibraryName().isEmpty() && led.FullName().isEmpty() && led.Ident().isEmpty());
    QStringList bins { QStringLiteral("stale") };
    // GetBins clears the list it is given, even with nothing to add.
    led.GetBins(bins);
    EXPECT_TRUE(bins.isEmpty());

    // Without data a bin clears.
    led.SetBin(QStringLiteral("R3"));
    EXPECT_EQ(counter.Calls, 1);
    EXPECT_TRUE(led.BinName().isEmpty());
}

TEST_F(Binding, NextLEDReplacesWhatItLacks)
{
    TLED led;
    led.SetFamily(QStringLiteral("Alpha"));
    // Binding Beta after Alpha drops Alpha's angle curve, since Beta has none, and takes Beta's
    // mode, VT curve, units and multiplier.
    led.SetFamily(QStringLiteral("Beta"));
    EXPECT_FALSE(led.HasAngleCurve());
    EXPECT_EQ(led.VTMode(), vtmAdd);
    EXPECT_EQ(CurveFileName(led, TLEDCurve::VT), QStringLiteral("curves\\beta_vt.spl"));
    EXPECT_EQ(led.Units(), QStringLiteral("cd"));
    EXPECT_EQ(led.FluxMultiplier(), 0.5);
    // The binning temperature rises to where the flux–temperature curve starts, as a whole number.
    EXPECT_EQ(led.BinningTemp(), QStringLiteral("40"));

    // Going back to Alpha, its linear coefficient replaces Beta's VT curve, leaving none.
    led.SetFamily(QStringLiteral("Alpha"));
    EXPECT_EQ(led.Curve(TLEDCurve::VT), nullptr); // the coefficient replaces Beta's curve
    EXPECT_EQ(led.VTMode(), vtmLinear);
}

TEST_F(Binding, DefaultBins)
{
    struct TCase
    {
        const char *Led;
        const char *Highest;
        const char *Lowest;
        QStringList Bins;
    };
    // Where a record names no bounds, the highest is its last bin and the lowest its first, as for
    // Beta. Where it names bounds no bin has, as for NoneKnown, both are the last bin. An unknown
    // LED gives empty names and no bins.
    const TCase cases[] = {
        { "Alpha", "R3", "R2", { "R1", "R2", "R3", "R4" } },
        { "Beta", "B2", "B1", { "B1", "B2" } },
        { "NoneKnown", "U2", "U2", { "U1", "U2" } }, // none known: the last bin both ways
        { "Missing", "", "", {} },
    };
    // One LED is rebound for every case, so each case also checks that nothing is left over from
    // the previous record.
    TLED led;
    for (const TCase &c : cases) {
        led.SetFamily(QString::fromLatin1(c.Led));
        EXPECT_EQ(led.HighestKnownBin(), QString::fromLatin1(c.Highest)) << c.Led;
        EXPECT_EQ(led.LowestKnownBin(), QString::fromLatin1(c.Lowest)) << c.Led;
        QStringList bins;
        led.GetBins(bins);
        EXPECT_EQ(bins, c.Bins) << c.Led;
    }
}

TEST_F(Binding, StageErrorsKeepWhatWasLoadedBefore)
{
    TLED led;
    led.SetFamily(QStringLiteral("Alpha"));
    // Stage 2 fails on the broken flux–current file, and the message names the stage and ends with
    // the file.
    const QString error = SetFamilyError(led, QStringLiteral("Delta"));
    EXPECT_TRUE(error.startsWith(QStringLiteral("TLED.SetFamily(Delta) stage2: "))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(" (file:curves\\broken.spl)"))) << error.toStdString();
    // Loaded before the error: Delta's; the failing one: absent; not reached: Alpha's.
    EXPECT_EQ(CurveFileName(led, TLEDCurve::IU), QStringLiteral("curves\\delta_iu.spl"));
    EXPECT_EQ(led.Curve(TLEDCurve::FI), nullptr);
    EXPECT_EQ(CurveFileName(led, TLEDCurve::FT), QStringLiteral("curves\\alpha_ft.spl"));
    EXPECT_EQ(CurveFileName(led, TLEDCurve::Angle), QStringLiteral("curves/alpha_angle.spl"));

    // A dependency mode that needs a curve the container lacks.
    led.SetFamily(QStringLiteral("Beta"));
    EXPECT_EQ(SetFamilyError(led, QStringLiteral("gamma")),
        QStringLiteral("TLED.SetFamily(gamma) stage3: FVTCurve=nil (curves\\none.spl), but mode is MULTIPLY"));
    EXPECT_EQ(led.Curve(TLEDCurve::VT), nullptr);

    // The derived class puts its own class name in the message prefix.
    TAppLED app;
    EXPECT_TRUE(
        SetFamilyError(app, QStringLiteral("Delta")).startsWith(QStringLiteral("TAppLED.SetFamily(Delta) stage2: ")));
}

TEST_F(Binding, ReloadAndAssign)
{
    TLED a;
    a.SetFamily(QStringLiteral("Alpha"));
    a.SetBin(QStringLiteral("R3"));
    a.SetCount(2);
    a.SetCaption(QStringLiteral("mine"));
    a.Temp = 50;

    TLED b;
    // Assign copies family, bin, count and caption but not Temp. Two LEDs at 700 mA with the 120
    // lm R3 bin give 240.
    b.Assign(a);
    EXPECT_EQ(b.Ident(), QStringLiteral("A1"));
    EXPECT_EQ(b.BinName(), QStringLiteral("R3"));
    EXPECT_EQ(b.BinFlux(), 120);
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.Caption(), QStringLiteral("mine"));
    EXPECT_EQ(b.Temp, TLED::NoTemp); // the temperature is not copied
    EXPECT_NEAR(b.Flux(700), 240, 1e-9);

    // Reload keeps the chosen bin and the temperature.
    a.Reload();
    EXPECT_EQ(a.BinName(), QStringLiteral("R3"));
    EXPECT_EQ(a.BinFlux(), 120);
    EXPECT_EQ(a.Temp, 50);
}

TEST_F(Binding, State)
{
    TLED led;
    TLEDState state;
    state.Name = QStringLiteral("kept");
    state.Flags = 255;
    // Without data only Flags is cleared, and the other fields keep what they held.
    led.GetState(state, 350); // no data: only the flags
    EXPECT_EQ(state.Flags, 0);
    EXPECT_EQ(state.Name, QStringLiteral("kept"));

    led.SetFamily(QStringLiteral("Alpha"));
    // Without a bin only the names and the group index are filled in.
    led.GetState(state, 350); // no bin: names, not results
    EXPECT_EQ(state.Flags, 0);
    EXPECT_EQ(state.Name, QStringLiteral("Alpha"));
    EXPECT_EQ(state.FullName, QStringLiteral("Maker Alpha White"));
    EXPECT_EQ(state.Ident, QStringLiteral("A1"));
    EXPECT_EQ(state.GroupIndex, 0);

    led.SetBin(QStringLiteral("R2"));
    led.GetState(state, 350);
    using S = TLEDState;
    // With a bin, all five result flags are set and the results are filled in at the given 350 mA.
    EXPECT_EQ(state.Flags, S::lsfCalculable | S::lsfPower | S::lsfTemp | S::lsfFlux | S::lsfVoltage);
    EXPECT_EQ(state.BinName, QStringLiteral("R2"));
    EXPECT_EQ(state.Units, QStringLiteral("lm"));
    EXPECT_EQ(state.Current, 350);
    EXPECT_EQ(state.Temp, 25); // no temperature set: the nominal one
    EXPECT_NEAR(state.Flux, 100, 1e-9);
    EXPECT_EQ(state.Voltage, led.Voltage(350));
    EXPECT_DOUBLE_EQ(state.Power, 350 * state.Voltage / 1000);
    // At 85 °C the factor 0.85 turns 100 lm into 85.
    led.Temp = 85;
    led.GetState(state, 350);
    EXPECT_EQ(state.Temp, 85);
    EXPECT_NEAR(state.Flux, 85, 1e-9);

    // The highest known bin at the largest current and 25 °C.
    TLED::StateByName(QStringLiteral("alpha"), state);
    EXPECT_EQ(state.BinName, QStringLiteral("R3"));
    EXPECT_EQ(state.Current, 1000);
    EXPECT_EQ(state.Temp, 25);
    EXPECT_NEAR(state.Flux, 240 * 1.2, 1e-9);
    // An unknown name leaves no flags set.
    TLED::StateByName(QStringLiteral("No such LED"), state);
    EXPECT_EQ(state.Flags, 0);

    // Reset empties every text field, sets GroupIndex to -1 and clears the flags.
    TLED::ResetState(state);
    EXPECT_TRUE(state.Name.isEmpty() && state.FullName.isEmpty() && state.Ident.isEmpty() && state.BinName.isEmpty()
        && state.Units.isEmpty());
    EXPECT_EQ(state.GroupIndex, -1);
    EXPECT_EQ(state.Flags, 0);
}
