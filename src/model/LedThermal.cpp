#include "model/LedThermal.h"

#include "app/Exceptions.h"
#include "library/QuarvelLibrary.h"

#include <cmath>

namespace {

// A number within [low, high] (high included); nothing when the text is empty
// (the value is absent); a problem when it is not such a number.
std::optional<double> ReadNumber(const QString &text, const char *element, double low, double high, bool lowIncluded,
    std::vector<TLedThermal::TProblem> &problems)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    double value = 0;
    bool number = false;
    try {
        value = StrToFloatAnySep(text.trimmed());
        number = std::isfinite(value);
    } catch (const Exception &) { }
    if (number && (lowIncluded ? value >= low : value > low) && value <= high)
        return value;
    problems.push_back({ QString::fromLatin1(element), text });
    return std::nullopt;
}

} // namespace

TLedThermal TLedThermal::FromRecord(const TLedData *data)
{
    TLedThermal result;
    if (!data)
        return result;
    // Beyond these limits a value is a typing error, not a package.
    result.ThermalResistance
        = ReadNumber(data->ThermalResistance, "thermal-resistance", 0, 10000, true, result.Problems);
    result.MaxJunctionTemp
        = ReadNumber(data->MaxJunctionTemp, "max-junction-temperature", 25, 400, false, result.Problems);
    if (const auto efficacy
        = ReadNumber(data->RadiationEfficacy, "radiation-efficacy", 0, MaxRadiationEfficacy, false, result.Problems)) {
        result.RadiationEfficacy = *efficacy;
        result.RadiationEfficacyGiven = true;
    }
    const QString reference = data->CurvesTemperature.trimmed();
    if (reference.compare(QStringLiteral("solder-point"), Qt::CaseInsensitive) == 0)
        result.CurvesAt = TCurvesAt::SolderPoint;
    else if (!reference.isEmpty() && reference.compare(QStringLiteral("junction"), Qt::CaseInsensitive) != 0)
        result.Problems.push_back({ QStringLiteral("curves-temperature"), data->CurvesTemperature });
    return result;
}
