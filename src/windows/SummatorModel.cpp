/*
 * Holds the summator's text and arithmetic, with no widgets. Add appends a numbered line, adds the
 * flux to the total of its unit, creating that total in first-seen order, and updates the power
 * sum; ResultText, TargetText and ClipboardText build their texts from those totals with the
 * separator given at construction. FTotalPower also serves as a flag: −1 marks that some LED had
 * no power and stays until Clear.
 */
#include "windows/SummatorModel.h"

#include "app/FloatFormat.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

QString WorkingPointText(
    const QString &ledName, const QString &binName, double current, bool tempInUse, double temp, QChar decimalSeparator)
{
    QString text = QStringLiteral("+ ") + ledName + QLatin1Char(' ') + binName + QStringLiteral(" @")
        + FormatFloat(current, u"0.0", decimalSeparator) + QStringLiteral("mA");
    if (tempInUse)
        text += QStringLiteral(", ") + FormatFloat(temp, u"0.0", decimalSeparator) + QStringLiteral("°C");
    return text;
}

TAddButtonState AddButtonState(bool inputsReady, bool calculable, const QString &workingPoint)
{
    if (inputsReady && calculable)
        return { true, workingPoint };
    return { false, QCoreApplication::translate("SummatorModel", "Добавить") };
}

TSummatorModel::TSummatorModel(QChar decimalSeparator)
    : FSeparator(decimalSeparator)
{ }

void TSummatorModel::Add(const QString &workingPoint, double flux, double power, const QString &units)
{
    // Units are compared as exact strings, so each distinct text keeps its own total.
    auto it = std::find_if(FTotals.begin(), FTotals.end(), [&](const TUnitTotal &t) { return t.Units == units; });
    if (it == FTotals.end())
        FTotals.append({ units, flux });
    else
        it->Flux += flux;
    // Once an LED without power is in the sum, no efficacy can be told.
    if (FTotalPower >= 0)
        FTotalPower = power > 0 ? FTotalPower + power : -1;
    FSumUnits = units;
    // Numbered by the count before appending: the first add gives "1. ".
    FLines.append(QString::number(FLines.size() + 1) + QStringLiteral(". ") + workingPoint);
}

void TSummatorModel::Clear()
{
    FLines.clear();
    FTotals.clear();
    FTotalPower = 0;
    FSumUnits.clear();
}

double TSummatorModel::TotalFlux(const QString &units) const
{
    for (const TUnitTotal &total : FTotals) {
        if (total.Units == units)
            return total.Flux;
    }
    return 0;
}

QString TSummatorModel::ResultText() const
{
    if (FLines.isEmpty())
        return QString();
    QStringList parts;
    for (const TUnitTotal &total : FTotals)
        parts << FormatFloat(total.Flux, u"##0.0", FSeparator) + QLatin1Char(' ') + total.Units;
    QString text = parts.join(QStringLiteral(" + "));
    // With one unit FSumUnits is that unit, since the last LED added is in FTotals. Example: 200
    // lm over 2 W gives "200.0 lm; 100.0 lm/W".
    if (FTotalPower > 0 && FTotals.size() == 1)
        text += QStringLiteral("; ") + FormatFloat(FTotals.front().Flux / FTotalPower, u"##0.0", FSeparator)
            + QLatin1Char(' ') + FSumUnits + QStringLiteral("/W");
    return text;
}

int TSummatorModel::MoreToReach(double target, double flux, const QString &units) const
{
    // Only the total in the given units counts toward the target.
    const double missing = target - TotalFlux(units);
    if (missing <= 0)
        return 0;
    if (!(flux > 0))
        return -1;
    // A hair of rounding must not ask for one LED more.
    const double count = std::ceil(missing / flux - 1e-9);
    // Counts above a million are reported as −1, which also keeps the int conversion in range.
    return count > 1e6 ? -1 : int(count);
}

QString TSummatorModel::TargetText(double target, double flux, const QString &units) const
{
    if (!(target > 0))
        return QString();
    const int more = MoreToReach(target, flux, units);
    const QString goal = FormatFloat(target, u"##0.0", FSeparator) + QLatin1Char(' ') + units;
    if (more == 0)
        return goal + QCoreApplication::translate("SummatorModel", ": достигнуто");
    if (more < 0)
        return goal + QCoreApplication::translate("SummatorModel", ": недостижимо текущим светодиодом");
    return goal + QCoreApplication::translate("SummatorModel", ": ещё ") + QString::number(more) + QCoreApplication::translate("SummatorModel", " шт. текущего");
}

QString TSummatorModel::ClipboardText() const
{
    if (FLines.isEmpty())
        return QString();
    return FLines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + ResultText() + QLatin1Char('\n');
}
