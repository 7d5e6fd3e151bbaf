#pragma once

// What the datasheet override window computes, kept apart from its widgets:
// the result of base flux × relative flux × temperature factor, the LED's
// flux–current curve split into its measured part and the parts beyond it,
// the axes' ranges, the curve continued through a picked point, and the
// temperature factor at a typed temperature.

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class TLED;
class TSplineApprox;

// "= " and the flux with its units, or "= ..." for 0 (single precision, as the
// figure is shown).
QString DatasheetResultText(double basicFlux, double relFlux, double tempKoeff, const QString &units);

// The LED's relative flux (%) against its current (mA).
struct TDatasheetCurves
{
    double Lo = 0; // MinCurrent
    double Hi = 0; // MaxCurrent
    std::vector<QPointF> Measured; // within [Lo, Hi]
    std::vector<QPointF> Lower; // below Lo, overlapping the measured part by a step
    std::vector<QPointF> Upper; // above Hi, likewise
    double RMax = 0; // the largest relative flux drawn
    // The axes' ranges.
    double XFrom = 0, XTo = 0, YFrom = 0, YTo = 0;
    QPointF Pick; // the point picked at first: the nominal current at 100 %
};
TDatasheetCurves DatasheetCurves(const TLED &led);

// The flux–current curve continued through the picked point (c mA, a %), from
// the measured range to it: empty when c lies within [lo, hi], when c or a is
// negative, or when the point has no place on a logarithmic axis.
std::vector<QPointF> ContinuationThrough(const TSplineApprox &curve, double lo, double hi, double c, double a);

// The temperature factor at the typed temperature: the flux–temperature
// curve's value, when the LED has one and the temperature lies in its range.
std::optional<double> TempFactorAt(const TLED &led, const QString &temperature);
