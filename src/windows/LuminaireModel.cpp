/*
 * Turns the main LED and the luminaire settings into text and chart data for the luminaire window.
 * LuminaireInputs ties each settings field to its storage key, allowed range, units and label, and
 * Read, Write and the form's frames all walk it in the same order. ComputeLuminaireView runs
 * TLuminaireDesign's solve and sweep, plus the sizing and string layouts when asked, and formats
 * them into a TLuminaireView. LuminaireStatusText turns a failure status into a message, and
 * LuminaireSweepCsv writes the sweep with a point as the decimal sign.
 */
#include "windows/LuminaireModel.h"

#include "app/CsvText.h"
#include "app/FloatFormat.h"
#include "app/Settings.h"
#include "model/LEDClass.h"
#include "model/LedThermal.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// All inputs are stored under this one settings section.
const QByteArray Section = "LuminaireDesign";

QString Text(const char *source)
{
    // The context must match the one given to QT_TRANSLATE_NOOP, or the marked strings are never
    // looked up.
    return QCoreApplication::translate("LuminaireModel", source);
}

QString Number(double value, QStringView pattern, QChar separator)
{
    return FormatFloat(value, pattern, separator);
}

} // namespace

const std::vector<TLuminaireInput> &LuminaireInputs()
{
    // Built once. Its order fixes the form's rows and the index into the form's Inputs. The keys
    // are the stored names, so renaming one leaves saved values unread.
    static const std::vector<TLuminaireInput> inputs = {
        { &TLuminaireSettings::Ambient, "Ambient", -60, 100, QT_TRANSLATE_NOOP("LuminaireModel", "°C"),
            QT_TRANSLATE_NOOP("LuminaireModel", "Температура воздуха") },
        { &TLuminaireSettings::SinkResistance, "SinkRth", 0, 100, QT_TRANSLATE_NOOP("LuminaireModel", "К/Вт"),
            QT_TRANSLATE_NOOP("LuminaireModel", "Радиатор - воздух") },
        { &TLuminaireSettings::BoardResistance, "BoardRth", 0, 100, QT_TRANSLATE_NOOP("LuminaireModel", "К/Вт"),
            QT_TRANSLATE_NOOP("LuminaireModel", "Плата и паста, на СИД") },
        { &TLuminaireSettings::DriverEfficiency, "DriverEff", 10, 100, QT_TRANSLATE_NOOP("LuminaireModel", "%"),
            QT_TRANSLATE_NOOP("LuminaireModel", "КПД драйвера") },
        { &TLuminaireSettings::OpticalEfficiency, "Optics", 10, 100, QT_TRANSLATE_NOOP("LuminaireModel", "%"),
            QT_TRANSLATE_NOOP("LuminaireModel", "КПД оптики") },
        { &TLuminaireSettings::TargetFlux, "TargetFlux", 0, 1000000, QT_TRANSLATE_NOOP("LuminaireModel", "лм"),
            QT_TRANSLATE_NOOP("LuminaireModel", "Нужный поток (0 - не считать)") },
        { &TLuminaireSettings::DriverMinVoltage, "DriverVmin", 0, 1000, QT_TRANSLATE_NOOP("LuminaireModel", "В"),
            QT_TRANSLATE_NOOP("LuminaireModel", "Драйвер: напряжение от") },
        { &TLuminaireSettings::DriverMaxVoltage, "DriverVmax", 0, 1000, QT_TRANSLATE_NOOP("LuminaireModel", "В"),
            QT_TRANSLATE_NOOP("LuminaireModel", "до (0 - не считать)") },
        { &TLuminaireSettings::DriverCurrent, "DriverCurrent", 0, 100000, QT_TRANSLATE_NOOP("LuminaireModel", "мА"),
            QT_TRANSLATE_NOOP("LuminaireModel", "ток (0 - по СИД)") },
    };
    return inputs;
}

TLuminaireSettings TLuminaireSettings::Read(TSettings *settings)
{
    TLuminaireSettings result;
    // Without settings, every field keeps its default from TLuminaireSettings.
    if (!settings)
        return result;
    for (const TLuminaireInput &input : LuminaireInputs()) {
        bool ok = false;
        const double value = settings->ReadString(Section, input.Key, {}).trimmed().toDouble(&ok);
        // A value the input would not take is as good as none.
        if (ok && std::isfinite(value) && value >= input.Min && value <= input.Max)
            result.*input.Field = value;
    }
    return result;
}

void TLuminaireSettings::Write(TSettings *settings) const
{
    if (!settings)
        return;
    QList<std::pair<QByteArray, QByteArray>> values;
    for (const TLuminaireInput &input : LuminaireInputs())
        values.append({ input.Key, QByteArray::number(this->*input.Field, 'g', 12) });
    // All values are handed over in one batch.
    settings->WriteStrings(Section, values);
}

QString LuminaireStatusText(const TLuminaireResult &r, QChar separator)
{
    // The last temperature is formatted up front, because three of the messages include it.
    const QString temp = Number(r.LastTemp, u"0.0", separator);
    switch (r.Status) {
    case TDesignStatus::Ok:
        // An empty text means no warning. The form hides the warning label when it gets one.
        return QString();
    case TDesignStatus::BadInput:
        return Text(QT_TRANSLATE_NOOP("LuminaireModel", "Исходные данные вне допустимых пределов"));
    case TDesignStatus::NotCalculable:
        return Text(QT_TRANSLATE_NOOP("LuminaireModel", "У СИД нет бина или кривой зависимости потока от тока"));
    case TDesignStatus::CurrentOutOfRange:
        return Text(QT_TRANSLATE_NOOP("LuminaireModel", "Ток вне диапазона кривой потока СИД"));
    case TDesignStatus::NoVoltage:
        return Text(QT_TRANSLATE_NOOP("LuminaireModel", "Нет напряжения СИД при этом токе: мощность неизвестна"));
    case TDesignStatus::BelowCurveRange:
        return Text(
            QT_TRANSLATE_NOOP("LuminaireModel", "Температура ниже диапазона кривой потока от температуры (%1 °C)"))
            .arg(temp);
    case TDesignStatus::AboveCurveRange:
        return Text(QT_TRANSLATE_NOOP(
                        "LuminaireModel", "Перегрев: температура выше диапазона кривой потока от температуры (%1 °C)"))
            .arg(temp);
    case TDesignStatus::RunAway:
        return Text(QT_TRANSLATE_NOOP("LuminaireModel",
                        "Тепловой разгон: нагрев растёт быстрее, чем радиатор отводит тепло (выше %1 °C)"))
            .arg(temp);
    case TDesignStatus::NoConvergence:
        return Text(QT_TRANSLATE_NOOP("LuminaireModel", "Температура перехода не установилась за %1 шагов"))
            .arg(TLuminaireDesign::MaxIterations);
    case TDesignStatus::Unreachable:
        return Text(QT_TRANSLATE_NOOP("LuminaireModel", "Понадобится больше %1 СИД")).arg(TLuminaireDesign::MaxCount);
    }
    // Reached for a status value the switch does not list, giving no message.
    return QString();
}

TLuminaireView ComputeLuminaireView(
    TLED &led, bool inputsReady, double totalCurrent, const TLuminaireSettings &s, QChar separator)
{
    TLuminaireView view;
    // An LED that cannot be calculated leaves all results, curves and the sweep empty.
    if (!led.IsCalculable()) {
        view.Warning = Text(QT_TRANSLATE_NOOP("LuminaireModel", "Выберите СИД с бином и кривой потока"));
        return view;
    }
    const QString units = led.Units();
    view.Units = units;
    const int count = led.Count();
    // Total current shared evenly. For example, 700 mA over 2 LEDs gives 350 mA each.
    const double current = totalCurrent / count;
    view.Title = Text(QT_TRANSLATE_NOOP("LuminaireModel", "%1, бин %2: %3 шт. по %4 мА"))
                     .arg(led.LibraryName(), led.BinName())
                     .arg(count)
                     .arg(Number(current, u"0.#", separator));
    // Without a current, the title drops the count and current, and nothing is computed.
    if (!inputsReady) {
        view.Title = Text(QT_TRANSLATE_NOOP("LuminaireModel", "%1, бин %2")).arg(led.LibraryName(), led.BinName());
        view.Warning = Text(QT_TRANSLATE_NOOP("LuminaireModel", "Задайте ток в главном окне"));
        return view;
    }

    TLuminaireInputs in;
    in.Current = current;
    in.Count = count;
    in.Ambient = s.Ambient;
    in.SinkResistance = s.SinkResistance;
    in.BoardResistance = s.BoardResistance;
    // Percent becomes a fraction: 90 turns into 0.9.
    in.DriverEfficiency = s.DriverEfficiency / 100;
    in.OpticalEfficiency = s.OpticalEfficiency / 100;
    const TLedThermal thermal = TLedThermal::FromRecord(led.Data());
    const TLuminaireDesign design(led, thermal);
    const TLuminaireResult r = design.Solve(in);
    // The sweep runs even when the working point fails, so the chart still shows curves.
    view.Sweep = design.Sweep(in, LuminaireSweepPoints);
    // A target of 0 and a maximum voltage of 0 switch sizing and string layouts off. They are then
    // left default-constructed.
    const TLuminaireSizing sizing = s.TargetFlux > 0 ? design.Size(in, s.TargetFlux) : TLuminaireSizing {};
    const TDriverWindow driver { s.DriverMinVoltage, s.DriverMaxVoltage, s.DriverCurrent };
    const bool withStrings = s.DriverMaxVoltage > 0;
    const TStringsResult strings = withStrings ? design.Strings(in, driver) : TStringsResult {};

    for (const TSweepPoint &point : view.Sweep) {
        // Failed sweep points are left out, so the lines join the nearest points that worked.
        if (!point.Result.IsOk())
            continue;
        view.FluxCurve.emplace_back(point.Current, point.Result.SystemFlux);
        view.TempCurve.emplace_back(point.Current, point.Result.JunctionTemp);
    }
    // A failed working point gets a warning but no markers and no result lines.
    if (!r.IsOk()) {
        view.Warning = LuminaireStatusText(r, separator);
        return view;
    }
    view.FluxPoint = QPointF(current, r.SystemFlux);
    view.TempPoint = QPointF(current, r.JunctionTemp);

    const auto temp = [&](double value) { return Number(value, u"0.0", separator) + QStringLiteral(" °C"); };
    const auto line = [&](const char *label, const QString &value) { view.Results.append(Text(label) + value); };
    line(QT_TRANSLATE_NOOP("LuminaireModel", "Температура перехода: "), temp(r.JunctionTemp));
    line(QT_TRANSLATE_NOOP("LuminaireModel", "Температура точки пайки: "), temp(r.SolderTemp));
    line(QT_TRANSLATE_NOOP("LuminaireModel", "Температура радиатора: "), temp(r.SinkTemp));
    // The margin line appears only when the LED's record gives a maximum junction temperature.
    if (r.HasMaxJunctionTemp)
        line(QT_TRANSLATE_NOOP("LuminaireModel", "Запас до предельной температуры: "), temp(r.JunctionMargin));
    line(QT_TRANSLATE_NOOP("LuminaireModel", "Поток одного СИД: "),
        Number(r.FluxPerLed, u"0.0", separator) + u' ' + units);
    line(QT_TRANSLATE_NOOP("LuminaireModel", "Поток всех СИД: "), Number(r.Flux, u"0.0", separator) + u' ' + units);
    line(QT_TRANSLATE_NOOP("LuminaireModel", "Прямое напряжение: "),
        Number(r.Voltage, u"0.00", separator) + Text(QT_TRANSLATE_NOOP("LuminaireModel", " В")));
    line(QT_TRANSLATE_NOOP("LuminaireModel", "Электрическая мощность: "),
        Number(r.ElectricPower, u"0.00", separator) + Text(QT_TRANSLATE_NOOP("LuminaireModel", " Вт")));
    // Without known radiant power, the line says that all power is treated as heat.
    if (r.RadiantKnown)
        line(QT_TRANSLATE_NOOP("LuminaireModel", "Излучение: "),
            Number(r.RadiantPower, u"0.00", separator) + Text(QT_TRANSLATE_NOOP("LuminaireModel", " Вт"))
                + QStringLiteral(" (") + Number(r.RadiantEfficiency * 100, u"0.0", separator) + QStringLiteral(" %)"));
    else
        line(QT_TRANSLATE_NOOP("LuminaireModel", "Излучение: "),
            Text(QT_TRANSLATE_NOOP("LuminaireModel", "неизвестно, вся мощность считается теплом")));
    line(QT_TRANSLATE_NOOP("LuminaireModel", "Мощность от сети: "),
        Number(r.SystemPower, u"0.00", separator) + Text(QT_TRANSLATE_NOOP("LuminaireModel", " Вт")));
    line(QT_TRANSLATE_NOOP("LuminaireModel", "Поток светильника: "),
        Number(r.SystemFlux, u"0.0", separator) + u' ' + units);
    line(QT_TRANSLATE_NOOP("LuminaireModel", "Эффективность светильника: "),
        Number(r.SystemEfficacy, u"0.0", separator) + u' ' + units + Text(QT_TRANSLATE_NOOP("LuminaireModel", "/Вт")));
    // The margin is negative here, so it is negated to show the excess as a positive figure.
    if (r.OverLimit())
        view.Warning = Text(QT_TRANSLATE_NOOP("LuminaireModel", "Температура перехода выше предельной (%1) на %2"))
                           .arg(temp(*thermal.MaxJunctionTemp), temp(-r.JunctionMargin));

    if (s.TargetFlux > 0) {
        const QString target = Number(s.TargetFlux, u"0.#", separator) + u' ' + units;
        // The sizing line shows how many LEDs reach the target, with their flux and junction
        // temperature.
        if (sizing.Status == TDesignStatus::Ok)
            view.Sizing = Text(QT_TRANSLATE_NOOP("LuminaireModel", "Для %1 нужно %2 СИД (%3, переход %4)"))
                              .arg(target)
                              .arg(sizing.Count)
                              .arg(Number(sizing.Result.SystemFlux, u"0.0", separator) + u' ' + units,
                                  temp(sizing.Result.JunctionTemp));
        else
            view.Sizing
                = Text(QT_TRANSLATE_NOOP("LuminaireModel", "%1 не достичь: %2"))
                      .arg(target, LuminaireStatusText({ sizing.Status, 0, sizing.Result.LastTemp }, separator));
    }
    if (withStrings) {
        // A bad voltage window gives one message. An empty list of arrangements gives another,
        // naming the window.
        if (strings.Why == TStringsResult::TWhy::BadWindow)
            view.Strings.append(
                Text(QT_TRANSLATE_NOOP("LuminaireModel", "Диапазон напряжений драйвера задан неверно")));
        else if (strings.Arrangements.empty())
            view.Strings.append(
                Text(QT_TRANSLATE_NOOP("LuminaireModel", "Ни одна схема включения не укладывается в %1..%2 В"))
                    .arg(Number(s.DriverMinVoltage, u"0.#", separator), Number(s.DriverMaxVoltage, u"0.#", separator)));
        // Each arrangement gets one line: series by parallel, total, string voltage, current per
        // LED and junction temperature.
        for (const TStringArrangement &a : strings.Arrangements)
            view.Strings.append(
                Text(QT_TRANSLATE_NOOP("LuminaireModel", "%1 посл. × %2 пар. (%3 СИД): %4 В, %5 мА на СИД, переход %6"))
                    .arg(a.Series)
                    .arg(a.Parallel)
                    .arg(a.Total())
                    .arg(Number(a.StringVoltage, u"0.0", separator), Number(a.CurrentPerLed, u"0.#", separator),
                        temp(a.Result.JunctionTemp)));
    }
    return view;
}

QString LuminaireSweepCsv(const std::vector<TSweepPoint> &sweep, const QString &units)
{
    // Seven columns. Two titles include the flux units.
    const QStringList header { Text(QT_TRANSLATE_NOOP("LuminaireModel", "Ток СИД, мА")),
        Text(QT_TRANSLATE_NOOP("LuminaireModel", "Температура перехода, °C")),
        Text(QT_TRANSLATE_NOOP("LuminaireModel", "Температура точки пайки, °C")),
        Text(QT_TRANSLATE_NOOP("LuminaireModel", "Поток светильника, %1")).arg(units),
        Text(QT_TRANSLATE_NOOP("LuminaireModel", "Мощность от сети, Вт")),
        Text(QT_TRANSLATE_NOOP("LuminaireModel", "Эффективность, %1/Вт")).arg(units),
        Text(QT_TRANSLATE_NOOP("LuminaireModel", "Замечание")) };
    QStringList lines;
    QStringList fields;
    for (const QString &title : header)
        fields.append(CsvField(title));
    lines.append(fields.join(u','));
    for (const TSweepPoint &point : sweep) {
        const TLuminaireResult &r = point.Result;
        // Numbers use a point whatever the UI's separator is, so the file reads the same in any
        // locale.
        fields = { FormatFloat(point.Current, u"0.0", u'.') };
        // A point that worked fills five values and leaves the note column empty.
        if (r.IsOk())
            fields << FormatFloat(r.JunctionTemp, u"0.00", u'.') << FormatFloat(r.SolderTemp, u"0.00", u'.')
                   << FormatFloat(r.SystemFlux, u"0.0", u'.') << FormatFloat(r.SystemPower, u"0.000", u'.')
                   << FormatFloat(r.SystemEfficacy, u"0.0", u'.') << QString();
        else
            fields << QString() << QString() << QString() << QString() << QString()
                   << CsvField(LuminaireStatusText(r, u'.'));
        lines.append(fields.join(u','));
    }
    // The text ends with a newline after the last row.
    return lines.join(u'\n') + u'\n';
}
