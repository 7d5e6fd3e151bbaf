/*
 * Computations behind the current-from-voltage dialog, free of widgets: parsing fields, sampling
 * the LED curve, finding the working point, and sizing a series resistor with its text. They only
 * read the TLED through HasIUCurve, MinVoltage, MaxVoltage, CurrentFromVoltage and Voltage.
 * Currents are in mA, voltages in V and resistances in ohms, so each formula mixing them divides
 * mA by 1000.
 */
#include "windows/VoltToCurrModel.h"

#include "app/FloatFormat.h"
#include "model/LEDClass.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

// 100 steps give the 101 points of the line.
constexpr int LineSteps = 100;

} // namespace

std::optional<double> ReadFieldNumber(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    // The C locale keeps parsing independent of the system locale; with commas already turned into
    // dots, " 3,3 " reads as 3.3.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double ReadFieldValue(const QString &text)
{
    return ReadFieldNumber(text).value_or(0.0);
}

std::vector<QPointF> CurrentVoltageLine(const TLED &led)
{
    std::vector<QPointF> line;
    if (!led.HasIUCurve())
        return line;
    const double lo = led.MinVoltage();
    const double hi = led.MaxVoltage();
    // The negated test also rejects NaN bounds, giving an empty line.
    if (!(lo <= hi))
        return line;
    // Steps counted rather than summed, so the last point is the top of the
    // range, and a range without width (where a summed step of 0 would never
    // get past its start) gives its one point.
    const double step = (hi - lo) / LineSteps;
    const int last = step > 0 ? LineSteps : 0;
    line.reserve(size_t(last) + 1);
    for (int k = 0; k <= last; ++k) {
        const double u = k == last ? hi : lo + k * step;
        // Resistance 0: the line is the LED's own curve.
        line.emplace_back(u, led.CurrentFromVoltage(u, 0));
    }
    return line;
}

TUToIResult CurrentAtVoltage(const TLED &led, double u, double r)
{
    TUToIResult result;
    if (!led.HasIUCurve())
        return result;
    double current = led.CurrentFromVoltage(u, r);
    result.Accepted = current;
    if (current == 0) {
        // At u = 0 a zero current is expected, so no warning.
        result.Warning = u > 0;
        if (u < led.MinVoltage()) {
            // Below the range only the shown current moves to the curve's bottom; Accepted stays
            // 0.
            current = led.CurrentFromVoltage(led.MinVoltage(), 0);
        } else if (u > led.MaxVoltage()) {
            current = led.CurrentFromVoltage(led.MaxVoltage(), r);
            result.Accepted = current;
        }
    }
    result.Current = current;
    // The LED's own voltage is u less the resistor drop: u = 5 V, r = 100 ohms, 15 mA gives 5 −
    // 1.5 = 3.5 V.
    result.WorkingPoint = QPointF(u - r * current / 1000, current);
    result.Text = FormatFloat(current, u"0.0") + QStringLiteral(" mA");
    return result;
}

std::optional<TSeriesResistor> SeriesResistorFor(const TLED &led, double u, double current)
{
    // The negated test also catches NaN.
    if (!(current > 0))
        return std::nullopt;
    const double v = led.Voltage(current);
    if (!(v > 0) || !(u > v))
        return std::nullopt;
    const double amperes = current / 1000;
    TSeriesResistor resistor;
    // u = 5 V, V = 3.2 V, 20 mA gives 0.02 A, R = 90 ohms, P = 0.036 W.
    resistor.Resistance = (u - v) / amperes;
    resistor.Dissipation = amperes * amperes * resistor.Resistance;
    return resistor;
}

QString SeriesResistorText(const TLED &led, double u, double current)
{
    const QString head = QCoreApplication::translate("VoltToCurrModel", "Для тока ") + FormatFloat(current, u"0.0") + QStringLiteral(" mA");
    // Told apart here because SeriesResistorFor returns none both when the LED has no voltage data
    // and when the source is too low.
    if (!(current > 0) || !(led.Voltage(current) > 0))
        return head + QCoreApplication::translate("VoltToCurrModel", ": нет данных о напряжении");
    const std::optional<TSeriesResistor> resistor = SeriesResistorFor(led, u, current);
    if (!resistor)
        return head + QCoreApplication::translate("VoltToCurrModel", " напряжения источника мало");
    return head + QCoreApplication::translate("VoltToCurrModel", " нужно R = ") + FormatFloat(resistor->Resistance, u"0.0")
        + QCoreApplication::translate("VoltToCurrModel", " Ом, P = ") + FormatFloat(resistor->Dissipation, u"0.00") + QStringLiteral(" W");
}
