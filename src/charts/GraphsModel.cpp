/*
 * Pure functions behind the comparison window: the axis item lists, whose indexes are shared by
 * the radio ids and ComparisonPoints; the texts for the add button and the legend; the add
 * dialog's validation; the detached copy of the main LED; and the sampled curve of one copy.
 */
#include "charts/GraphsModel.h"

#include "app/FloatFormat.h"
#include "charts/Graphs2Model.h"
#include "model/LEDClass.h"

#include <QCoreApplication>

QStringList ComparisonYItems()
{
    const QStringList items {
        QCoreApplication::translate("GraphsModel", "Световой поток, лм(?)"),
        QCoreApplication::translate("GraphsModel", "Светоотдача, лм(?)/Вт"),
        QCoreApplication::translate("GraphsModel", "Потребляемая мощность, Вт"),
        QCoreApplication::translate("GraphsModel", "Падение напряжения, В"),
        QCoreApplication::translate("GraphsModel", "Ток, мА"),
    };
    return items;
}

QStringList ComparisonXItems()
{
    const QStringList items {
        QCoreApplication::translate("GraphsModel", "Ток, мА"),
        QCoreApplication::translate("GraphsModel", "Напряжение на диоде, В"),
        QCoreApplication::translate("GraphsModel", "Потребляемая мощность, Вт"),
    };
    return items;
}

QString AddButtonCaption(const TLED &led)
{
    return QCoreApplication::translate("GraphsModel", "Добавить диод(ы) ") + led.Name() + QLatin1Char(' ') + led.BinName();
}

QString DefaultAddLabel(const TLED &led)
{
    return led.LibraryName() + QLatin1Char(' ') + led.BinName();
}

std::optional<int> AcceptedAddCount(const QString &countText, const QString &label)
{
    bool ok = false;
    // toInt accepts only a whole number: " 3 " gives 3, while "2.5", "abc" and an empty text fail,
    // as do 0 and negative counts.
    const int count = countText.trimmed().toInt(&ok);
    if (!ok || count <= 0 || label.isEmpty())
        return std::nullopt;
    return count;
}

QString ComparisonLabel(int count, const QString &label, bool tempInRange, float temp, const QString &binningTemp)
{
    // A count of 1 leaves the label alone; a count of 3 with label "A" gives "3 A".
    QString result = count >= 2 ? QString::number(count) + QLatin1Char(' ') + label : label;
    // The temperature in use takes precedence over the binning temperature, and no suffix is added
    // when neither applies.
    if (tempInRange)
        result += QStringLiteral(" (") + FormatFloat(temp, u"#0") + QStringLiteral("°C)");
    else if (!binningTemp.isEmpty())
        result += QStringLiteral(" (") + binningTemp + QStringLiteral("°C)");
    return result;
}

std::unique_ptr<TLED> MakeComparisonLED(const TLED &main, int count, const QString &label)
{
    auto copy = std::make_unique<TLED>(main.ContainerPath(), TLED::TDataFile::Optional);
    copy->Assign(main);
    // Temp is set before the label is built, because the label reads the copy's TempInRange and
    // Temp. The count is set only after the caption is set.
    copy->Temp = main.Temp;
    copy->SetCaption(ComparisonLabel(count, label, copy->TempInRange(), copy->Temp, copy->BinningTemp()));
    copy->SetCount(count);
    return copy;
}

QList<QPointF> ComparisonPoints(const TLED &led, int yItem, int xItem)
{
    QList<QPointF> points;
    // 500 intervals give at most 501 currents from the LED's minimum to its maximum, each
    // evaluated for flux, voltage and power.
    for (double i : SweepValues(led.MinCurrent(), led.MaxCurrent(), 500)) {
        const double flux = led.Flux(i);
        const double voltage = led.Voltage(i);
        const double power = led.Power(i);
        double y = 0;
        switch (yItem) {
        case 0:
            y = flux;
            break;
        case 1:
            // A zero or negative power gives an efficacy of 0, and the zero filter below then
            // drops that point.
            y = power > 0 ? flux / power : 0;
            break;
        case 2:
            y = power;
            break;
        case 3:
            y = voltage;
            break;
        default:
            // Covers item 4 (current) and any other index.
            y = i;
            break;
        }
        // Any x index other than 1 or 2 puts the current on the x axis.
        const double x = xItem == 1 ? voltage : xItem == 2 ? power : i;
        // For example, a sweep starting at 0 mA contributes no point for that first current.
        if (x != 0 && y != 0)
            points.append({ x, y });
    }
    return points;
}
