#pragma once

// What the current-from-voltage window computes, kept apart from its widgets:
// reading its number fields, the LED's current–voltage line, the current at a
// voltage across the LED or from a source through a series resistance, the
// working point and the texts, and the series resistance that gives a wanted
// current from a source.

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class TLED;

// A number typed into a field, with either decimal separator; none for text
// that is not a finite number.
std::optional<double> ReadFieldNumber(const QString &text);
// The same, 0 for text that is not a number.
double ReadFieldValue(const QString &text);

// The LED's current (y, mA) against its voltage (x, V), x ascending: 101
// points from MinVoltage to MaxVoltage. One point when the range has no width,
// none without a usable curve.
std::vector<QPointF> CurrentVoltageLine(const TLED &led);

struct TUToIResult
{
    double Current = 0; // the current shown, mA
    bool Warning = false; // no data for this voltage: the nearest known current is shown
    QPointF WorkingPoint; // (the LED's voltage, Current)
    QString Text; // Current as the window shows it
    // The current handed back on accepting. It is the current computed at
    // the voltage, except above the curve's range, where that is 0 while the
    // window shows the current at the top of the curve: the shown one is
    // handed back, as 0 would read as a current below the LED's range.
    double Accepted = 0;
};

// The working point at the voltage u (V) with the series resistance r (ohms;
// 0 when the voltage is across the LED).
TUToIResult CurrentAtVoltage(const TLED &led, double u, double r);

struct TSeriesResistor
{
    double Resistance = 0; // ohms
    double Dissipation = 0; // W
};

// The series resistance through which a source of u volts drives the total
// current (mA) through the LEDs, and what it dissipates: R = (u − V(I)) / I,
// P = I²·R. None when the LED has no voltage at that current or the source
// cannot drive it.
std::optional<TSeriesResistor> SeriesResistorFor(const TLED &led, double u, double current);
// The text the window shows for it.
QString SeriesResistorText(const TLED &led, double u, double current);
