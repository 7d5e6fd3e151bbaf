/*
 * Computes what the datasheet dialog shows, without widgets. DatasheetResultText multiplies the
 * three factors. DatasheetCurves samples the LED's relative flux from 0 up to twice its maximum
 * current and sorts the samples into the measured range and the parts below and above it.
 * ContinuationThrough adds the picked point to a copy of the flux spline and samples the copy
 * between the measured range and that point. TempFactorAt reads a temperature and looks up its
 * factor.
 */
#include "windows/IAmDatasheetModel.h"

#include "app/FloatFormat.h"
#include "model/LEDClass.h"
#include "model/SplineXML.h"
#include "windows/VoltToCurrModel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int CurveSteps = 200;
constexpr double MinCurveStep = 5; // mA
constexpr double MinContinuationStep = 1; // mA

} // namespace

QString DatasheetResultText(double basicFlux, double relFlux, double tempKoeff, const QString &units)
{
    // The relative flux is in percent, hence the division by 100: 120 × 80 × 0.95 / 100 gives
    // 91.2, shown as "= 91.2" plus units.
    const float v = float(basicFlux * relFlux * tempKoeff / 100);
    // A zero result and a non-finite one both show the placeholder.
    if (v == 0 || !std::isfinite(v))
        return QStringLiteral("= ...");
    return QStringLiteral("= ") + FormatFloat(v, u"0.0") + units;
}

TDatasheetCurves DatasheetCurves(const TLED &led)
{
    TDatasheetCurves curves;
    curves.Lo = led.MinCurrent();
    curves.Hi = led.MaxCurrent();
    const double lo = curves.Lo;
    const double hi = curves.Hi;
    // For Lo 10 and Hi 700, 690 / 200 = 3.45 is below the floor, so the step is 5 mA; for Lo 0 and
    // Hi 2000 it is 10 mA.
    const double step = std::max((hi - lo) / CurveSteps, MinCurveStep);
    if (led.HasFluxCurve()) {
        // Counted steps: a sum would drift off the measured range's ends.
        for (int k = 0;; ++k) {
            const double i = k * step;
            // Written as a negation, so that a Hi of 0, a negative Hi or a NaN Hi also stops the
            // loop before any sample.
            if (!(i < 2 * hi))
                break;
            const double r = led.RelativeFlux(i);
            const QPointF point(i, r);
            // Lower and Upper each reach at most a step into the measured part, so the lines meet
            // it. With Lo 10 and step 5, Lower takes 0, 5 and 10, and Measured starts at 10.
            if (i < lo + step)
                curves.Lower.push_back(point);
            if (i > hi - step)
                curves.Upper.push_back(point);
            if (lo <= i && i <= hi)
                curves.Measured.push_back(point);
            // RMax starts at 0, so only finite positive values raise it.
            if (std::isfinite(r))
                curves.RMax = std::max(curves.RMax, r);
        }
    }
    curves.Pick = QPointF(led.NominalCurrent(), 100);
    // An LED without a curve still gets usable axes.
    const double xSpan = hi > 0 ? hi : 1000;
    const double ySpan = curves.RMax > 0 ? curves.RMax : 100;
    // For Hi 700 and RMax 150, the axes run from -70 to 1470 mA and from -15 to 157.5 %.
    curves.XFrom = -0.1 * xSpan;
    curves.XTo = 2.1 * xSpan;
    curves.YFrom = -0.1 * ySpan;
    curves.YTo = 1.05 * ySpan;
    return curves;
}

std::vector<QPointF> ContinuationThrough(const TSplineApprox &curve, double lo, double hi, double c, double a)
{
    std::vector<QPointF> line;
    // Written as negations, so a NaN current or flux also returns the empty line.
    if (!(c >= 0) || (lo <= c && c <= hi) || !(a >= 0))
        return line;
    // A 0 has no logarithm: the point cannot join a curve on such an axis.
    if ((curve.XLog() && c == 0) || (curve.YLog() && a == 0))
        return line;
    TSplineXML copy;
    // The point goes into a copy, so the LED's own curve is never changed. The point is added in
    // the axis's own scale, as a log10 on a logarithmic axis.
    copy.Assign(curve);
    copy.AddPoint(curve.XLog() ? std::log10(c) : c, curve.YLog() ? std::log10(a) : a);

    // Above the range the line runs from Hi up to the point; below it, from the point up to Lo.
    // For Lo 50, Hi 700 and a pick at 1000 mA it spans 700 to 1000 in steps of 1.5.
    const double from = c > hi ? hi : c;
    const double to = c > hi ? c : lo;
    const double step = std::max((to - from) / CurveSteps, MinContinuationStep);
    for (int k = 0;; ++k) {
        const double v = from + k * step;
        if (!(v < to))
            break;
        const double y = copy.Value(v);
        // Points where the copy has no finite value are skipped, so the line may have gaps.
        if (std::isfinite(y))
            line.emplace_back(v, y);
    }
    return line;
}

std::optional<double> TempFactorAt(const TLED &led, const QString &temperature)
{
    const std::optional<double> t = ReadFieldNumber(temperature);
    // The range check includes both ends: MinTemp and MaxTemp themselves are accepted.
    if (!led.HasTempCurve() || !t || *t < led.MinTemp() || *t > led.MaxTemp())
        return std::nullopt;
    const double factor = led.TempFactor(*t);
    return std::isfinite(factor) ? std::optional<double>(factor) : std::nullopt;
}
