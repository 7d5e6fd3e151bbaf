// The luminaire design on a small LED whose curves are straight lines, where
// the junction temperature has a closed form: at 350 mA one LED draws
// 0.35 × (3.0 − 0.002·(T − 25)) W and radiates 100·(1 − 0.003·(T − 25)) lm /
// 200 lm/W, so its heat is 0.55 + 0.0008·(T − 25) W, and with R the thermal
// path from the air to the curves' temperature, T = Ta + heat(T)·R gives
// T − 25 = (Ta − 25 + 0.55·R) / (1 − 0.0008·R).

#include "model/LEDClass.h"
#include "model/LuminaireDesign.h"
#include "support/TestCurve.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const auto *const EmptyData = testing::AddGlobalTestEnvironment(new TEmptyDataEnvironment);

std::unique_ptr<TLED> MakeLED()
{
    auto led = std::make_unique<TLED>();
    // I = 1000 × (U − 2.65): 3.0 V at 350 mA.
    led->SetCurve(TLEDCurve::IU, MakeCurve({ { 2.65, 0 }, { 3.0, 350 }, { 3.35, 700 }, { 3.7, 1050 } }));
    led->SetCurve(TLEDCurve::FI, MakeCurve({ { 0, 0 }, { 350, 100 }, { 700, 200 }, { 1050, 300 } }));
    led->SetCurve(TLEDCurve::FT, MakeCurve({ { -40, 1.195 }, { 25, 1.0 }, { 150, 0.625 } }));
    led->SetVTDependency(vtmLinear, -0.002f, 25);
    led->SelectBin(TBinInfo { QStringLiteral("A"), 100.0f, true });
    led->SetUnits(QStringLiteral("lm"));
    return led;
}

TLedThermal Thermal(TLedThermal::TCurvesAt at = TLedThermal::TCurvesAt::Junction)
{
    TLedThermal thermal;
    thermal.ThermalResistance = 5;
    thermal.MaxJunctionTemp = 120;
    thermal.CurvesAt = at;
    thermal.RadiationEfficacy = 200;
    return thermal;
}

TLuminaireInputs Inputs(int count, double ambient, double sink, double board)
{
    TLuminaireInputs in;
    in.Current = 350;
    in.Count = count;
    in.Ambient = ambient;
    in.SinkResistance = sink;
    in.BoardResistance = board;
    in.DriverEfficiency = 0.9;
    in.OpticalEfficiency = 0.85;
    return in;
}

// The closed form above.
double HandTemp(double ambient, double path)
{
    return 25 + (ambient - 25 + 0.55 * path) / (1 - 0.0008 * path);
}

double HandHeat(double temp)
{
    return 0.55 + 0.0008 * (temp - 25);
}

} // namespace

TEST(LuminaireDesign, JunctionTemperatureMatchesTheHandCalculation)
{
    auto led = MakeLED();
    led->Temp = 40;
    const TLuminaireDesign design(*led, Thermal());
    // Four LEDs on 5 K/W, 2 K/W of board each, 35 °C air: 27 K/W to the junction.
    const TLuminaireResult r = design.Solve(Inputs(4, 35, 5, 2));
    ASSERT_EQ(r.Status, TDesignStatus::Ok);
    const double tj = HandTemp(35, 4 * 5 + 2 + 5); // 50.40 °C
    const double heat = HandHeat(tj);
    EXPECT_NEAR(r.JunctionTemp, tj, 0.02);
    EXPECT_NEAR(r.SinkTemp, 35 + 4 * heat * 5, 0.02);
    EXPECT_NEAR(r.SolderTemp, 35 + heat * (4 * 5 + 2), 0.02);
    EXPECT_NEAR(r.HeatPerLed, heat, 1e-4);
    EXPECT_NEAR(r.Voltage, 3.0 - 0.002 * (tj - 25), 1e-4);
    const double flux = 100 * (1 - 0.003 * (tj - 25));
    EXPECT_NEAR(r.FluxPerLed, flux, 0.01);
    EXPECT_NEAR(r.Flux, 4 * flux, 0.04);
    EXPECT_NEAR(r.ElectricPower, 4 * 0.35 * r.Voltage, 1e-4);
    EXPECT_NEAR(r.RadiantPower, 4 * flux / 200, 1e-4);
    EXPECT_NEAR(r.RadiantEfficiency, (flux / 200) / (0.35 * r.Voltage), 1e-4);
    EXPECT_NEAR(r.SystemPower, r.ElectricPower / 0.9, 1e-9);
    EXPECT_NEAR(r.SystemFlux, r.Flux * 0.85, 1e-9);
    EXPECT_NEAR(r.SystemEfficacy, r.SystemFlux / r.SystemPower, 1e-9);
    EXPECT_TRUE(r.HasMaxJunctionTemp);
    EXPECT_NEAR(r.JunctionMargin, 120 - tj, 0.02);
    EXPECT_FALSE(r.OverLimit());
    EXPECT_LT(r.Iterations, 10);
    // The LED's own temperature is left as it was.
    EXPECT_EQ(led->Temp, 40);
}

TEST(LuminaireDesign, CurvesAtTheSolderPointLeaveTheJunctionResistanceOutOfTheLoop)
{
    auto led = MakeLED();
    const TLuminaireDesign design(*led, Thermal(TLedThermal::TCurvesAt::SolderPoint));
    const TLuminaireResult r = design.Solve(Inputs(2, 25, 10, 0));
    ASSERT_EQ(r.Status, TDesignStatus::Ok);
    const double ts = HandTemp(25, 2 * 10);
    EXPECT_NEAR(r.SolderTemp, ts, 0.02);
    EXPECT_NEAR(r.JunctionTemp, ts + HandHeat(ts) * 5, 0.02);
    EXPECT_NEAR(r.FluxPerLed, 100 * (1 - 0.003 * (ts - 25)), 0.01);
}

TEST(LuminaireDesign, AJunctionAboveItsLimitIsFlagged)
{
    auto led = MakeLED();
    const TLuminaireDesign design(*led, Thermal());
    const TLuminaireResult r = design.Solve(Inputs(10, 40, 15, 0)); // 155 K/W
    ASSERT_EQ(r.Status, TDesignStatus::Ok);
    EXPECT_NEAR(r.JunctionTemp, HandTemp(40, 155), 0.02);
    EXPECT_LT(r.JunctionMargin, 0);
    EXPECT_TRUE(r.OverLimit());
}

TEST(LuminaireDesign, RunawayAndLeavingTheCurveAreResultsOfTheirOwn)
{
    auto led = MakeLED();
    const TLuminaireDesign design(*led, Thermal());
    // 1505 K/W: each degree brings 0.0008 W × 1505 K/W = 1.2 degrees more.
    const TLuminaireResult runaway = design.Solve(Inputs(1, 25, 1500, 0));
    EXPECT_EQ(runaway.Status, TDesignStatus::RunAway);
    // 300 K/W settles, but at 242 °C, beyond the curve's 151 °C.
    ASSERT_GT(HandTemp(25, 300), 151);
    const TLuminaireResult hot = design.Solve(Inputs(1, 25, 295, 0));
    EXPECT_EQ(hot.Status, TDesignStatus::AboveCurveRange);
    EXPECT_EQ(hot.LastTemp, 151);
    // -60 °C air, and the LED warms itself by 3 degrees only.
    const TLuminaireResult cold = design.Solve(Inputs(1, -60, 0, 0));
    EXPECT_EQ(cold.Status, TDesignStatus::BelowCurveRange);
    EXPECT_EQ(cold.LastTemp, -40);
    for (const TLuminaireResult &r : { runaway, hot, cold }) {
        EXPECT_FALSE(r.IsOk());
        EXPECT_EQ(r.JunctionTemp, 0);
        EXPECT_EQ(r.Flux, 0);
    }
    // Air just cold enough that the LED warms itself into the curve solves.
    const TLuminaireResult warmed = design.Solve(Inputs(1, -45, 10, 0));
    ASSERT_EQ(warmed.Status, TDesignStatus::Ok);
    EXPECT_NEAR(warmed.JunctionTemp, HandTemp(-45, 15), 0.02);
}

TEST(LuminaireDesign, InputsAndLEDsItCannotWorkWith)
{
    auto led = MakeLED();
    const TLuminaireDesign design(*led, Thermal());
    const TLuminaireInputs good = Inputs(1, 25, 5, 0);
    const auto with = [&](auto change) {
        TLuminaireInputs in = good;
        change(in);
        return design.Solve(in).Status;
    };
    EXPECT_EQ(with([](TLuminaireInputs &in) { in.Count = 0; }), TDesignStatus::BadInput);
    EXPECT_EQ(with([](TLuminaireInputs &in) { in.SinkResistance = -1; }), TDesignStatus::BadInput);
    EXPECT_EQ(with([](TLuminaireInputs &in) { in.DriverEfficiency = 0; }), TDesignStatus::BadInput);
    EXPECT_EQ(with([](TLuminaireInputs &in) { in.OpticalEfficiency = 1.01; }), TDesignStatus::BadInput);
    EXPECT_EQ(with([](TLuminaireInputs &in) { in.Ambient = NAN; }), TDesignStatus::BadInput);
    EXPECT_EQ(with([](TLuminaireInputs &in) { in.Current = 1100; }), TDesignStatus::CurrentOutOfRange);

    // Without a current–voltage curve there is no power and no heat to speak of.
    auto noVoltage = MakeLED();
    noVoltage->SetCurve(TLEDCurve::IU, nullptr);
    EXPECT_EQ(TLuminaireDesign(*noVoltage, Thermal()).Solve(good).Status, TDesignStatus::NoVoltage);
    auto noBin = MakeLED();
    noBin->SelectBin(TBinInfo {});
    EXPECT_EQ(TLuminaireDesign(*noBin, Thermal()).Solve(good).Status, TDesignStatus::NotCalculable);
}

TEST(LuminaireDesign, RadiantPowerByUnitsAndNeverAboveTheElectricPower)
{
    auto led = MakeLED();
    const TLuminaireInputs in = Inputs(1, 25, 0, 0); // 5 K/W of the LED alone
    // An efficacy of 10 lm/W would radiate 10 W from 1 W: all the power leaves as light.
    TLedThermal thermal = Thermal();
    thermal.RadiationEfficacy = 10;
    const TLuminaireResult capped = TLuminaireDesign(*led, thermal).Solve(in);
    ASSERT_EQ(capped.Status, TDesignStatus::Ok);
    EXPECT_DOUBLE_EQ(capped.RadiantEfficiency, 1);
    EXPECT_NEAR(capped.JunctionTemp, 25, 0.01);

    // Rated in mW: 100 mW of radiation whatever the efficacy.
    led->SetUnits(QStringLiteral("mW"));
    const TLuminaireResult mw = TLuminaireDesign(*led, Thermal()).Solve(in);
    ASSERT_EQ(mw.Status, TDesignStatus::Ok);
    EXPECT_TRUE(mw.RadiantKnown);
    EXPECT_NEAR(mw.RadiantPower, mw.Flux / 1000, 1e-9);

    // Candela through a Lambertian pattern: π sr, so 100 mcd are 0.314 lm.
    led->SetUnits(QStringLiteral("mcd"));
    led->SetCurve(TLEDCurve::Angle,
        MakeCurve({ { 0, 1 }, { 30, std::cos(M_PI / 6) }, { 45, std::cos(M_PI / 4) }, { 60, 0.5 },
            { 75, std::cos(M_PI * 75 / 180) }, { 90, 0 } }));
    const TLuminaireResult mcd = TLuminaireDesign(*led, Thermal()).Solve(in);
    ASSERT_EQ(mcd.Status, TDesignStatus::Ok);
    EXPECT_NEAR(mcd.RadiantPower, mcd.Flux / 1000 * M_PI / 200, 1e-5);

    // Units it cannot convert: all the power is heat, and it says so.
    led->SetUnits(QStringLiteral("a.u."));
    const TLuminaireResult unknown = TLuminaireDesign(*led, Thermal()).Solve(in);
    ASSERT_EQ(unknown.Status, TDesignStatus::Ok);
    EXPECT_FALSE(unknown.RadiantKnown);
    EXPECT_EQ(unknown.RadiantPower, 0);
    EXPECT_NEAR(unknown.HeatPerLed, unknown.ElectricPower, 1e-12);
}

TEST(LuminaireDesign, SizingFindsTheFewestLEDsForTheTarget)
{
    auto led = MakeLED();
    const TLuminaireDesign design(*led, Thermal());
    const TLuminaireInputs in = Inputs(1, 25, 2, 1);
    // The fewest found by counting up one by one.
    const auto fewest = [&](double target) {
        for (int n = 1;; ++n) {
            TLuminaireInputs at = in;
            at.Count = n;
            const TLuminaireResult r = design.Solve(at);
            if (!r.IsOk())
                return -n;
            if (r.SystemFlux >= target)
                return n;
        }
    };
    for (const double target : { 10.0, 80.0, 81.0, 500.0, 1234.0, 2000.0 }) {
        const TLuminaireSizing sizing = design.Size(in, target);
        ASSERT_EQ(sizing.Status, TDesignStatus::Ok) << target;
        EXPECT_EQ(sizing.Count, fewest(target)) << target;
        EXPECT_GE(sizing.Result.SystemFlux, target);
    }
    // On 2 K/W the shared sink leaves the curve at 61 LEDs, short of 10,000 lm.
    const TLuminaireSizing tooMuch = design.Size(in, 10000);
    EXPECT_EQ(tooMuch.Status, TDesignStatus::AboveCurveRange);
    EXPECT_EQ(-fewest(1e9), tooMuch.Count + 1);
    EXPECT_TRUE(tooMuch.Result.IsOk());
    EXPECT_LT(tooMuch.Result.SystemFlux, 10000);

    EXPECT_EQ(design.Size(in, 0).Status, TDesignStatus::BadInput);
    TLuminaireInputs cold = in;
    cold.Ambient = -60;
    cold.SinkResistance = 0;
    cold.BoardResistance = 0;
    const TLuminaireSizing never = design.Size(cold, 100);
    EXPECT_EQ(never.Status, TDesignStatus::BelowCurveRange);
    EXPECT_EQ(never.Count, 0);
}

TEST(LuminaireDesign, StringsWithinTheDriversWindow)
{
    auto led = MakeLED();
    const TLuminaireDesign design(*led, Thermal());
    // Twelve LEDs on a cool sink: about 2.99 V each at 350 mA.
    const TLuminaireInputs in = Inputs(12, 25, 0.2, 0);
    struct TCase
    {
        TDriverWindow Driver;
        TStringsResult::TWhy Why;
        std::vector<std::pair<int, int>> SeriesParallel;
    };
    const TCase cases[] = {
        { { 10, 16, 0 }, TStringsResult::TWhy::Fits, { { 4, 3 } } },
        { { 8, 20, 0 }, TStringsResult::TWhy::Fits, { { 6, 2 }, { 4, 3 }, { 3, 4 } } },
        { { 30, 48, 0 }, TStringsResult::TWhy::Fits, { { 12, 1 } } },
        // A 1050 mA driver: three strings of four at 350 mA each.
        { { 10, 16, 1050 }, TStringsResult::TWhy::Fits, { { 4, 3 } } },
        // Two strings of six at 500 mA each: 3.15 V at 25 °C.
        { { 17, 20, 1000 }, TStringsResult::TWhy::Fits, { { 6, 2 } } },
        { { 4, 5, 0 }, TStringsResult::TWhy::NoneFits, {} },
        { { 50, 60, 0 }, TStringsResult::TWhy::NoneFits, {} },
        { { 16, 10, 0 }, TStringsResult::TWhy::BadWindow, {} },
        { { 0, 0, 0 }, TStringsResult::TWhy::BadWindow, {} },
    };
    for (const TCase &c : cases) {
        const TStringsResult strings = design.Strings(in, c.Driver);
        const std::string which = std::to_string(c.Driver.MinVoltage) + ".." + std::to_string(c.Driver.MaxVoltage)
            + " V, " + std::to_string(c.Driver.Current) + " mA";
        EXPECT_EQ(strings.Why, c.Why) << which;
        std::vector<std::pair<int, int>> got;
        for (const TStringArrangement &a : strings.Arrangements) {
            got.emplace_back(a.Series, a.Parallel);
            EXPECT_GE(a.StringVoltage, c.Driver.MinVoltage) << which;
            EXPECT_LE(a.StringVoltage, c.Driver.MaxVoltage) << which;
            EXPECT_GE(a.Total(), 12) << which;
            EXPECT_LT(a.Total() - 12, a.Parallel) << which;
            EXPECT_NEAR(a.StringVoltage, a.Series * a.Result.Voltage, 1e-9) << which;
            EXPECT_NEAR(a.DriverCurrent, a.CurrentPerLed * a.Parallel, 1e-9) << which;
        }
        EXPECT_EQ(got, c.SeriesParallel) << which;
    }
    // A working point that does not solve has no strings.
    TLuminaireInputs runaway = in;
    runaway.SinkResistance = 200;
    EXPECT_EQ(design.Strings(runaway, { 10, 16, 0 }).Why, TStringsResult::TWhy::WorkingPoint);
}

TEST(LuminaireDesign, SweepOverTheLEDsCurrentRange)
{
    auto led = MakeLED();
    const TLuminaireDesign design(*led, Thermal());
    TLuminaireInputs in = Inputs(4, 25, 3, 0);
    in.Current = 333;
    const std::vector<TSweepPoint> sweep = design.Sweep(in, 22);
    // 0, 50 … 1050 mA without the 0, and the working current among them.
    ASSERT_EQ(sweep.size(), 22u);
    EXPECT_EQ(sweep.front().Current, 50);
    EXPECT_EQ(sweep.back().Current, 1050);
    EXPECT_EQ(sweep[6].Current, 333);
    double lastTemp = -1000;
    double lastFlux = -1;
    for (const TSweepPoint &point : sweep) {
        ASSERT_TRUE(point.Result.IsOk()) << point.Current;
        EXPECT_GT(point.Result.JunctionTemp, lastTemp);
        EXPECT_GT(point.Result.SystemFlux, lastFlux);
        lastTemp = point.Result.JunctionTemp;
        lastFlux = point.Result.SystemFlux;
    }
    EXPECT_EQ(design.Sweep(in, 1).size(), 0u);
    // The working point on the grid is not doubled.
    in.Current = 50;
    EXPECT_EQ(design.Sweep(in, 22).size(), 21u);
}
