/*
 * Turns an LED and the main window's inputs into plot data for one of seven graph items: titles, a
 * sampled curve and marker points. GraphTypeItems lists the combo's entries in the same order as
 * the item enum, so a combo index selects the case. BuildGraph sets the LED's temperature state
 * from the inputs before sampling, which changes the LED passed in. It samples currents or
 * temperatures with SweepValues and leaves Drawn false when the inputs are not ready or the item
 * is unknown.
 */
#include "charts/Graphs2Model.h"

#include "model/LEDClass.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

QStringList GraphTypeItems()
{
    const QStringList items {
        QCoreApplication::translate("Graphs2Model", "Яркость от тока, %"),
        QCoreApplication::translate("Graphs2Model", "Яркость от тока, лм (с учетом T)"),
        QCoreApplication::translate("Graphs2Model", "Эффективность, лм/Вт от тока (с учетом T)"),
        QCoreApplication::translate("Graphs2Model", "Эффективность, лм/Вт от мощности (с учетом T)"),
        QCoreApplication::translate("Graphs2Model", "Яркость от температуры, %"),
        QCoreApplication::translate("Graphs2Model", "ВАХ"),
        QCoreApplication::translate("Graphs2Model", "Распределение потока"),
    };
    // The order must match the item enum below, since the combo index is passed as the item.
    return items;
}

std::vector<double> SweepValues(double min, double max, int intervals)
{
    std::vector<double> values;
    // Example: 10 to 350 in 100 intervals gives a step of 3.4 and values 10, 13.4, 16.8 and so on.
    const double step = (max - min) / intervals;
    // A zero, negative, NaN or infinite step, as from max not above min or zero intervals, gives
    // min alone.
    if (!(step > 0) || !std::isfinite(step)) {
        values.push_back(min);
        return values;
    }
    values.reserve(size_t(intervals) + 1);
    for (double x = min; x <= max; x += step)
        values.push_back(x);
    return values;
}

namespace {

// The values 0 to 6 follow the order of GraphTypeItems.
enum : int {
    gtRelativeFlux,
    gtFlux,
    gtEfficacyByCurrent,
    gtEfficacyByPower,
    gtTemperature,
    gtIV,
    gtAngle,
};

void SetTitles(TGraphPlot &plot, const QString &title, const QString &bottom, const QString &left)
{
    plot.Title = title;
    plot.BottomTitle = bottom;
    plot.LeftTitle = left;
}

// The curve's x values come ascending for every item but the power one, whose
// power need not grow with the current everywhere.
void SortByX(QList<QPointF> &points)
{
    // A stable sort keeps the sampled order among points with equal x.
    std::stable_sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
}

} // namespace

TGraphPlot BuildGraph(TLED &led, int item, const TGraphInputs &inputs)
{
    TGraphPlot plot;
    // With inputs not ready, Drawn stays false and the LED is left untouched.
    if (!inputs.Ready)
        return plot;
    plot.Drawn = true;
    // The LED's temperature is set, or its use turned off, before any sampling, so every value on
    // the curve and the marker agrees on it.
    if (inputs.TempInUse)
        led.Temp = float(inputs.Temp);
    else
        led.SetUseTemp(false);

    const double minCurrent = led.MinCurrent();
    const double maxCurrent = led.MaxCurrent();
    // Using max(min, max) as the upper bound keeps std::clamp's low bound from exceeding its high
    // one. Example: range 20 to 350 with an input of 500 gives 350.
    const double ic = std::clamp(inputs.Current, minCurrent, std::max(minCurrent, maxCurrent));
    const QString units = led.Units();
    // 101 currents from the minimum to the maximum.
    auto currents = [&] { return SweepValues(minCurrent, maxCurrent, 100); };

    switch (item) {
    case gtRelativeFlux:
        SetTitles(plot, QCoreApplication::translate("Graphs2Model", "Относительный поток"), QCoreApplication::translate("Graphs2Model", "Ток, мА"), QCoreApplication::translate("Graphs2Model", "Поток, %"));
        if (led.HasFluxCurve()) {
            for (double i : currents())
                plot.Curve.append({ i, led.RelativeFlux(i) });
            plot.Points.append({ ic, led.RelativeFlux(ic) });
        }
        break;
    case gtFlux:
        SetTitles(plot, QCoreApplication::translate("Graphs2Model", "Световой поток"), QCoreApplication::translate("Graphs2Model", "Ток, мА"), QCoreApplication::translate("Graphs2Model", "Поток, ") + units);
        if (led.IsCalculable()) {
            for (double i : currents())
                plot.Curve.append({ i, led.Flux(i) });
            plot.Points.append({ ic, led.Flux(ic) });
        }
        break;
    case gtEfficacyByCurrent:
    case gtEfficacyByPower: {
        const bool byPower = item == gtEfficacyByPower;
        SetTitles(plot, QCoreApplication::translate("Graphs2Model", "Эффективность"),
            byPower ? QCoreApplication::translate("Graphs2Model", "Мощность, Вт") : QCoreApplication::translate("Graphs2Model", "Ток, мА"),
            QCoreApplication::translate("Graphs2Model", "Эффективность, ") + units + QCoreApplication::translate("Graphs2Model", "/Вт"));
        if (!led.IsCalculable() || !led.HasIUCurve())
            break;
        for (double i : currents()) {
            const double power = led.Power(i);
            // Points with zero or negative power are skipped, which avoids dividing by them.
            if (power > 0)
                plot.Curve.append({ byPower ? power : i, led.Flux(i) / power });
        }
        const double power = led.Power(ic);
        // The power chart's operating point is tested as the chart stores it.
        if (byPower ? float(power) > 0 : power > 0)
            plot.Points.append({ byPower ? power : ic, led.Flux(ic) / power });
        if (byPower)
            SortByX(plot.Curve);
        break;
    }
    case gtTemperature:
        SetTitles(plot, QCoreApplication::translate("Graphs2Model", "Влияние температуры"), QCoreApplication::translate("Graphs2Model", "Температура, град. Цельсия"),
            QCoreApplication::translate("Graphs2Model", "Относительный поток"));
        if (led.HasTempCurve()) {
            for (double t : SweepValues(led.MinTemp(), led.MaxTemp(), 100))
                plot.Curve.append({ t, led.TempFactor(t) });
            if (inputs.TempInUse) {
                // The same guard as for the current keeps the clamp valid when the LED's
                // temperature range is inverted.
                const double tc
                    = std::clamp(inputs.Temp, double(led.MinTemp()), double(std::max(led.MinTemp(), led.MaxTemp())));
                plot.Points.append({ tc, led.TempFactor(tc) });
            }
        }
        break;
    case gtIV:
        SetTitles(plot, QCoreApplication::translate("Graphs2Model", "ВАХ"), QCoreApplication::translate("Graphs2Model", "Напряжение, В"), QCoreApplication::translate("Graphs2Model", "Ток, мА"));
        if (led.HasIUCurve()) {
            for (double i : currents()) {
                const double u = led.Voltage(i);
                // Only positive voltages go on the curve.
                if (u > 0)
                    plot.Curve.append({ u, i });
            }
            plot.Points.append({ led.Voltage(ic), ic });
            // The current runs along y here, so the curve is sorted by voltage.
            SortByX(plot.Curve);
        }
        break;
    case gtAngle:
        SetTitles(plot, QCoreApplication::translate("Graphs2Model", "Распределение света"), QCoreApplication::translate("Graphs2Model", "Угол, градусы"),
            QCoreApplication::translate("Graphs2Model", "Относительный поток"));
        if (led.HasAngleCurve()) {
            // 91 angles, 0 to 90 degrees in one-degree steps, skipping those whose factor is not
            // positive.
            for (int a = 0; a <= 90; ++a) {
                const double factor = led.AngleFactor(a);
                if (factor > 0)
                    plot.Curve.append({ double(a), factor });
            }
            // The markers sit at fixed points, full flux at 0 degrees and none at 90, rather than
            // at an operating point.
            plot.Points = { { 0, 1 }, { 90, 0 } };
        }
        break;
    default:
        // An unknown item, including the combo's -1, draws nothing.
        plot.Drawn = false;
        break;
    }
    return plot;
}
