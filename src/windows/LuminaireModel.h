#pragma once

// The luminaire design window's widget-free half: its inputs as kept in the
// settings (section "LuminaireDesign"), and what it shows for the main LED's
// working point: the result lines, the red warning, the number of LEDs for a
// target flux, the driver's strings, the sweep it plots and the sweep as CSV.

#include "model/LuminaireDesign.h"

#include <QChar>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TLED;
class TSettings;

// The window's own inputs; the LED, bin, current and count come from the main window.
struct TLuminaireSettings
{
    double Ambient = 25; // °C
    double SinkResistance = 2; // K/W
    double BoardResistance = 0; // K/W per LED
    double DriverEfficiency = 90; // %
    double OpticalEfficiency = 90; // %
    double TargetFlux = 0; // 0: no sizing
    double DriverMinVoltage = 0; // V
    double DriverMaxVoltage = 0; // V; 0: no strings
    double DriverCurrent = 0; // mA; 0: as the strings draw

    bool operator==(const TLuminaireSettings &) const = default;

    // Stored values, each its default when missing or not a number; none read without settings.
    static TLuminaireSettings Read(TSettings *settings);
    // All keys at once.
    void Write(TSettings *settings) const;
};

// One input: its key in the settings, range and unit as its value frame shows them.
struct TLuminaireInput
{
    double TLuminaireSettings::*Field;
    const char *Key;
    double Min;
    double Max;
    const char *Units; // source text, for translation
    const char *Label; // source text, for translation
};
// In the order the window lays them out.
const std::vector<TLuminaireInput> &LuminaireInputs();

// What the window shows for one state of its inputs.
struct TLuminaireView
{
    QString Title; // the LED and its working point; empty without a calculable LED
    QStringList Results; // "label: value" lines; empty when there is no result
    QString Warning; // shown in red; empty when all is well
    QString Sizing; // empty without a target
    QStringList Strings; // empty without a driver window
    // The sweep: system flux and junction temperature against the current of one LED.
    std::vector<QPointF> FluxCurve;
    std::vector<QPointF> TempCurve;
    std::optional<QPointF> FluxPoint; // the working point
    std::optional<QPointF> TempPoint;
    QString Units; // the LED's flux unit
    std::vector<TSweepPoint> Sweep;
};

// How many points the plotted sweep has.
constexpr int LuminaireSweepPoints = 41;

// inputsReady and totalCurrent are the main window's (its current input, all LEDs).
TLuminaireView ComputeLuminaireView(
    TLED &led, bool inputsReady, double totalCurrent, const TLuminaireSettings &settings, QChar separator);

// Why a working point has no result, in the user's words.
QString LuminaireStatusText(const TLuminaireResult &result, QChar separator);

// The sweep as CSV, a header line and one line per point ("." as the separator).
QString LuminaireSweepCsv(const std::vector<TSweepPoint> &sweep, const QString &units);
