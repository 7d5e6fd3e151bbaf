#pragma once

// The luminaire design: the junction temperature of LEDs on a shared heat sink
// and what follows from it. The temperature follows from the ambient air, the
// thermal path and the heat the LEDs make; the LEDs' flux and voltage follow
// from that temperature through their curves, and the heat from the power they
// draw less the power they radiate. The fixed point of that loop is found by
// damped iteration; a temperature that runs away or leaves the curves' range is
// a result of its own, never a silent number.
//
// On top of one working point: the number of LEDs for a target flux, the
// series and parallel strings a driver's voltage window allows, and every
// result against current.
//
// The LED is borrowed: its bin, curves and count come from it; its temperature
// is set while computing and given back before a call returns.

#include "model/LedThermal.h"

#include <QString>

#include <vector>

class TLED;

// What the user chooses.
struct TLuminaireInputs
{
    double Current = 0; // mA through one LED
    int Count = 1; // LEDs on the heat sink
    double Ambient = 25; // °C
    double SinkResistance = 1; // K/W, heat sink to air, shared by all LEDs
    double BoardResistance = 0; // K/W per LED, solder point to heat sink
    double DriverEfficiency = 0.9; // share of the mains power reaching the LEDs, (0, 1]
    double OpticalEfficiency = 0.9; // share of the light leaving the luminaire, (0, 1]
};

enum class TDesignStatus {
    Ok,
    BadInput, // a count below 1, a negative resistance, an efficiency outside (0, 1]
    NotCalculable, // no bin flux or flux–current curve
    CurrentOutOfRange, // the current lies outside the flux–current curve
    NoVoltage, // no current–voltage curve at this current: no power, no heat
    BelowCurveRange, // the temperature would lie below the flux–temperature curve
    AboveCurveRange, // the temperature would lie above the flux–temperature curve
    RunAway, // every degree more makes more than a degree more: no stable temperature
    NoConvergence, // the iteration did not settle within its steps
    Unreachable, // sizing: the target needs more LEDs than one heat sink carries
};

// One working point, solved.
struct TLuminaireResult
{
    TDesignStatus Status = TDesignStatus::BadInput;
    int Iterations = 0;
    // The temperature where the solution left the curve's range or ran away.
    double LastTemp = 0;

    double JunctionTemp = 0; // °C
    double SolderTemp = 0; // °C, solder point
    double SinkTemp = 0; // °C
    double FluxPerLed = 0; // in the LED's units
    double Flux = 0; // all LEDs
    double Voltage = 0; // V, one LED
    double ElectricPower = 0; // W, all LEDs
    double RadiantPower = 0; // W, all LEDs
    double RadiantEfficiency = 0; // share of the electric power leaving as light, at most 1
    // Whether the LED's units let its flux be turned into radiant power; if not
    // all its power is counted as heat, which errs on the hot side.
    bool RadiantKnown = false;
    double HeatPerLed = 0; // W
    double SystemPower = 0; // W from the mains
    double SystemFlux = 0; // leaving the optics
    double SystemEfficacy = 0; // system flux per mains watt
    bool HasMaxJunctionTemp = false;
    double JunctionMargin = 0; // °C below the highest junction temperature; negative above it

    bool IsOk() const { return Status == TDesignStatus::Ok; }
    bool OverLimit() const { return IsOk() && HasMaxJunctionTemp && JunctionMargin < 0; }
};

// The number of LEDs that reaches a target system flux.
struct TLuminaireSizing
{
    // Ok: Count reaches the target. Otherwise why not: a failure of the working
    // point, or RunAway / AboveCurveRange when the heat sink gives out first.
    TDesignStatus Status = TDesignStatus::BadInput;
    int Count = 0; // Ok: the fewest LEDs; otherwise the most that still solve (0 when none)
    TLuminaireResult Result; // at Count
};

// A driver's output: a voltage window and, optionally, a fixed current.
struct TDriverWindow
{
    double MinVoltage = 0; // V
    double MaxVoltage = 0; // V
    double Current = 0; // mA in all; 0: whatever the strings draw at the working current
};

// Strings of LEDs in series, connected in parallel to one driver.
struct TStringArrangement
{
    int Series = 0; // LEDs in one string
    int Parallel = 0; // strings
    int Total() const { return Series * Parallel; }
    double CurrentPerLed = 0; // mA
    double StringVoltage = 0; // V, at the solved temperature
    double DriverCurrent = 0; // mA
    TLuminaireResult Result; // at Total LEDs and CurrentPerLed
};

struct TStringsResult
{
    enum class TWhy {
        Fits, // Arrangements holds at least one
        BadWindow, // no voltage window (minimum above maximum, or not above 0)
        WorkingPoint, // the working point itself does not solve (see Base)
        NoneFits, // no arrangement keeps its string voltage within the window
    };
    TWhy Why = TWhy::BadWindow;
    TLuminaireResult Base; // the working point with the design's count
    std::vector<TStringArrangement> Arrangements; // fewest strings first
};

// One point of a sweep over current.
struct TSweepPoint
{
    double Current = 0; // mA through one LED
    TLuminaireResult Result;
};

class TLuminaireDesign
{
public:
    // Bounds of the iteration: steps, and the settled temperature's tolerance.
    static constexpr int MaxIterations = 200;
    static constexpr double Tolerance = 0.01; // °C
    // Sizing stops here: a luminaire of more LEDs is not one heat sink.
    static constexpr int MaxCount = 100000;

    TLuminaireDesign(TLED &led, const TLedThermal &thermal);

    TLuminaireResult Solve(const TLuminaireInputs &inputs) const;
    TLuminaireSizing Size(const TLuminaireInputs &inputs, double targetSystemFlux) const;
    // The design's count of LEDs in strings of equal length: for each number
    // of strings the shortest string that holds them all (the last LEDs may
    // make a surplus); those whose string voltage, at their own solved
    // temperature, lies within the window.
    TStringsResult Strings(const TLuminaireInputs &inputs, const TDriverWindow &driver) const;
    // points results from the LED's lowest to its highest current (one LED),
    // evenly spaced, without a point at 0 mA; the working current is added in
    // its place when it lies between.
    std::vector<TSweepPoint> Sweep(const TLuminaireInputs &inputs, int points) const;

    // The lowest and highest current of one LED (its flux–current curve).
    double MinCurrent() const;
    double MaxCurrent() const;
    const TLedThermal &Thermal() const { return FThermal; }

private:
    struct TAtTemp; // one LED at one curve temperature
    TAtTemp Evaluate(double current, double curveTemp) const;
    double RadiantWatts(double flux) const;

    TLED &FLED;
    TLedThermal FThermal;
};
