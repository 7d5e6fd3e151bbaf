#pragma once

// What the summator computes, kept apart from its window: the text of a
// working point, the add button's state, the numbered lines and the running
// totals with their text, how many more LEDs reach a target flux, and the
// text copied to the clipboard.
//
// Fluxes of different units (lm and mW, say) are never added together: the
// total is kept per unit, in the order the units first came, and the efficacy
// is shown only while every LED added has one unit.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// "+ L1 B2 @700.0mA", followed by ", 85.0°C" when the temperature is in use.
QString WorkingPointText(const QString &ledName, const QString &binName, double current, bool tempInUse, double temp,
    QChar decimalSeparator);

struct TAddButtonState
{
    bool Enabled = false;
    QString Caption;
};
// Enabled, with the working point as its caption, when the main window's
// inputs are ready and the LED is calculable; otherwise "Добавить".
TAddButtonState AddButtonState(bool inputsReady, bool calculable, const QString &workingPoint);

class TSummatorModel
{
public:
    explicit TSummatorModel(QChar decimalSeparator = QLatin1Char('.'));

    // Appends a line for an LED of that flux (in units) and power (W); a
    // power not above 0 drops the efficacy until the sum is cleared.
    void Add(const QString &workingPoint, double flux, double power, const QString &units);
    void Clear();

    // "1. + L1 B2 @700.0mA", one per LED added.
    const QStringList &Lines() const { return FLines; }
    // "200.0 lm; 100.0 lm/W"; with several units "200.0 lm + 12.0 mW".
    QString ResultText() const;
    // W; −1 once an LED without power was added.
    double TotalPower() const { return FTotalPower; }
    // The total of one unit; 0 when none of it was added.
    double TotalFlux(const QString &units) const;
    // The unit of the last LED added.
    const QString &SumUnits() const { return FSumUnits; }

    // How many more LEDs giving `flux` each (in `units`) bring the total of
    // that unit to `target`: 0 when it is reached, −1 when they never do.
    int MoreToReach(double target, double flux, const QString &units) const;
    // "200.0 lm" and "; 100.0 lm/W" written as the target line shows them.
    QString TargetText(double target, double flux, const QString &units) const;

    // The lines and, after an empty line, the total; empty when nothing was added.
    QString ClipboardText() const;

private:
    struct TUnitTotal
    {
        QString Units;
        double Flux = 0;
    };
    QChar FSeparator;
    QStringList FLines;
    QList<TUnitTotal> FTotals;
    double FTotalPower = 0;
    QString FSumUnits;
};
