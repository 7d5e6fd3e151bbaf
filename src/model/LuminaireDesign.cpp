#include "model/LuminaireDesign.h"

#include "model/LEDClass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The largest temperature change of one step: far from the solution the loop
// gain measured at one point says little about the next.
constexpr double MaxStep = 50; // °C
// The temperature difference the loop gain is measured over.
constexpr double GainStep = 0.25; // °C
// Without a flux–temperature curve nothing bounds the temperature but physics.
constexpr double NoCurveLow = -273.15;
constexpr double NoCurveHigh = 1000;

// Gives the LED its temperature back however the computation ends.
class TTempGuard
{
public:
    explicit TTempGuard(TLED &led)
        : FLED(led)
        , FTemp(led.Temp)
    { }
    ~TTempGuard() { FLED.Temp = FTemp; }
    TTempGuard(const TTempGuard &) = delete;
    TTempGuard &operator=(const TTempGuard &) = delete;

private:
    TLED &FLED;
    float FTemp;
};

bool Finite(double value)
{
    return std::isfinite(value);
}

bool InputsUsable(const TLuminaireInputs &in)
{
    return in.Count >= 1 && Finite(in.Current) && in.Current >= 0 && Finite(in.Ambient) && in.Ambient > -273.15
        && Finite(in.SinkResistance) && in.SinkResistance >= 0 && Finite(in.BoardResistance) && in.BoardResistance >= 0
        && in.DriverEfficiency > 0 && in.DriverEfficiency <= 1 && in.OpticalEfficiency > 0 && in.OpticalEfficiency <= 1;
}

// Watts of radiation per unit of the LED's flux: lm through the efficacy of
// the radiation, mW and W as they are, candela through the angular pattern
// (the flux into the forward half space). 0 when the units say nothing of it.
double WattsPerFluxUnit(const TLED &led, double efficacy)
{
    const QString units = led.Units().trimmed().toLower();
    if (units == u"lm")
        return 1 / efficacy;
    if (units == u"mw")
        return 0.001;
    if (units == u"w")
        return 1;
    if ((units == u"mcd" || units == u"cd") && led.HasAngleCurve()) {
        // Ω = 2π ∫ f(θ) sin θ dθ over 0…90°, by Simpson's rule in 1° steps.
        constexpr int steps = 90;
        const double h = std::numbers::pi / 2 / steps;
        double sum = 0;
        for (int i = 0; i <= steps; ++i) {
            const double theta = i * h;
            const double weight = (i == 0 || i == steps) ? 1 : (i % 2 ? 4 : 2);
            sum += weight * led.AngleFactor(theta * 180 / std::numbers::pi) * std::sin(theta);
        }
        const double solidAngle = 2 * std::numbers::pi * sum * h / 3;
        return solidAngle * (units == u"mcd" ? 0.001 : 1) / efficacy;
    }
    return 0;
}

} // namespace

struct TLuminaireDesign::TAtTemp
{
    double Flux = 0; // one LED
    double Voltage = 0;
    double Electric = 0; // W, one LED
    double Radiant = 0; // W, one LED
    double Heat = 0; // W, one LED
};

TLuminaireDesign::TLuminaireDesign(TLED &led, const TLedThermal &thermal)
    : FLED(led)
    , FThermal(thermal)
{ }

double TLuminaireDesign::MinCurrent() const
{
    return FLED.MinCurrent() / FLED.Count();
}

double TLuminaireDesign::MaxCurrent() const
{
    return FLED.MaxCurrent() / FLED.Count();
}

double TLuminaireDesign::RadiantWatts(double flux) const
{
    return flux * WattsPerFluxUnit(FLED, FThermal.RadiationEfficacy);
}

TLuminaireDesign::TAtTemp TLuminaireDesign::Evaluate(double current, double curveTemp) const
{
    // The LED computes for its own count in parallel; one LED is its share.
    const int n = FLED.Count();
    FLED.Temp = float(curveTemp);
    TAtTemp at;
    at.Flux = FLED.Flux(current * n) / n;
    at.Voltage = FLED.Voltage(current * n);
    at.Electric = current * at.Voltage / 1000;
    // No more light than power: an efficacy set too low must not make heat negative.
    at.Radiant = std::min(RadiantWatts(at.Flux), at.Electric);
    at.Heat = at.Electric - at.Radiant;
    return at;
}

TLuminaireResult TLuminaireDesign::Solve(const TLuminaireInputs &in) const
{
    TLuminaireResult result;
    if (!InputsUsable(in))
        return result;
    if (!FLED.IsCalculable()) {
        result.Status = TDesignStatus::NotCalculable;
        return result;
    }
    // The curve's own ends, with the tolerance of its rounding.
    if (in.Current < MinCurrent() - 1e-9 || in.Current > MaxCurrent() + 1e-9) {
        result.Status = TDesignStatus::CurrentOutOfRange;
        return result;
    }
    const TTempGuard guard(FLED);
    const double n = in.Count;
    const double junctionToSolder = FThermal.ThermalResistance.value_or(0);
    // Air to solder point, per watt of one LED: the shared sink carries all of them.
    const double toSolder = n * in.SinkResistance + in.BoardResistance;
    const double toCurveTemp
        = FThermal.CurvesAt == TLedThermal::TCurvesAt::Junction ? toSolder + junctionToSolder : toSolder;
    const bool curve = FLED.HasTempCurve();
    const double low = curve ? FLED.MinTemp() : NoCurveLow;
    const double high = curve ? FLED.MaxTemp() : NoCurveHigh;
    const auto next = [&](const TAtTemp &at) { return in.Ambient + at.Heat * toCurveTemp; };
    // d(next)/dT near t: how much warmer the next step gets per degree.
    const auto gain = [&](double t, double nextT) {
        const double other = t + GainStep <= high ? t + GainStep : t - GainStep;
        const TAtTemp at = Evaluate(in.Current, other);
        return at.Voltage > 0 ? (next(at) - nextT) / (other - t) : 0.0;
    };

    double t = std::clamp(in.Ambient, low, high);
    TAtTemp at;
    bool settled = false;
    for (result.Iterations = 1; result.Iterations <= MaxIterations; ++result.Iterations) {
        at = Evaluate(in.Current, t);
        if (at.Voltage <= 0) {
            result.Status = TDesignStatus::NoVoltage;
            return result;
        }
        const double target = next(at);
        const double miss = target - t;
        if (std::abs(miss) < Tolerance) {
            settled = true;
            break;
        }
        const double g = gain(t, target);
        // Newton's step on T − next(T) where the loop gain allows it; a gain
        // of one or more moves the temperature the way the heat pushes it.
        double step = g < 1 ? miss / (1 - g) : miss;
        step = std::clamp(step, -MaxStep, MaxStep);
        double t1 = t + step;
        if (t1 > high || t1 < low) {
            const double edge = t1 > high ? high : low;
            const TAtTemp atEdge = Evaluate(in.Current, edge);
            const double beyond = next(atEdge) - edge;
            if (atEdge.Voltage > 0 && (t1 > high ? beyond > Tolerance : beyond < -Tolerance)) {
                result.LastTemp = edge;
                if (t1 < low)
                    result.Status = TDesignStatus::BelowCurveRange;
                else
                    result.Status
                        = gain(edge, next(atEdge)) >= 1 ? TDesignStatus::RunAway : TDesignStatus::AboveCurveRange;
                return result;
            }
            // The solution lies inside: go to the edge and on from there.
            t1 = edge;
        }
        t = t1;
    }
    if (!settled) {
        result.Iterations = MaxIterations;
        result.LastTemp = t;
        result.Status = TDesignStatus::NoConvergence;
        return result;
    }

    result.Status = TDesignStatus::Ok;
    result.LastTemp = t;
    result.SinkTemp = in.Ambient + n * at.Heat * in.SinkResistance;
    result.SolderTemp = result.SinkTemp + at.Heat * in.BoardResistance;
    result.JunctionTemp = result.SolderTemp + at.Heat * junctionToSolder;
    result.FluxPerLed = at.Flux;
    result.Flux = at.Flux * n;
    result.Voltage = at.Voltage;
    result.ElectricPower = at.Electric * n;
    result.RadiantPower = at.Radiant * n;
    result.RadiantEfficiency = at.Electric > 0 ? at.Radiant / at.Electric : 0;
    result.RadiantKnown = WattsPerFluxUnit(FLED, FThermal.RadiationEfficacy) > 0;
    result.HeatPerLed = at.Heat;
    result.SystemPower = result.ElectricPower / in.DriverEfficiency;
    result.SystemFlux = result.Flux * in.OpticalEfficiency;
    result.SystemEfficacy = result.SystemPower > 0 ? result.SystemFlux / result.SystemPower : 0;
    result.HasMaxJunctionTemp = FThermal.MaxJunctionTemp.has_value();
    result.JunctionMargin = result.HasMaxJunctionTemp ? *FThermal.MaxJunctionTemp - result.JunctionTemp : 0;
    return result;
}

TLuminaireSizing TLuminaireDesign::Size(const TLuminaireInputs &inputs, double targetSystemFlux) const
{
    TLuminaireSizing sizing;
    if (!Finite(targetSystemFlux) || targetSystemFlux <= 0 || !InputsUsable(inputs))
        return sizing;
    const auto solveAt = [&](int count) {
        TLuminaireInputs at = inputs;
        at.Count = count;
        return Solve(at);
    };
    // Done at count: the target is met, or the working point fails there.
    const auto done = [&](const TLuminaireResult &r) { return !r.IsOk() || r.SystemFlux >= targetSystemFlux; };

    TLuminaireResult one = solveAt(1);
    int below = 0; // the most LEDs known to solve short of the target
    int count = 1;
    TLuminaireResult result = one;
    if (!done(one)) {
        // Every LED added warms the others: the count at the first LED's flux is a lower bound.
        below = 1;
        count = int(std::min<double>(MaxCount, std::max(2.0, std::ceil(targetSystemFlux / one.SystemFlux))));
        for (;;) {
            result = solveAt(count);
            if (done(result))
                break;
            below = count;
            if (count == MaxCount) {
                sizing.Status = TDesignStatus::Unreachable;
                sizing.Count = count;
                sizing.Result = result;
                return sizing;
            }
            count = std::min(MaxCount, count * 2);
        }
        // The first count in (below, count] that is done.
        while (count - below > 1) {
            const int middle = below + (count - below) / 2;
            const TLuminaireResult r = solveAt(middle);
            if (done(r)) {
                count = middle;
                result = r;
            } else {
                below = middle;
            }
        }
    }
    if (result.IsOk()) {
        sizing.Status = TDesignStatus::Ok;
        sizing.Count = count;
        sizing.Result = result;
    } else {
        sizing.Status = result.Status;
        sizing.Count = below;
        sizing.Result = below > 0 ? solveAt(below) : result;
    }
    return sizing;
}

TStringsResult TLuminaireDesign::Strings(const TLuminaireInputs &inputs, const TDriverWindow &driver) const
{
    TStringsResult strings;
    strings.Base = Solve(inputs);
    if (!Finite(driver.MinVoltage) || !Finite(driver.MaxVoltage) || !Finite(driver.Current) || driver.MinVoltage < 0
        || driver.MaxVoltage <= 0 || driver.MinVoltage > driver.MaxVoltage || driver.Current < 0)
        return strings;
    if (!strings.Base.IsOk()) {
        strings.Why = TStringsResult::TWhy::WorkingPoint;
        return strings;
    }
    const int n = inputs.Count;
    int lastSeries = -1;
    for (int parallel = 1; parallel <= n; ++parallel) {
        const int series = (n + parallel - 1) / parallel;
        // More strings of the same length only add LEDs.
        if (series == lastSeries)
            continue;
        lastSeries = series;
        const double current = driver.Current > 0 ? driver.Current / parallel : inputs.Current;
        if (current < MinCurrent() || current > MaxCurrent())
            continue;
        // At the working current the voltage moves only by the temperature: far
        // outside the window no solve is needed to know it stays out.
        if (driver.Current <= 0) {
            const double estimate = series * strings.Base.Voltage;
            if (estimate < 0.7 * driver.MinVoltage || estimate > 1.3 * driver.MaxVoltage)
                continue;
        }
        TLuminaireInputs at = inputs;
        at.Count = series * parallel;
        at.Current = current;
        const TLuminaireResult r = Solve(at);
        if (!r.IsOk())
            continue;
        const double voltage = series * r.Voltage;
        if (voltage < driver.MinVoltage || voltage > driver.MaxVoltage)
            continue;
        TStringArrangement arrangement;
        arrangement.Series = series;
        arrangement.Parallel = parallel;
        arrangement.CurrentPerLed = current;
        arrangement.StringVoltage = voltage;
        arrangement.DriverCurrent = current * parallel;
        arrangement.Result = r;
        strings.Arrangements.push_back(arrangement);
    }
    strings.Why = strings.Arrangements.empty() ? TStringsResult::TWhy::NoneFits : TStringsResult::TWhy::Fits;
    return strings;
}

std::vector<TSweepPoint> TLuminaireDesign::Sweep(const TLuminaireInputs &inputs, int points) const
{
    std::vector<TSweepPoint> sweep;
    const double low = MinCurrent();
    const double high = MaxCurrent();
    if (points < 2 || !(high > low))
        return sweep;
    std::vector<double> currents;
    // No current, no light and no heat: a curve from 0 mA starts the sweep a step later.
    for (int i = 0; i < points; ++i)
        if (const double current = low + (high - low) * i / (points - 1); current > 0)
            currents.push_back(current);
    if (inputs.Current > low && inputs.Current < high && !currents.empty()) {
        const auto place = std::lower_bound(currents.begin(), currents.end(), inputs.Current);
        if (*place != inputs.Current)
            currents.insert(place, inputs.Current);
    }
    for (const double current : currents) {
        TLuminaireInputs at = inputs;
        at.Current = current;
        sweep.push_back({ current, Solve(at) });
    }
    return sweep;
}
