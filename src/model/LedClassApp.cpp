/*
 * Checks one LED's library record and loaded curves for plausibility and writes a report through
 * two caller callbacks, one for section titles and one for items with a severity. CheckData first
 * checks the data container, the library and the record, and ends with a fatal item when one is
 * missing. It then runs the section reports in a fixed order: pictures, bins, groups, the five
 * curves and thermal data. The curve reports read the curves SetFamily loaded, so the LED must be
 * bound before CheckData. TAppLED also gives the LED's picture from a bitmap cache keyed by Ident,
 * and CheckSizeText formats byte counts.
 */
#include "model/LedClassApp.h"

#include "app/FloatFormat.h"
#include "library/QVContainer.h"
#include "model/LedThermal.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// The report's lines, through the caller's two callbacks.
class TCheckWriter
{
public:
    // The writer keeps references to both callbacks, so it must not outlive them; CheckData keeps
    // it as a local for exactly that reason.
    TCheckWriter(const TCheckAddItem &addItem, const TCheckAddSection &addSection)
        : FAddItem(addItem)
        , FAddSection(addSection)
    { }

    void Section(const QString &title) const
    {
        // An empty callback is skipped, so a caller may pass only the item callback or only the
        // section one.
        if (FAddSection)
            FAddSection(title);
    }
    void Item(const QString &text, TCheckSeverity severity) const
    {
        if (FAddItem)
            FAddItem(text, severity);
    }
    // "<prefix><remark>" with the remark's severity.
    void Item(const QString &prefix, const std::pair<QString, TCheckSeverity> &remark) const
    {
        Item(prefix + remark.first, remark.second);
    }

private:
    // References, not copies: the callbacks belong to CheckData's caller.
    const TCheckAddItem &FAddItem;
    const TCheckAddSection &FAddSection;
};

using TRemark = std::pair<QString, TCheckSeverity>;

// The shared positive remark that most value checks fall back on when nothing is wrong.
QString NoRemarks() { return QCoreApplication::translate("LedClassApp", "БЕЗ ЗАМЕЧАНИЙ"); }

// Both bounds are inclusive: 700 lies in {695, 705} and passes, 706 does not lie in any of the
// current ranges.
bool InAnyRange(double value, std::initializer_list<std::pair<double, double>> ranges)
{
    return std::any_of(ranges.begin(), ranges.end(),
        [value](const auto &range) { return range.first <= value && value <= range.second; });
}

// The change of slope across x: the sign of the second derivative there.
double SlopeChange(const TSplineApprox &curve, double x)
{
    // Difference of the slopes 0.02 apart, centred on x. For y = x², the slope is 2x, giving
    // 2(x+0.01) − 2(x−0.01) = 0.04 > 0, a curve bending upward.
    return curve.Slope(x + 0.01) - curve.Slope(x - 0.01);
}

QString Fixed(double value, const char16_t *pattern)
{
    return FormatFloat(value, QStringView(pattern));
}

// An absent curve counts as zero points, so the callers' "points < 2" test covers both null and
// too short.
int PointCount(const TSplineApprox *curve)
{
    return curve ? curve->Count() : 0;
}

void ReportPictureFile(const TCheckWriter &report, const QString &fileName, const QString &sizePrefix,
    const QString &emptyText, const QString &errorPrefix)
{
    QByteArray data;
    // A container error becomes an error item with its message and ends this file's check; the
    // size is reported only for data actually read.
    try {
        GlobalContainer->GetCellData(fileName, data);
    } catch (const Exception &e) {
        report.Item(errorPrefix + e.Message(), csError);
        return;
    }
    if (data.isEmpty())
        report.Item(emptyText, csError);
    else
        report.Item(sizePrefix + CheckSizeText(data.size()), csOk);
}

void ReportPictures(const TCheckWriter &report, const TLedData &data)
{
    report.Section(QCoreApplication::translate("LedClassApp", "Иконки"));
    // A PNG alone is the only ok case; JPEG only or both give warnings, neither gives an error.
    const bool picture = !data.Picture.isEmpty();
    const bool png = !data.PngPicture.isEmpty();
    if (picture && png)
        report.Item(QCoreApplication::translate("LedClassApp", "ЗАДАНЫ ОБЕ иконки"), csWarning);
    else if (picture)
        report.Item(QCoreApplication::translate("LedClassApp", "ЗАДАНА ТОЛЬКО JPEG-иконка"), csWarning);
    else if (png)
        report.Item(QCoreApplication::translate("LedClassApp", "ЗАДАНА PNG-иконка"), csOk);
    else
        report.Item(QCoreApplication::translate("LedClassApp", "НЕ ЗАДАНЫ иконки!"), csError);
    // Each named file is read back to confirm it exists in the container and is not empty.
    if (picture)
        ReportPictureFile(report, data.Picture, QStringLiteral("PICTURE: "), QCoreApplication::translate("LedClassApp", "ПУСТОЙ PICTURE"),
            QCoreApplication::translate("LedClassApp", "ОШИБКА загрузки picture: "));
    if (png)
        ReportPictureFile(report, data.PngPicture, QStringLiteral("PNG: "), QCoreApplication::translate("LedClassApp", "ПУСТОЙ PNG"),
            QCoreApplication::translate("LedClassApp", "ОШИБКА загрузки PNG: "));
}

void ReportBins(const TCheckWriter &report, const TLedData &data)
{
    report.Section(QCoreApplication::translate("LedClassApp", "Яркостные бины"));
    // Bins->Items is dereferenced only when count is above 0, both for the minimum and maximum and
    // in the naming loop below.
    const int count = data.BinCount();
    if (count == 0) {
        report.Item(QCoreApplication::translate("LedClassApp", "ОТСУТСТВУЮТ"), csError);
    } else if (count == 1) {
        report.Item(QCoreApplication::translate("LedClassApp", "ЕДИНСТВЕННЫЙ"), csWarning);
    } else {
        // Comparison by flux; with equal fluxes, minmax_element returns the first smallest and the
        // last largest, which only matters for the ratio via their values.
        const auto [low, high] = std::minmax_element(data.Bins->Items.begin(), data.Bins->Items.end(),
            [](const TBin &a, const TBin &b) { return a.Flux < b.Flux; });
        const double min = low->Flux;
        const double max = high->Flux;
        bool remarks = false;
        if (min <= 0) {
            report.Item(QCoreApplication::translate("LedClassApp", "МИНИМУМ ЯРКОСТИ меньше или равен нулю"), csError);
            remarks = true;
        }
        // The ratio test runs only with a positive minimum, avoiding division by zero or a
        // negative; for example, min 10 and max 35 give 3.5 > 3, an error.
        if (min == max) {
            report.Item(QCoreApplication::translate("LedClassApp", "СОВПАДАЮТ минимум и максимум яркости"), csError);
            remarks = true;
        } else if (min > 0 && max / min > 3) {
            report.Item(QCoreApplication::translate("LedClassApp", "СТРАННОЕ СООТНОШЕНИЕ минимума и максимума - слишком большое: ")
                    + Fixed(min, u"0.0#") + QStringLiteral(" / ") + Fixed(max, u"0.0#"),
                csError);
            remarks = true;
        }
        // remarks records whether any value item was written, so the ok line appears only when
        // there is none.
        if (!remarks)
            report.Item(QCoreApplication::translate("LedClassApp", "ЗНАЧЕНИЯ - БЕЗ ЗАМЕЧАНИЙ"), csOk);
    }

    bool emptyName = false;
    bool duplicate = false;
    QStringList seen;
    for (int i = 0; i < count; ++i) {
        // Names are trimmed and compared ignoring case, like SetBin's any-case lookup: " A" and
        // "a" count as duplicates, and two empty names count both as empty and as duplicate.
        const QString name = data.Bins->Items[size_t(i)].Name.trimmed();
        emptyName = emptyName || name.isEmpty();
        duplicate = duplicate || seen.contains(name, Qt::CaseInsensitive);
        seen.append(name);
    }
    if (emptyName)
        report.Item(QCoreApplication::translate("LedClassApp", "ПУСТОЙ идентификатор бина!"), csError);
    if (duplicate)
        report.Item(QCoreApplication::translate("LedClassApp", "ДУБЛИРОВАНИЕ идентификаторов бинов!"), csError);
    if (!emptyName && !duplicate)
        report.Item(QCoreApplication::translate("LedClassApp", "ИМЕНОВАНИЕ - БЕЗ ЗАМЕЧАНИЙ"), csOk);
}

void ReportGroups(const TCheckWriter &report, const TLedData &data)
{
    report.Section(QCoreApplication::translate("LedClassApp", "Группы"));
    QStringList groups;
    // Only ordinary groups are considered; a group is listed once however many of its items match
    // the LED. Zero groups is an error, one is ok, several is a warning.
    for (const auto &group : GlobalLibrary->GroupLibrary.Groups) {
        if (group->Special != TGroup::Ordinary)
            continue;
        if (std::any_of(group->Items.begin(), group->Items.end(),
                [&data](const TGroupItem &item) { return data.HasName(item.Name); }))
            groups.append(group->Name);
    }
    if (groups.isEmpty())
        report.Item(QCoreApplication::translate("LedClassApp", "НИ ОДНОЙ"), csError);
    else if (groups.size() == 1)
        report.Item(QCoreApplication::translate("LedClassApp", "ОДНА: ") + groups.first(), csOk);
    else
        report.Item(QCoreApplication::translate("LedClassApp", "НЕСКОЛЬКО: ") + groups.join(QStringLiteral(", ")), csWarning);
}

void ReportFluxCurrent(const TCheckWriter &report, const TLED &led)
{
    report.Section(QCoreApplication::translate("LedClassApp", "F(I): Поток от тока"));
    const TSplineApprox *curve = led.Curve(TLEDCurve::FI);
    const int points = PointCount(curve);
    // Fewer than two points is fatal because the LED then has no usable flux curve and no flux can
    // be computed; two points form a straight line, an error. Both stop the section.
    if (points < 2) {
        report.Item(QCoreApplication::translate("LedClassApp", "НЕ ОПРЕДЕЛЕН"), csFatal);
        return;
    }
    if (points == 2) {
        report.Item(QCoreApplication::translate("LedClassApp", "ЛИНЕЕН"), csError);
        return;
    }
    report.Item(QCoreApplication::translate("LedClassApp", "ОПРЕДЕЛЕН"), csOk);
    // The curve gives percent of the bin's flux, so a maximum below 100 never reaches the bin's
    // flux (error); above 500 gives a warning.
    report.Item(QCoreApplication::translate("LedClassApp", "МИНИМУМ - "),
        curve->YMin() >= 0 ? TRemark(NoRemarks(), csOk) : TRemark(QCoreApplication::translate("LedClassApp", "ОТРИЦАТЕЛЬНЫЙ"), csWarning));
    const double max = curve->YMax();
    report.Item(QCoreApplication::translate("LedClassApp", "МАКСИМУМ - "),
        max < 100       ? TRemark(QCoreApplication::translate("LedClassApp", "МАЛ: ") + Fixed(max, u"#00.0"), csError)
            : max > 500 ? TRemark(QCoreApplication::translate("LedClassApp", "ВЕЛИК: ") + Fixed(max, u"#00.0"), csWarning)
                        : TRemark(NoRemarks(), csOk));
    // The current of one LED giving the bin's flux is standard within 5 mA of 350, 700, 1000, 1500
    // or 3000.
    const double nominal = led.NominalCurrent();
    report.Item(QCoreApplication::translate("LedClassApp", "НОМИНАЛ - "),
        InAnyRange(nominal, { { 345, 355 }, { 695, 705 }, { 995, 1005 }, { 1495, 1505 }, { 2995, 3005 } })
            ? TRemark(QCoreApplication::translate("LedClassApp", "СТАНДАРТНЫЙ"), csOk)
            : TRemark(QCoreApplication::translate("LedClassApp", "НЕСТАНДАРТНЫЙ: ") + Fixed(nominal, u"###0.0"), csWarning));
    // The checks run in order: a falling curve at the nominal current is reported, and that hides
    // the bending check; an upward bend there is an error too.
    report.Item(QCoreApplication::translate("LedClassApp", "ПРОИЗВОДНЫЕ: "),
        curve->Slope(nominal) < 0 ? TRemark(QCoreApplication::translate("LedClassApp", "ПЕРВАЯ ОТРИЦАТЕЛЬНА"), csError)
            : SlopeChange(*curve, nominal) > 0 ? TRemark(QCoreApplication::translate("LedClassApp", "ВТОРАЯ ПОЛОЖИТЕЛЬНА"), csError)
                                               : TRemark(NoRemarks(), csOk));
}

void ReportFluxTemp(const TCheckWriter &report, const TLED &led)
{
    report.Section(QCoreApplication::translate("LedClassApp", "F(T): Поток от температуры"));
    const TSplineApprox *curve = led.Curve(TLEDCurve::FT);
    const int points = PointCount(curve);
    if (points < 2) {
        report.Item(QCoreApplication::translate("LedClassApp", "НЕ ОПРЕДЕЛЕН"), csFatal);
        return;
    }
    // Unlike the flux–current curve, two points here give only a warning, and the checks continue.
    if (points == 2)
        report.Item(QCoreApplication::translate("LedClassApp", "ЛИНЕЕН"), csWarning);
    else
        report.Item(QCoreApplication::translate("LedClassApp", "ОПРЕДЕЛЕН"), csOk);
    const double min = curve->YMin();
    report.Item(QCoreApplication::translate("LedClassApp", "МИНИМУМ - "),
        min < 0         ? TRemark(QCoreApplication::translate("LedClassApp", "ОТРИЦАТЕЛЬНЫЙ"), csError)
            : min < 0.5 ? TRemark(QCoreApplication::translate("LedClassApp", "МАЛ: ") + Fixed(min, u"#00.0"), csWarning)
                        : TRemark(NoRemarks(), csOk));
    const double max = curve->YMax();
    // As a factor, the maximum passes from 1.01 up to 1.2 inclusive; below 1.01 is an error, above
    // 1.2 a warning.
    report.Item(QCoreApplication::translate("LedClassApp", "МАКСИМУМ - "),
        max < 1.01       ? TRemark(QCoreApplication::translate("LedClassApp", "МАЛ: ") + Fixed(max, u"#00.0"), csError)
            : max <= 1.2 ? TRemark(NoRemarks(), csOk)
                         : TRemark(QCoreApplication::translate("LedClassApp", "ВЕЛИК: ") + Fixed(max, u"#00.0"), csWarning));
    const int nominal = led.NominalTemp();
    // Standard nominal temperatures lie in 18–22, 23–28 or 83–88 inclusive: 25 passes, 30 does
    // not.
    report.Item(QCoreApplication::translate("LedClassApp", "НОМИНАЛ - "),
        InAnyRange(nominal, { { 23, 28 }, { 83, 88 }, { 18, 22 } })
            ? TRemark(QCoreApplication::translate("LedClassApp", "СТАНДАРТНЫЙ"), csOk)
            : TRemark(QCoreApplication::translate("LedClassApp", "НЕСТАНДАРТНЫЙ: ") + Fixed(nominal, u"###0.0"), csWarning));
    // The flux factor should not rise with temperature at the nominal temperature (error); an
    // upward bend there gives only a warning.
    report.Item(QCoreApplication::translate("LedClassApp", "ПРОИЗВОДНЫЕ: "),
        curve->Slope(nominal) > 0 ? TRemark(QCoreApplication::translate("LedClassApp", "ПЕРВАЯ ПОЛОЖИТЕЛЬНА"), csError)
            : SlopeChange(*curve, nominal) > 0 ? TRemark(QCoreApplication::translate("LedClassApp", "ВТОРАЯ ПОЛОЖИТЕЛЬНА"), csWarning)
                                               : TRemark(NoRemarks(), csOk));
}

// The sections of the current–voltage and the intensity–angle curves open alike.
const TSplineApprox *DefinedCurve(const TCheckWriter &report, const TSplineApprox *curve)
{
    // Writes the opening item and returns null when the section must stop; a missing curve is an
    // error here, not fatal as with the flux curves.
    const int points = PointCount(curve);
    if (points < 2) {
        report.Item(QCoreApplication::translate("LedClassApp", "НЕ ОПРЕДЕЛЕНА"), csError);
        return nullptr;
    }
    if (points == 2) {
        report.Item(QCoreApplication::translate("LedClassApp", "ЛИНЕЙНА"), csError);
        return nullptr;
    }
    report.Item(QCoreApplication::translate("LedClassApp", "ОПРЕДЕЛЕНА"), csOk);
    return curve;
}

void ReportCurrentVoltage(const TCheckWriter &report, const TLED &led)
{
    report.Section(QCoreApplication::translate("LedClassApp", "I(U): ВАХ"));
    const TSplineApprox *curve = DefinedCurve(report, led.Curve(TLEDCurve::IU));
    if (!curve)
        return;
    report.Item(QCoreApplication::translate("LedClassApp", "МИНИМУМ - "),
        curve->YMin() >= 0 ? TRemark(NoRemarks(), csOk) : TRemark(QCoreApplication::translate("LedClassApp", "ОТРИЦАТЕЛЬНЫЙ"), csError));
    const double max = curve->YMax();
    report.Item(QCoreApplication::translate("LedClassApp", "МАКСИМУМ - "),
        max > 0 ? TRemark(NoRemarks(), csOk) : TRemark(QCoreApplication::translate("LedClassApp", "МАЛ: ") + Fixed(max, u"#00.0"), csError));
    // Both slopes are taken at the middle of the voltage range, e.g. 2.5…3.5 V gives 3.0. A rising
    // curve that bends upward or stays straight passes; a downward bend gives a warning.
    const double middle = (curve->XMin() + curve->XMax()) / 2;
    report.Item(QCoreApplication::translate("LedClassApp", "ПРОИЗВОДНЫЕ: "),
        curve->Slope(middle) < 0 ? TRemark(QCoreApplication::translate("LedClassApp", "ПЕРВАЯ ОТРИЦАТЕЛЬНА"), csError)
            : SlopeChange(*curve, middle) >= 0 ? TRemark(NoRemarks(), csOk)
                                               : TRemark(QCoreApplication::translate("LedClassApp", "ВТОРАЯ ОТРИЦАТЕЛЬНА"), csWarning));
}

void ReportVoltageTemp(const TCheckWriter &report, const TLED &led)
{
    report.Section(QCoreApplication::translate("LedClassApp", "U(T): Температурная зависимость напряжения"));
    // A mode byte outside the four known values reaches the default branch.
    switch (led.VTMode()) {
    case vtmNone:
        report.Item(QCoreApplication::translate("LedClassApp", "НЕ ЗАДАНА"), csWarning);
        break;
    case vtmLinear: {
        report.Item(QCoreApplication::translate("LedClassApp", "ЗАДАНА КОЭФФИЦИЕНТОМ"), csOk);
        const float k = led.VTCoef();
        // Ok only for k from −0.01 to −0.001 inclusive: −0.002 passes, −0.0005 is too high, −0.02
        // too low, and 0 or above is unexpected.
        if (k >= 0)
            report.Item(QCoreApplication::translate("LedClassApp", "СТРАННОЕ ЗНАЧЕНИЕ (ожидается меньше нуля): ") + FloatToStr(k), csWarning);
        else if (k < -0.01)
            report.Item(QCoreApplication::translate("LedClassApp", "СТРАННОЕ ЗНАЧЕНИЕ (слишком низкое): ") + FloatToStr(k), csWarning);
        else if (k <= -0.001)
            report.Item(QCoreApplication::translate("LedClassApp", "В РАМКАХ ожидаемого "), csOk);
        else
            report.Item(QCoreApplication::translate("LedClassApp", "СТРАННОЕ ЗНАЧЕНИЕ (слишком высокое): ") + FloatToStr(k), csWarning);
        break;
    }
    case vtmMultiply:
    case vtmAdd: {
        report.Item(
            led.VTMode() == vtmMultiply ? QCoreApplication::translate("LedClassApp", "ЗАДАНА КРИВОЙ (*)") : QCoreApplication::translate("LedClassApp", "ЗАДАНА КРИВОЙ (+)"),
            csOk);
        const TSplineApprox *curve = led.Curve(TLEDCurve::VT);
        // With no curve, the slope is not tested and the derivative line reads as without remarks.
        const bool rising = curve && curve->Slope(led.NominalTemp()) > 0;
        report.Item(QCoreApplication::translate("LedClassApp", "ПРОИЗВОДНЫЕ: "),
            rising ? TRemark(QCoreApplication::translate("LedClassApp", "ПЕРВАЯ ПОЛОЖИТЕЛЬНА"), csWarning) : TRemark(NoRemarks(), csOk));
        break;
    }
    default:
        report.Item(QCoreApplication::translate("LedClassApp", "НЕИЗВЕСТНОГО ТИПА"), csError);
        break;
    }
}

void ReportAngle(const TCheckWriter &report, const TLED &led)
{
    report.Section(QCoreApplication::translate("LedClassApp", "Распределение светового потока"));
    const TSplineApprox *curve = DefinedCurve(report, led.Curve(TLEDCurve::Angle));
    if (!curve)
        return;
    const double min = curve->YMin();
    // The minimum passes from 0 up to 0.2; only a maximum of exactly 1 passes, since the
    // comparisons are exact.
    report.Item(QCoreApplication::translate("LedClassApp", "МИНИМУМ - "),
        min < 0          ? TRemark(QCoreApplication::translate("LedClassApp", "ОТРИЦАТЕЛЬНЫЙ"), csError)
            : min <= 0.2 ? TRemark(NoRemarks(), csOk)
                         : TRemark(QCoreApplication::translate("LedClassApp", "БОЛЬШОЙ"), csWarning));
    const double max = curve->YMax();
    report.Item(QCoreApplication::translate("LedClassApp", "МАКСИМУМ - "),
        max < 1       ? TRemark(QCoreApplication::translate("LedClassApp", "МАЛ: ") + Fixed(max, u"#00.0"), csError)
            : max > 1 ? TRemark(QCoreApplication::translate("LedClassApp", "ВЕЛИК: ") + Fixed(max, u"#00.0"), csWarning)
                      : TRemark(NoRemarks(), csOk));
    const double middle = (curve->XMin() + curve->XMax()) / 2;
    report.Item(QCoreApplication::translate("LedClassApp", "ПРОИЗВОДНЫЕ: "),
        curve->Slope(middle) > 0 ? TRemark(QCoreApplication::translate("LedClassApp", "ПЕРВАЯ ПОЛОЖИТЕЛЬНА"), csWarning)
            : SlopeChange(*curve, middle) > 0 ? TRemark(QCoreApplication::translate("LedClassApp", "ВТОРАЯ ПОЛОЖИТЕЛЬНА"), csWarning)
                                              : TRemark(NoRemarks(), csOk));
    // The angle argument should start at exactly 0 and end between 80 and 90 degrees inclusive;
    // beyond 90 is an error.
    report.Item(QCoreApplication::translate("LedClassApp", "АРГУМЕНТ мин.: "),
        curve->XMin() == 0 ? TRemark(QCoreApplication::translate("LedClassApp", "НОЛЬ"), csOk) : TRemark(QCoreApplication::translate("LedClassApp", "НЕ НОЛЬ"), csWarning));
    const double widest = curve->XMax();
    report.Item(QCoreApplication::translate("LedClassApp", "АРГУМЕНТ макс.: "),
        widest > 90        ? TRemark(QCoreApplication::translate("LedClassApp", "БОЛЕЕ 90"), csError)
            : widest >= 80 ? TRemark(NoRemarks(), csOk)
                           : TRemark(QCoreApplication::translate("LedClassApp", "МЕНЕЕ 80"), csWarning));
}

// The thermal data the luminaire design reads: a value missing is worth a
// look, one that is not a plausible number is wrong.
QString ThermalText(const char *text)
{
    // The texts are marked with QT_TRANSLATE_NOOP where they are written so translation tools
    // collect them; this call translates them at run time in the same context.
    return QCoreApplication::translate("LedClassApp", text);
}

void ReportThermalValue(const TCheckWriter &report, const std::optional<double> &value, const char *prefix,
    const char *missing, const char *units)
{
    if (value)
        report.Item(ThermalText(prefix) + Fixed(*value, u"0.##") + u' ' + ThermalText(units), csOk);
    else
        report.Item(ThermalText(prefix) + ThermalText(missing), csWarning);
}

void ReportThermal(const TCheckWriter &report, const TLedData &data)
{
    report.Section(ThermalText(QT_TRANSLATE_NOOP("LedClassApp", "Тепловые данные")));
    // Each value that could not be read is reported as an error with its element and raw text; the
    // two optional values give a warning when missing.
    const TLedThermal thermal = TLedThermal::FromRecord(&data);
    for (const TLedThermal::TProblem &problem : thermal.Problems)
        report.Item(ThermalText(QT_TRANSLATE_NOOP("LedClassApp", "НЕВЕРНОЕ ЗНАЧЕНИЕ %1: \"%2\""))
                        .arg(problem.Element, problem.Value),
            csError);
    ReportThermalValue(report, thermal.ThermalResistance,
        QT_TRANSLATE_NOOP("LedClassApp", "ТЕПЛОВОЕ СОПРОТИВЛЕНИЕ переход - точка пайки - "),
        QT_TRANSLATE_NOOP("LedClassApp", "НЕ ЗАДАНО"), QT_TRANSLATE_NOOP("LedClassApp", "К/Вт"));
    ReportThermalValue(report, thermal.MaxJunctionTemp,
        QT_TRANSLATE_NOOP("LedClassApp", "МАКСИМАЛЬНАЯ ТЕМПЕРАТУРА перехода - "),
        QT_TRANSLATE_NOOP("LedClassApp", "НЕ ЗАДАНА"), QT_TRANSLATE_NOOP("LedClassApp", "°C"));
    report.Item(thermal.CurvesAt == TLedThermal::TCurvesAt::Junction
            ? ThermalText(QT_TRANSLATE_NOOP("LedClassApp", "КРИВЫЕ заданы при температуре перехода"))
            : ThermalText(QT_TRANSLATE_NOOP("LedClassApp", "КРИВЫЕ заданы при температуре точки пайки")),
        csOk);
    const QString efficacy = ThermalText(QT_TRANSLATE_NOOP("LedClassApp", "ЭФФЕКТИВНОСТЬ ИЗЛУЧЕНИЯ - "))
        + Fixed(thermal.RadiationEfficacy, u"0.#") + u' ' + ThermalText(QT_TRANSLATE_NOOP("LedClassApp", "лм/Вт"));
    // The efficacy is always shown, with a suffix when the record gave none.
    report.Item(thermal.RadiationEfficacyGiven
            ? efficacy
            : efficacy + ThermalText(QT_TRANSLATE_NOOP("LedClassApp", " (по умолчанию)")),
        csOk);
}

} // namespace

QString CheckSizeText(qint64 size)
{
    // Up to 5120 the size stays in bytes; above it, dividing by 1024 runs until the value is at
    // most 5120 or the unit is Tb. For example, 10 000 000 gives 9765.6 and then 9.54, so
    // "9.54Mb". At least one division is certain, so unit is never −1 at the lookup.
    if (size <= 5120)
        return QString::number(size) + u'B';
    static const char16_t *const units[] = { u"Kb", u"Mb", u"Gb", u"Tb" };
    double value = double(size);
    int unit = -1;
    while (value > 5120 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return FormatFloat(value, u"0.00") + QString::fromUtf16(units[unit]);
}

TAppLED::TAppLED(const QString &containerPath, TDataFile dataFile)
    : TLED(containerPath, dataFile)
{ }

const QImage *TAppLED::Picture() const
{
    // Without a library record there is no Ident to look up; the cache may still lack the picture
    // and give null.
    if (!Data())
        return nullptr;
    const TLEDBitmapsCacheItem *item = GetLEDPicture(Ident());
    return item ? &item->Bitmap : nullptr;
}

void TAppLED::DrawPicture(QPainter &canvas, int x, int y) const
{
    // Without a record, nothing is drawn.
    if (Data())
        DrawLEDPicture(Ident(), canvas, x, y);
}

int TAppLED::PictureWidth() const
{
    // Width and height are 0 when there is no picture.
    const QImage *picture = Picture();
    return picture ? picture->width() : 0;
}

int TAppLED::PictureHeight() const
{
    const QImage *picture = Picture();
    return picture ? picture->height() : 0;
}

void TAppLED::CheckData(const TCheckAddItem &addItem, const TCheckAddSection &addSection)
{
    const TCheckWriter report(addItem, addSection);
    report.Section(QCoreApplication::translate("LedClassApp", "Общее"));
    // Without the data container, no other check can read anything, so the report ends at this
    // point.
    if (!GlobalContainer) {
        report.Item(QCoreApplication::translate("LedClassApp", "НЕ ИНИЦИАЛИЗИРОВАН файл данных"), csFatal);
        return;
    }
    report.Item(QCoreApplication::translate("LedClassApp", "ПОДКЛЮЧЕН файл данных"), csOk);
    // Groups that name LEDs the library lacks: a library cut short loads
    // with fewer LEDs and no error of its own.
    if (GlobalLibrary) {
        // Groups naming LEDs the library lacks are counted over the whole library, not just this
        // LED.
        if (const int missing = GlobalLibrary->MissingGroupLeds(); missing > 0)
            report.Item(QCoreApplication::translate("LedClassApp", "НЕ НАЙДЕНЫ в библиотеке СИДы, названные в группах: %1").arg(missing), csError);
    }
    const TLedData *data = Data();
    // The record and the library are both needed by every later section; without them the report
    // stops fatal.
    if (!data || !GlobalLibrary) {
        report.Item(QCoreApplication::translate("LedClassApp", "СИД НЕ НАЙДЕН в библиотеке"), csFatal);
        return;
    }
    report.Item(QCoreApplication::translate("LedClassApp", "СИД НАЙДЕН в библиотеке"), csOk);

    // The order here fixes the order of the sections in the report.
    ReportPictures(report, *data);
    ReportBins(report, *data);
    ReportGroups(report, *data);
    ReportFluxCurrent(report, *this);
    ReportFluxTemp(report, *this);
    ReportCurrentVoltage(report, *this);
    ReportVoltageTemp(report, *this);
    ReportAngle(report, *this);
    ReportThermal(report, *data);

    // Leaves the LED with a bin, and so with a flux, when none was chosen; SetBin notifies the
    // subscribers.
    if (BinName().isEmpty())
        SetBin(HighestKnownBin());
}

void TAppLED::StateByName(const QString &name, TLEDState &state)
{
    // Flags are cleared before the LED is built, so they read 0 even when the constructor raises
    // for a missing data file.
    state.Flags = 0;
    TAppLED led;
    // Hides TLED::StateByName so that the state is computed on a TAppLED rather than a plain TLED.
    FillStateByName(led, name, state);
}
